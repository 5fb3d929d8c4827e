#include "preview/page_renderer.h"

#include "preview/aids_renderer.h"
#include "reader/reader_layout.h"

namespace {

constexpr std::uint8_t kCr = CHAR_CR;

}  // namespace

namespace {

// Wide glyph `glyph` of `font` from column `x` on, up to the screen's edge;
// returns the column after it.
int DrawWideGlyph(const BookWideFont& font, std::size_t glyph, std::uint8_t* row, int x) {
  const std::uint16_t* column = font.columns.data() + glyph * WIDE_GLYPH_COLUMNS;
  for (int i = 0; i < font.widths[glyph]; ++i, ++x) {
    if (x >= kScreenWidth) continue;
    for (std::size_t r = 0; r < kGlyphRows; ++r) {
      row[r * kScreenWidth + x] = (column[i] >> r & 1) != 0 ? WIDE_INK : 0;
    }
  }
  return x;
}

}  // namespace

std::size_t DrawTextLine(const Book& book, ByteView bytes, std::size_t position, std::uint8_t* row, int x) {
  const BookFont& font = book.font;
  // A NUL ends the text (one inside it only where a forged index covers
  // it); the line stops on it, as the reader's does.
  while (position < bytes.size() && bytes[position] != 0) {
    const std::uint8_t code = bytes[position++];
    if (code == kCr) break;
    if (code >= WIDE_LEAD && book.wide.present()) {
      // Both bytes are taken even past the edge, so that the pairs stay
      // those the reader sees.
      if (position == bytes.size() || bytes[position] < WIDE_LEAD) continue;
      const std::size_t glyph =
          static_cast<std::size_t>((code - WIDE_LEAD) << 7 | (bytes[position++] - WIDE_LEAD));
      if (x < kScreenWidth && glyph < book.wide.widths.size()) x = DrawWideGlyph(book.wide, glyph, row, x);
      continue;
    }
    // Past the screen's edge only the line's end matters; counting on would
    // overflow `x` on a line of millions of wide glyphs.
    if (x >= kScreenWidth) continue;
    if (code < kFirstGlyphCode) {
      x += kControlCodeColumns;  // blank, as wide as the wrapper counts it; the page starts blank
      continue;
    }
    const int glyph = code - kFirstGlyphCode;
    const std::uint8_t* column = font.strip.data() + std::size_t{font.firstColumns[glyph]} * kGlyphRows;
    for (int i = 0; i < font.widths[glyph]; ++i, ++x, column += kGlyphRows) {
      if (x >= kScreenWidth) continue;
      for (std::size_t r = 0; r < kGlyphRows; ++r) row[r * kScreenWidth + x] = column[r];
    }
  }
  return position;
}

Page RenderPage(const Book& book, std::size_t start) {
  Page page;
  page.pixels.assign(std::size_t{kScreenWidth} * kScreenHeight, 0);
  page.start = start;
  std::size_t position = start;
  for (int line = 0; line < kLinesPerPage; ++line) {
    position = DrawTextLine(book, book.text, position,
                            page.pixels.data() + static_cast<std::size_t>(line) * kGlyphRows * kScreenWidth, 0);
  }
  page.next = position < book.text.size() && book.text[position] != 0 ? position : start;
  DrawProgressLine(book, page);  // drawn with the page, in a book that has it
  return page;
}

std::vector<std::uint16_t> PageColours(const Book& book, const Page& page) {
  std::vector<std::uint16_t> colours(page.pixels.size());
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = book.font.palette[page.pixels[i]];
  return colours;
}

std::vector<std::uint8_t> PageRgb(const Book& book, const Page& page) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(page.pixels.size() * 3);
  for (std::uint16_t colour : PageColours(book, page)) {
    for (int shift : {0, 5, 10}) {
      const int level = (colour >> shift) & 0x1F;
      rgb.push_back(static_cast<std::uint8_t>((level << 3) | (level >> 2)));
    }
  }
  return rgb;
}
