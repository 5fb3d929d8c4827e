#include "builder/decode/source_kind.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace {

// The first bytes of files that are no book: PNG, JPEG, GIF, PDF, ZIP (so
// .docx and .odt; an EPUB is read as one before this is asked), the old
// Office documents, WebP and other RIFF files.
const char* const kSignatures[] = {"\x89PNG",    "\xFF\xD8\xFF",     "GIF8", "%PDF-",
                                   "PK\x03\x04", "\xD0\xCF\x11\xE0", "RIFF"};

}  // namespace

SourceKind PeekSourceKind(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return SourceKind::kText;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return SourceKind::kText;
  unsigned char head[4096];
  const std::size_t size = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  if (size == 0) return SourceKind::kEmpty;
  for (const char* signature : kSignatures) {
    const std::size_t length = std::strlen(signature);
    if (size >= length && std::memcmp(head, signature, length) == 0) return SourceKind::kBinary;
  }
  // UTF-16 text has its NULs all at even or all at odd offsets (Latin
  // letters' high bytes); other NULs mean binary data.
  std::size_t nuls[2] = {0, 0};
  for (std::size_t i = 0; i < size; ++i) {
    if (head[i] == 0) ++nuls[i % 2];
  }
  return nuls[0] > 0 && nuls[1] > 0 ? SourceKind::kBinary : SourceKind::kText;
}
