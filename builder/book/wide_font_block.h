// The wide font block that a wide book carries behind its reader extension
// (reader/reader_layout.h, "The wide font"): the art of just the glyphs its
// text uses, in glyph number order, and the notices their fonts' licences
// ask to go with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/charset/wide_charset.h"

// The block of `charset`'s glyphs, with their art from WideGlyphOf.
std::vector<unsigned char> MakeWideFontBlock(const WideCharset& charset);

// The block of glyphs of these `widths`, whose columns are `columns`
// (WIDE_GLYPH_COLUMNS a glyph, bit r the pixel of row r), with `notice`.
std::vector<unsigned char> WideFontBlockOf(const std::vector<std::uint8_t>& widths,
                                           const std::vector<std::uint16_t>& columns, const std::string& notice);

// What the Baekmuk fonts' licence asks every copy of their glyphs to carry.
extern const char kBaekmukNotice[];
