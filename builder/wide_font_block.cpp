/*
 * Packs the glyphs a book uses into one block: five header words, the widths, the art column by
 * column, the notice when Korean art is among it, and a checksum. Widths and art both follow the
 * order of charset.glyphs(), so a glyph's number finds its entry in either.
 */
#include "builder/wide_font_block.h"

#include <cstring>

#include "builder/book_index.h"
#include "reader/reader_layout.h"

const char kBaekmukNotice[] =
    "Baekmuk fonts: Copyright (c) 1986-2002 Kim Jeong-Hwan. All rights reserved. "
    "Permission to use, copy, modify and distribute this font is hereby granted, provided that "
    "both the copyright notice and this permission notice appear in all copies of the font, "
    "derivative works or modified versions, and that the following acknowledgement appear in "
    "supporting documentation: Baekmuk Batang, Baekmuk Dotum, Baekmuk Gulim, and Baekmuk "
    "Headline are registered trademarks owned by Kim Jeong-Hwan.";

namespace {

void PadToWord(std::vector<unsigned char>& bytes) {
  while (bytes.size() % 4 != 0) bytes.push_back(0);
}

}  // namespace

std::vector<unsigned char> MakeWideFontBlock(const WideCharset& charset) {
  const std::vector<char32_t>& glyphs = charset.glyphs();
  std::vector<unsigned char> art;
  art.reserve(glyphs.size() * WIDE_GLYPH_BYTES);
  bool korean = false;
  for (char32_t c : glyphs) {
    const WideGlyph* glyph = WideGlyphOf(charset.script(), c);
    // Compares addresses, not pixels: equal pointers mean the glyph was taken from the Korean
    // table, whatever the book's script.
    korean |= glyph == FindWideGlyph(Script::Korean, c);
    // Rows of the converter's art into the block's columns: bit r of
    // column x is the pixel at row r.
    for (int x = 0; x < WIDE_GLYPH_COLUMNS; ++x) {
      unsigned column = 0;
      // A pixel in row 2 at column 3 is bit 3 of rows[2] and becomes bit 2 of the fourth column,
      // value 4. Columns beyond the glyph's width stay 0.
      for (int r = 0; r < 12 && x < glyph->width; ++r) column |= ((glyph->rows[r] >> x) & 1u) << r;
      art.push_back(static_cast<unsigned char>(column));
      art.push_back(static_cast<unsigned char>(column >> 8));
    }
  }
  const std::size_t noticeBytes = korean ? std::strlen(kBaekmukNotice) : 0;

  std::vector<unsigned char> block;
  PutWord(block, WIDE_FONT_SIGNATURE_0);
  PutWord(block, WIDE_FONT_SIGNATURE_1);
  PutWord(block, WIDE_FONT_VERSION);
  PutWord(block, static_cast<std::uint32_t>(glyphs.size()));
  PutWord(block, static_cast<std::uint32_t>(noticeBytes));
  block.insert(block.end(), charset.widths().begin(), charset.widths().end());
  // Widths take one byte each, so 5 glyphs need 3 bytes of padding before the art.
  PadToWord(block);
  block.insert(block.end(), art.begin(), art.end());
  block.insert(block.end(), kBaekmukNotice, kBaekmukNotice + noticeBytes);
  PadToWord(block);
  // The sum is taken before PutWord appends it, so it covers everything but itself; the padding
  // above leaves no odd bytes outside it.
  PutWord(block, IndexChecksum(block.data(), block.size() / 4));
  return block;
}
