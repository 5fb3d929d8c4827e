/*
 * Assembles book files for the tests and works out what the reader should show for them. A book
 * starts as the reader image, the text and a NUL; an index, reading aids or a wide font then go in
 * as one string straight behind that NUL, so the string itself must bring the padding that puts
 * the index on its boundary. The expected page is drawn from the text and the glyph tables,
 * without running the reader program, so a test can hold it against the console's screen.
 */
#include "reader/tests/book.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "builder/book/wide_font_block.h"
#include "reader/font/glyph_strip.h"
#include "reader/font/glyph_widths.h"
#include "reader/image/image_inputs.h"
#include "reader/reader_layout.h"

// Loaded on the first call and kept for the rest of the run. A file that cannot be opened yields
// no bytes, so the size test catches that too.
const std::vector<std::uint8_t>& ReaderImageBytes() {
  static const std::vector<std::uint8_t> image = [] {
    std::ifstream in(READER_IMAGE_BIN, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() != IMAGE_BYTES) throw std::runtime_error("no reader image at " READER_IMAGE_BIN);
    return bytes;
  }();
  return image;
}

std::uint32_t ImageWord(std::size_t offset) {
  const std::vector<std::uint8_t>& image = ReaderImageBytes();
  // The top byte alone needs the cast: 0x80 or more shifted left by 24 does not fit in an int.
  return image.at(offset) | image.at(offset + 1) << 8 | image.at(offset + 2) << 16 |
         std::uint32_t{image.at(offset + 3)} << 24;
}

std::vector<std::uint8_t> MakeBook(const std::string& text) {
  std::vector<std::uint8_t> book = ReaderImageBytes();
  book.insert(book.end(), text.begin(), text.end());
  book.push_back(0);
  return book;
}

std::vector<std::uint8_t> MakeIndexedBook(const std::string& text) {
  std::vector<std::uint8_t> book = MakeBook(text);
  const std::string index = IndexBehind(text);
  book.insert(book.end(), index.begin(), index.end());
  return book;
}

// Without aids the book gets the plain index, since a version 2 index exists to carry the aids
// word.
std::vector<std::uint8_t> MakeAidsBook(const std::string& text, std::uint32_t aids) {
  if (aids == 0) return MakeIndexedBook(text);
  std::vector<std::uint8_t> book = MakeBook(text);
  const std::string behind = AidsBehind(text, aids);
  book.insert(book.end(), behind.begin(), behind.end());
  return book;
}

std::vector<unsigned char> WideFont::Block() const { return WideFontBlockOf(widths, columns, ""); }

const WideFont& TestWideFont() {
  static const WideFont font = [] {
    WideFont made;
    // The fixed seed and wrapping unsigned arithmetic give the same art on every run.
    std::uint32_t random = 12345;
    for (int g = 0; g < kTestWideGlyphs; ++g) {
      // One glyph in ten is narrow: glyph 9 has 1 column, 19 has 2, 109 has 11 and 119 has 1
      // again.
      const int width = g % 10 == 9 ? 1 + g / 10 % 11 : WIDE_GLYPH_COLUMNS;
      made.widths.push_back(static_cast<std::uint8_t>(width));
      for (int x = 0; x < WIDE_GLYPH_COLUMNS; ++x) {
        random = random * 1103515245u + 12345u;
        made.columns.push_back(x < width ? static_cast<std::uint16_t>(random >> 16 & 0x0FFF) : 0);
      }
    }
    return made;
  }();
  return font;
}

// Follows the blocks in file order, each one's sizes giving the place of the next. The font is
// changed only after the last check has passed.
bool WideFontOfBook(const std::vector<std::uint8_t>& file, WideFont& font) {
  // A word past the end of the file reads as 0, which matches no version or signature, so a book
  // that stops early ends in false.
  auto word = [&file](std::size_t at) -> std::uint32_t {
    if (at + 4 > file.size()) return 0;
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t{file[at + 3]} << 24;
  };
  std::size_t nul = IMAGE_TEXT;
  while (nul < file.size() && file[nul] != 0) ++nul;
  const std::size_t length = nul - IMAGE_TEXT;
  // The index lies strictly behind the NUL: a text of 2047 bytes has it at 2048, one of 2048 bytes
  // at 4096.
  const std::size_t index = IMAGE_TEXT + (length / BOOK_INDEX_ALIGN + 1) * BOOK_INDEX_ALIGN;
  if (word(index + 8) != BOOK_INDEX_VERSION_AIDS) return false;
  const std::size_t features = index + 4 * (BOOK_INDEX_HEADER_WORDS + 2 * std::size_t{word(index + 16)});
  if ((word(features) & BOOK_AID_WIDE_TEXT) == 0) return false;
  // Steps over the aids word and the index's checksum.
  const std::size_t extension = features + 8;
  const std::size_t at =
      extension + 4 * READER_EXTENSION_HEADER_WORDS + word(extension + 12) + word(extension + 16) + 4;
  if (word(at) != WIDE_FONT_SIGNATURE_0 || word(at + 4) != WIDE_FONT_SIGNATURE_1) return false;
  const std::size_t glyphs = word(at + 12), widths = at + 4 * WIDE_FONT_HEADER_WORDS;
  // Widths are padded to whole words: 5 glyphs take 8 bytes.
  const std::size_t art = widths + (glyphs + 3) / 4 * 4;
  if (art + glyphs * WIDE_GLYPH_BYTES > file.size()) return false;
  font.widths.assign(file.begin() + static_cast<long>(widths), file.begin() + static_cast<long>(widths + glyphs));
  font.columns.clear();
  for (std::size_t i = 0; i < glyphs * WIDE_GLYPH_COLUMNS; ++i) {
    font.columns.push_back(static_cast<std::uint16_t>(file[art + 2 * i] | file[art + 2 * i + 1] << 8));
  }
  return true;
}

// Glyph 300 is 2 * 128 + 44, so it becomes 0x82 0xAC.
std::string WideCharacter(int glyph) {
  return {static_cast<char>(WIDE_LEAD + (glyph >> 7)), static_cast<char>(WIDE_LEAD + (glyph & 0x7F))};
}

std::vector<std::uint8_t> MakeWideBook(const std::string& text, const WideFont& font, std::uint32_t aids) {
  std::vector<std::uint8_t> book = MakeBook(text);
  const std::string behind = WideBehind(text, font.Block(), aids);
  book.insert(book.end(), behind.begin(), behind.end());
  return book;
}

const char* BookKindName(BookKind kind) {
  return kind == BookKind::kPlain ? "Plain" : kind == BookKind::kIndexed ? "Indexed" : "Wide";
}

std::vector<std::uint8_t> MakeBook(const std::string& text, BookKind kind) {
  if (kind == BookKind::kWide) return MakeWideBook(text);
  return kind == BookKind::kPlain ? MakeBook(text) : MakeIndexedBook(text);
}

// With a null font, RenderExpectedPage takes bytes from 0x80 up as single-byte glyphs.
const WideFont* WideFontOf(BookKind kind) { return kind == BookKind::kWide ? &TestWideFont() : nullptr; }

std::uint32_t SymbolAddress(const std::string& name) {
  std::ifstream in(READER_CODE_SYM);
  const std::string symbols((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FindSymbolAddress(symbols, name);
}

ExpectedPage RenderExpectedPage(const std::string& text, std::size_t offset, const WideFont* wide) {
  static const std::vector<std::uint8_t> strip = MakeGlyphStrip();
  static const auto columns = GlyphColumnOffsets();
  ExpectedPage page;
  page.pixels.assign(PAGE_BYTES, 0);
  std::size_t p = offset;
  // Reading past the text gives 0, which stands in for the book's NUL.
  auto at = [&](std::size_t i) { return i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0; };
  for (int line = 0; line < LINES_PER_PAGE; ++line) {
    int x = 0;
    auto draw = [&](auto pixelAt, int width) {
      for (int column = 0; column < width; ++column, ++x) {
        // Columns beyond the right edge are dropped but x still advances; without this they would
        // land in the next pixel row.
        if (x >= SCREEN_WIDTH) continue;
        for (int row = 0; row < GLYPH_ROWS; ++row) {
          page.pixels[(line * GLYPH_ROWS + row) * SCREEN_WIDTH + x] = pixelAt(column, row);
        }
      }
    };
    for (;;) {
      const std::uint8_t c = at(p);
      // The NUL is not consumed, so each remaining line stops here again.
      if (c == 0) break;  // the end of the text: every further line is blank
      ++p;
      if (c == CHAR_CR) break;
      if (c < FIRST_GLYPH_CODE) {
        x += CONTROL_CODE_COLUMNS;
        continue;
      }
      if (wide != nullptr && c >= WIDE_LEAD) {
        // Only the lead byte is dropped; the byte after it is then read as a character of its own.
        if (at(p) < WIDE_LEAD) continue;  // no second byte: left out
        const std::size_t glyph = (c - WIDE_LEAD) << 7 | (at(p++) - WIDE_LEAD);
        if (glyph >= wide->widths.size()) continue;
        draw(
            [&](int column, int row) {
              return (wide->columns[glyph * WIDE_GLYPH_COLUMNS + column] >> row & 1) != 0 ? WIDE_INK : 0;
            },
            wide->widths[glyph]);
        continue;
      }
      const int glyph = c - FIRST_GLYPH_CODE;
      draw([&](int column, int row) { return strip[(columns[glyph] + column) * GLYPH_ROWS + row]; },
           kGlyphWidths[glyph]);
    }
  }
  // When the text ends with this page there is no next one, so the page's own start is returned.
  page.nextPageStart = at(p) == 0 ? offset : p;
  return page;
}

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + " of the book.\r";
  return text;
}

// Each line is 19 bytes with its CR, so a page takes 247.
std::string DensestPages(int pages) {
  const std::string line = std::string(17, '\x89') + "!\r";  // 17 x 14 + 2 pixels
  std::string text;
  for (int i = 0; i < pages * LINES_PER_PAGE; ++i) text += line;
  return text;
}

// Lines count from 0. The text needs at least that many CRs: a failed find plus 1 wraps to 0, the
// text's start.
std::size_t LineStart(const std::string& text, int line) {
  std::size_t p = 0;
  for (int i = 0; i < line; ++i) p = text.find('\r', p) + 1;
  return p;
}

std::uint32_t SavedOffset(const std::vector<std::uint8_t>& save) {
  std::uint32_t offset = 0;
  for (int i = SAVE_POSITION_BYTES - 1; i >= 0; --i) offset = offset << 8 | save.at(SAVE_POSITION + i);
  return offset;
}

// Bytes not written stay 0xFF as in blank save memory, so the way back at bytes 12-15 reads as
// 0xFFFFFFFF. The signature must have at least 8 characters.
std::vector<std::uint8_t> SignedSave(std::uint32_t offset, const char* signature) {
  std::vector<std::uint8_t> save(0x8000, 0xFF);
  for (int i = 0; i < SAVE_SIGNATURE_BYTES; ++i) save[i] = static_cast<std::uint8_t>(signature[i]);
  for (int i = 0; i < SAVE_POSITION_BYTES; ++i)
    save[SAVE_POSITION + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  return save;
}
