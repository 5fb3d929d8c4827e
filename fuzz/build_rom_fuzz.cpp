// Fuzz target: whole builds. The first byte's bits UnwrapFirst and
// InputIsHtml are the flags, the rest is the source. Each build runs in a private working
// directory and must succeed with the reader image, the text the stages
// make of the source read in text mode, one NUL, and no temporary file left.
// A failed check aborts, leaving the private directory as the build left it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "builder/build_rom.h"
#include "builder/html_to_text.h"
#include "builder/reader_image.h"
#include "builder/unwrap_text.h"
#include "builder/wrap_text.h"
#include "fuzz/properties.h"
#include "fuzz/stage_io.h"

namespace {

namespace fs = std::filesystem;

void RemovePrivateDirectory();

// A directory of this process's own under the system's temporary
// directory, removed at exit.
const fs::path& PrivateDirectory() {
  static const fs::path directory = [] {
    std::string pattern = (fs::temp_directory_path() / "quillark-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  // Registered after the path was made, so that it runs before the path
  // is destroyed.
  static const bool removedAtExit = std::atexit(RemovePrivateDirectory) == 0;
  (void)removedAtExit;
  return directory;
}

void RemovePrivateDirectory() {
  std::error_code ignored;
  fs::remove_all(PrivateDirectory(), ignored);
}

// Makes the private directory the working directory while it lives, since
// BuildRom puts its temporary files there; libFuzzer's own paths may be
// relative to the previous one.
class InPrivateDirectory {
 public:
  InPrivateDirectory() : previous_(fs::current_path()) { fs::current_path(PrivateDirectory()); }
  ~InPrivateDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Fail(const std::string& fault, std::size_t size) { ReportFault("BuildRom", fault, size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InPrivateDirectory directory;
  const BuildFlags flags = size == 0 ? 0 : data[0] & (InputIsHtml | UnwrapFirst);
  const std::string source(reinterpret_cast<const char*>(data) + (size != 0), size - (size != 0));
  std::ofstream("book.src", std::ios::binary | std::ios::trunc) << source;

  BuildFailure failure;
  if (BuildResult result = BuildRom("book.src", "book.gba", flags, &failure); result != BuildOk) {
    Fail("result " + std::to_string(result) + ": cannot " + failure.action + " " + failure.path, size);
  }
  for (const auto& entry : fs::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    if (name != "book.src" && name != "book.gba") Fail("left " + name + " behind", size);
  }

  std::string text = TextModeBytes(source);
  if (flags & InputIsHtml) {
    text = RunStageInMemory([](ByteInput& in, std::FILE* out) { return HtmlToText(in, out); }, text);
  }
  if (flags & UnwrapFirst) {
    text = RunStageInMemory([](ByteInput& in, std::FILE* out) { return UnwrapText(in, out); }, text);
  }
  std::string wrapped = RunStageInMemory(
      [](ByteInput& in, std::FILE* out) { return WrapText(in, out, kScreenLineLimit); }, text);
  if (std::string fault = WrappedTextFault(text, wrapped, kScreenLineLimit); !fault.empty()) {
    Fail(fault, size);
  }

  const std::string image(reinterpret_cast<const char*>(ReaderImage), kReaderImageSize);
  if (ReadFile("book.gba") != image + wrapped + '\0') {
    Fail("the file is not the reader image, the text the stages make, and one NUL", size);
  }
  return 0;
}
