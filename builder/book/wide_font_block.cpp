/*
 * Serialises the art of a wide book's glyphs into one block of whole words. MakeWideFontBlock
 * fetches each glyph, turns its rows into columns and picks the notice; WideFontBlockOf then
 * writes header, widths, columns, notice and checksum in that order.
 */
#include "builder/book/wide_font_block.h"

#include "builder/book/book_index.h"
#include "builder/book/wide_book.h"
#include "reader/reader_layout.h"

const char kBaekmukNotice[] =
    "Baekmuk fonts: Copyright (c) 1986-2002 Kim Jeong-Hwan. All rights reserved. "
    "Permission to use, copy, modify and distribute this font is hereby granted, provided that "
    "both the copyright notice and this permission notice appear in all copies of the font, "
    "derivative works or modified versions, and that the following acknowledgement appear in "
    "supporting documentation: Baekmuk Batang, Baekmuk Dotum, Baekmuk Gulim, and Baekmuk "
    "Headline are registered trademarks owned by Kim Jeong-Hwan.";

namespace {

// Fills up with zeros to a multiple of four: 5 bytes become 8, and 8 stay 8.
void PadToWord(std::vector<unsigned char>& bytes) {
  while (bytes.size() % 4 != 0) bytes.push_back(0);
}

}  // namespace

std::vector<unsigned char> WideFontBlockOf(const std::vector<std::uint8_t>& widths,
                                           const std::vector<std::uint16_t>& columns, const std::string& notice) {
  std::vector<unsigned char> block;
  PutWord(block, WIDE_FONT_SIGNATURE_0);
  PutWord(block, WIDE_FONT_SIGNATURE_1);
  PutWord(block, WIDE_FONT_VERSION);
  // This size and the notice's are stored without the padding that follows the data.
  PutWord(block, static_cast<std::uint32_t>(widths.size()));
  PutWord(block, static_cast<std::uint32_t>(notice.size()));
  block.insert(block.end(), widths.begin(), widths.end());
  PadToWord(block);
  for (std::uint16_t column : columns) {
    // Low byte first, whatever the byte order of the machine that builds.
    block.push_back(static_cast<unsigned char>(column));
    block.push_back(static_cast<unsigned char>(column >> 8));
  }
  block.insert(block.end(), notice.begin(), notice.end());
  PadToWord(block);
  // Needs the padding above: the sum counts whole words, so up to three trailing bytes would
  // otherwise escape it.
  PutWord(block, IndexChecksum(block.data(), block.size() / 4));
  return block;
}

std::vector<unsigned char> MakeWideFontBlock(const WideCharset& charset) {
  std::vector<std::uint16_t> columns;
  columns.reserve(charset.glyphs().size() * WIDE_GLYPH_COLUMNS);
  bool korean = false;
  for (char32_t c : charset.glyphs()) {
    // Must not be null, as its width and rows are read below: the charset may number only
    // characters with art.
    const WideGlyph* glyph = WideGlyphOf(charset.script(), c);
    // Compares the art itself, not the book's script, so one glyph borrowed from the Korean font
    // is enough to bring in its notice.
    korean |= glyph == FindWideGlyph(Script::Korean, c);
    // The converter's rows into columns: bit r of column x is the pixel at
    // row r; none beyond the glyph's width.
    for (int x = 0; x < WIDE_GLYPH_COLUMNS; ++x) {
      std::uint16_t column = 0;
      // For example, bit 3 of row 5 becomes bit 5 of column 3.
      for (int r = 0; r < 12 && x < glyph->width; ++r) column |= ((glyph->rows[r] >> x) & 1u) << r;
      columns.push_back(column);
    }
  }
  return WideFontBlockOf(charset.widths(), columns, korean ? kBaekmukNotice : "");
}
