#include "preview/loaded_book.h"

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
#include "reader/reader_layout.h"

namespace {

constexpr std::uint32_t kRomBase = ROM_BASE;
constexpr std::size_t kHeaderFixedValueOffset = HEADER_FIXED_VALUE;
constexpr std::uint8_t kHeaderFixedValue = HEADER_FIXED_BYTE;
constexpr std::size_t kPointerTableOffset = IMAGE_POINTER_TABLE;
constexpr std::size_t kPointerTableEnd = kPointerTableOffset + 4 * POINTER_TABLE_ENTRIES;
// Internal work RAM, where start-up decompresses the font.
constexpr std::size_t kMaxStripBytes = IWRAM_BYTES;

// The pointer table's entries that lead to what the page is drawn from.
enum Entry {
  kPalette = PT_PALETTE / 4,
  kFont = PT_FONT / 4,
  kWidths = PT_CHAR_WIDTHS / 4,
  kColumns = PT_GLYPH_COLUMN_OFFSETS / 4,
  kTextStart = PT_TEXT_START / 4,
};
const char* const kEntryNames[] = {"palette", "font", "width table", "column table", "", "", "text"};
static_assert(kTextStart == 6, "kEntryNames follows the table's order");

// The file offset that entry `entry` points at, when `size` bytes from
// there lie in the file.
std::optional<std::size_t> Target(ByteView file, Entry entry, std::size_t size) {
  const std::uint32_t address = WordAt(file, kPointerTableOffset + 4 * entry);
  if ((address & 0xFF000000) != kRomBase) return std::nullopt;
  const std::size_t offset = address - kRomBase;
  if (offset > file.size() || file.size() - offset < size) return std::nullopt;
  return offset;
}

}  // namespace

bool ReadBook(std::vector<std::uint8_t> file, Book& book, std::string& why) {
  return ReadBook(FileBytes(std::move(file)), book, why);
}

bool ReadBook(FileBytes bytes, Book& book, std::string& why) {
  const ByteView file = bytes.bytes();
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
      why = std::string("its pointer table does not lead to a ") + kEntryNames[entries[i]] + " inside the file";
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
  // The text is the file's own bytes, where they lie.
  book.text = file.Part(textBegin, textLength);
  book.file = std::move(bytes);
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

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why,
                   std::size_t limit) {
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
