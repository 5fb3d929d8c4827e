// Fuzz target: whole builds, as both programs run them: through the front
// end's build in a private folder. The first byte's bits UnwrapFirst and
// InputIsHtml are the flags, the rest is the source. Each build must
// succeed with the reader image, the text the stages make of the source
// read in text mode, one NUL; its report must tell that text's size, lines
// and chapters and the bytes behind a 0x1A; and no temporary file may be
// left, neither beside the output nor in the temporary folder. A failed
// check aborts, leaving the folders as the build left them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/book/build_rom.h"
#include "builder/html/html_to_text.h"
#include "builder/text/unwrap_text.h"
#include "builder/text/wrap_text.h"
#include "frontend/private_build.h"
#include "fuzz/properties.h"
#include "fuzz/stage_io.h"
#include "reader/image/reader_image.h"
#include "tests/support/book_bytes.h"

namespace {

namespace fs = std::filesystem;

void RemoveRunFolder();

// A folder of this process's own under the system's temporary folder,
// removed at exit: the source and the output lie in it, and its "tmp" is
// the temporary folder the builds make their private folders in.
const fs::path& RunFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "quillark-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    fs::create_directory(fs::path(pattern) / "tmp");
    setenv("TMPDIR", (fs::path(pattern) / "tmp").c_str(), 1);
    return fs::path(pattern);
  }();
  // Registered after the path was made, so that it runs before the path
  // is destroyed.
  static const bool removedAtExit = std::atexit(RemoveRunFolder) == 0;
  (void)removedAtExit;
  return folder;
}

void RemoveRunFolder() {
  std::error_code ignored;
  fs::remove_all(RunFolder(), ignored);
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Fail(const std::string& fault, std::size_t size) { ReportFault("BuildRom", fault, size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& folder = RunFolder();
  const std::string sourcePath = (folder / "book.src").string();
  const std::string outputPath = (folder / "book.gba").string();
  const BuildFlags flags = size == 0 ? 0 : data[0] & (InputIsHtml | UnwrapFirst);
  const std::string source(reinterpret_cast<const char*>(data) + (size != 0), size - (size != 0));
  std::ofstream(sourcePath, std::ios::binary | std::ios::trunc) << source;

  PrivateBuild build = BuildInPrivateFolder(sourcePath, outputPath, flags);
  if (build.setupError) Fail("no private folder: " + build.setupError.message(), size);
  if (build.result != BuildOk) {
    Fail("result " + std::to_string(build.result) + ": cannot " + build.failure.action + " " + build.failedPath,
         size);
  }
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name != "book.src" && name != "book.gba" && name != "tmp") Fail("left " + name + " behind", size);
  }
  if (!fs::is_empty(folder / "tmp")) Fail("left a private folder behind", size);

  std::string text = TextModeBytes(source);
  if (flags & InputIsHtml) {
    text = RunStageInMemory([](ByteInput& in, std::FILE* out) { return HtmlToText(in, out); }, text);
  }
  if (flags & UnwrapFirst) {
    text = RunStageInMemory([](ByteInput& in, std::FILE* out) { return UnwrapText(in, out); }, text);
  }
  std::string wrapped =
      RunStageInMemory([](ByteInput& in, std::FILE* out) { return WrapText(in, out, kScreenLineLimit); }, text);
  if (std::string fault = WrappedTextFault(text, wrapped, kScreenLineLimit); !fault.empty()) {
    Fail(fault, size);
  }

  const std::string book = ReadFile(outputPath.c_str());
  if (TextOfBook(book) != wrapped + '\0') {
    Fail("the file is not the reader image, the text the stages make, one NUL and its index", size);
  }

  const BuildReport& report = build.report;
  std::vector<std::uint32_t> chapters;
  long long lines = 0;
  for (std::size_t i = 0; i < wrapped.size(); ++i) {
    if (wrapped[i] == '~' && (i == 0 || wrapped[i - 1] == '\r')) chapters.push_back(i);
    lines += wrapped[i] == '\r';
  }
  const std::string::size_type ctrlZ = source.find('\x1a');
  const long long afterCtrlZ = ctrlZ == std::string::npos ? 0 : static_cast<long long>(source.size() - ctrlZ - 1);
  if (report.bytes != static_cast<long long>(book.size()) || report.lines != lines ||
      report.chapters != static_cast<long long>(chapters.size()) || report.chapterLines != chapters ||
      report.bytesAfterCtrlZ != afterCtrlZ) {
    Fail("the report does not tell the book's figures", size);
  }
  return 0;
}
