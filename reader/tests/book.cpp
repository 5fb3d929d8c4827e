#include "reader/tests/book.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "reader/font/glyph_strip.h"
#include "reader/font/glyph_widths.h"
#include "reader/reader_layout.h"
#include "reader/image/image_inputs.h"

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

std::vector<std::uint8_t> MakeAidsBook(const std::string& text, std::uint32_t aids) {
  if (aids == 0) return MakeIndexedBook(text);
  std::vector<std::uint8_t> book = MakeBook(text);
  const std::string behind = AidsBehind(text, aids);
  book.insert(book.end(), behind.begin(), behind.end());
  return book;
}

const char* BookKindName(BookKind kind) { return kind == BookKind::kPlain ? "Plain" : "Indexed"; }

std::vector<std::uint8_t> MakeBook(const std::string& text, BookKind kind) {
  return kind == BookKind::kPlain ? MakeBook(text) : MakeIndexedBook(text);
}

std::uint32_t SymbolAddress(const std::string& name) {
  std::ifstream in(READER_CODE_SYM);
  const std::string symbols((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FindSymbolAddress(symbols, name);
}

ExpectedPage RenderExpectedPage(const std::string& text, std::size_t offset) {
  static const std::vector<std::uint8_t> strip = MakeGlyphStrip();
  static const auto columns = GlyphColumnOffsets();
  ExpectedPage page;
  page.pixels.assign(PAGE_BYTES, 0);
  std::size_t p = offset;
  auto at = [&](std::size_t i) { return i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0; };
  for (int line = 0; line < LINES_PER_PAGE; ++line) {
    int x = 0;
    for (;;) {
      const std::uint8_t c = at(p);
      if (c == 0) break;  // the end of the text: every further line is blank
      ++p;
      if (c == CHAR_CR) break;
      if (c < FIRST_GLYPH_CODE) {
        x += CONTROL_CODE_COLUMNS;
        continue;
      }
      const int glyph = c - FIRST_GLYPH_CODE;
      for (int column = 0; column < kGlyphWidths[glyph]; ++column, ++x) {
        if (x >= SCREEN_WIDTH) continue;
        for (int row = 0; row < GLYPH_ROWS; ++row) {
          page.pixels[(line * GLYPH_ROWS + row) * SCREEN_WIDTH + x] =
              strip[(columns[glyph] + column) * GLYPH_ROWS + row];
        }
      }
    }
  }
  page.nextPageStart = at(p) == 0 ? offset : p;
  return page;
}

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + " of the book.\r";
  return text;
}

std::string DensestPages(int pages) {
  const std::string line = std::string(17, '\x89') + "!\r";  // 17 x 14 + 2 pixels
  std::string text;
  for (int i = 0; i < pages * LINES_PER_PAGE; ++i) text += line;
  return text;
}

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

std::vector<std::uint8_t> SignedSave(std::uint32_t offset, const char* signature) {
  std::vector<std::uint8_t> save(0x8000, 0xFF);
  for (int i = 0; i < SAVE_SIGNATURE_BYTES; ++i) save[i] = static_cast<std::uint8_t>(signature[i]);
  for (int i = 0; i < SAVE_POSITION_BYTES; ++i) save[SAVE_POSITION + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  return save;
}
