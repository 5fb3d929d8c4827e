// Fuzz target: the EPUB reader. The first byte chooses how the rest is
// read: as the bytes of a book file (the ZIP container's reading), or as
// the files of a well-formed ZIP (container.xml, the package document and
// two documents, split at NUL bytes; the package parsing and the spine).
// For every input: no crash; a failure gives a reason and a success none;
// the text is at most four bytes for each byte of the files it converts;
// and the work is bounded: the bytes inflated stay within the book's limit
// and within a few times the files' own bytes, each read at most once for
// each part it plays (container, package, encryption list, the two kinds
// of table of contents, spine document).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "builder/epub/epub_book.h"
#include "builder/epub/zip_archive.h"
#include "builder/tests/zip_writer.h"
#include "fuzz/properties.h"
#include "fuzz/stage_io.h"

namespace {

std::vector<ZipFile> FilesOf(std::string_view input, bool deflate) {
  const char* const names[] = {"META-INF/container.xml", "OEBPS/content.opf", "OEBPS/a.xhtml", "OEBPS/b b.xhtml"};
  std::vector<ZipFile> files = {{"mimetype", "application/epub+zip", false}};
  for (const char* name : names) {
    std::size_t end = input.find('\0');
    std::string_view piece = input.substr(0, end);
    files.push_back({name, std::string(piece), deflate, deflate});
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool asFiles = data[0] & 1;
  std::string book = asFiles ? MakeZip(FilesOf(rest, data[0] & 2)) : std::string(rest);
  // What the text may come from: the files' bytes, each document once
  // however many times the spine names it.
  std::uint64_t files = rest.size();
  if (!asFiles) {
    std::FILE* probe = fmemopen(const_cast<char*>(rest.data()), rest.size() + (rest.empty() ? 1 : 0), "rb");
    ZipArchive zip;
    std::string error;
    files = 0;
    if (probe != nullptr && zip.Open(probe, error)) {
      for (const ZipEntry& entry : zip.entries()) files += entry.uncompressedSize;
    }
    if (probe != nullptr) std::fclose(probe);
  }
  std::uint64_t limit = 4 * files + 16;
  std::uint64_t mostInflated = std::min<std::uint64_t>(kBookInflatedLimit, 6 * files);

  std::string reason;
  EpubText text;
  const auto [status, written] = RunBetweenMemoryFiles(
      [&](std::FILE* in, std::FILE* out) { return EpubToText(in, out, reason, &text); }, book);
  const std::size_t writtenSize = written.size();
  if (status != 0 && status != 1) ReportFault("EpubToText", "status " + std::to_string(status), size);
  if ((status == 1) == reason.empty()) {
    ReportFault("EpubToText", "status " + std::to_string(status) + " with reason \"" + reason + "\"", size);
  }
  if (status == 0 && writtenSize > limit) {
    ReportFault("EpubToText", std::to_string(writtenSize) + " bytes of text", size);
  }
  if (status == 0 && text.inflatedBytes > mostInflated) {
    ReportFault("EpubToText", std::to_string(text.inflatedBytes) + " bytes inflated", size);
  }
  return 0;
}
