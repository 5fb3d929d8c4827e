#include "preview/book_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "reader/image/lz77.h"

namespace {

constexpr std::uint32_t kRomBase = 0x08000000;
constexpr std::size_t kHeaderFixedValueOffset = 0x00B2;
constexpr std::uint8_t kHeaderFixedValue = 0x96;
constexpr std::size_t kPointerTableOffset = 0x00C8;
constexpr std::size_t kPointerTableEnd = kPointerTableOffset + 9 * 4;
// Internal work RAM, where start-up decompresses the font, is 32 KiB.
constexpr std::size_t kMaxStripBytes = 0x8000;

// The pointer table's entries that lead to what the page is drawn from.
enum Entry { kPalette = 0, kFont = 1, kWidths = 2, kColumns = 3, kTextStart = 6 };
const char* const kEntryNames[] = {"palette", "font", "width table", "column table", "", "", "text"};

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

// The file offset that entry `entry` points at, when `size` bytes from
// there lie in the file.
std::optional<std::size_t> Target(const std::vector<std::uint8_t>& file, Entry entry, std::size_t size) {
  const std::uint32_t address = Word(file, kPointerTableOffset + 4 * entry);
  if ((address & 0xFF000000) != kRomBase) return std::nullopt;
  const std::size_t offset = address - kRomBase;
  if (offset > file.size() || file.size() - offset < size) return std::nullopt;
  return offset;
}

}  // namespace

bool ReadBook(std::vector<std::uint8_t> file, Book& book, std::string& why) {
  if (file.size() < kPointerTableEnd) {
    why = "too short for a reader program (" + std::to_string(file.size()) + " bytes)";
    return false;
  }
  if (file[kHeaderFixedValueOffset] != kHeaderFixedValue) {
    why = "it has no GBA cartridge header";
    return false;
  }
  const Entry entries[] = {kPalette, kFont, kWidths, kColumns, kTextStart};
  const std::size_t sizes[] = {2 * kPaletteColours, 4, kGlyphCount, 2 * kGlyphCount, 0};
  std::size_t at[7] = {};
  for (int i = 0; i < 5; ++i) {
    const std::optional<std::size_t> target = Target(file, entries[i], sizes[i]);
    if (!target) {
      why = std::string("its pointer table does not lead to a ") + kEntryNames[entries[i]] +
            " inside the file";
      return false;
    }
    at[entries[i]] = *target;
  }

  BookFont font;
  for (std::size_t i = 0; i < kPaletteColours; ++i) {
    // The console ignores bit 15 of a colour.
    font.palette[i] = (file[at[kPalette] + 2 * i] | (file[at[kPalette] + 2 * i + 1] << 8)) & 0x7FFF;
  }
  for (int i = 0; i < kGlyphCount; ++i) {
    font.widths[i] = file[at[kWidths] + i];
    font.firstColumns[i] = file[at[kColumns] + 2 * i] | (file[at[kColumns] + 2 * i + 1] << 8);
  }

  // The compressed font lies before the text; read no further than that.
  const std::size_t fontEnd = at[kFont] < at[kTextStart] ? at[kTextStart] : file.size();
  const std::size_t declared = file[at[kFont] + 1] | (file[at[kFont] + 2] << 8) | (file[at[kFont] + 3] << 16);
  if (declared > kMaxStripBytes) {
    why = "its font is larger than the console's work RAM";
    return false;
  }
  std::optional<std::vector<std::uint8_t>> strip =
      Lz77Decompress(std::vector<std::uint8_t>(file.begin() + at[kFont], file.begin() + fontEnd));
  if (!strip) {
    why = "its font is not a well-formed LZ77 stream";
    return false;
  }
  font.strip = std::move(*strip);
  for (int i = 0; i < kGlyphCount; ++i) {
    const std::size_t end = (std::size_t{font.firstColumns[i]} + font.widths[i]) * kGlyphRows;
    if (font.widths[i] == 0 || end > font.strip.size()) {
      why = "its font has no glyph for code " + std::to_string(kFirstGlyphCode + i);
      return false;
    }
  }

  const std::size_t textBegin = at[kTextStart];
  const void* nul = std::memchr(file.data() + textBegin, 0, file.size() - textBegin);
  if (nul == nullptr) {
    why = "its text has no end (no NUL byte)";
    return false;
  }
  book.font = std::move(font);
  std::size_t textLength = static_cast<const std::uint8_t*>(nul) - (file.data() + textBegin);
  // The reader takes the length from its index when it accepts one.
  if (const std::optional<AcceptedBookIndex> index = AcceptBookIndex(file, textBegin)) {
    textLength = index->length;
    book.chapters = index->blocks;
    book.aids = ReadBookAids(file, textBegin, *index);
    book.wide = ReadWideFont(file, *index);
  }
  // The file's own bytes become the text: what lies behind the NUL goes,
  // and the image in front moves out of the way.
  file.resize(textBegin + textLength);
  file.erase(file.begin(), file.begin() + textBegin);
  book.text = std::move(file);
  return true;
}

namespace {

// A regular file's size, from its open stream; 0 for anything else (a
// pipe), whose size is not known before its end.
std::uintmax_t RegularFileSize(std::FILE* file) {
#if defined(_WIN32)
  struct _stat64 status;
  if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return 0;
#else
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
#endif
  return static_cast<std::uintmax_t>(status.st_size);
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why, std::size_t limit) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  bytes.clear();
  // A regular file's size is known: its bytes arrive in one piece, into
  // room of that size. A pipe's come a block at a time.
  const std::uintmax_t size = RegularFileSize(file);
  if (size > 0) {
    bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(size, limit)));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  }
  unsigned char block[1 << 16];
  std::size_t got;
  while (bytes.size() < limit &&
         (got = std::fread(block, 1, std::min(sizeof block, limit - bytes.size()), file)) > 0) {
    bytes.insert(bytes.end(), block, block + got);
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    why = std::strerror(error);
    return false;
  }
  return true;
}
