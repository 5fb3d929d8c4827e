// The font art beyond Windows-1252: glyphs for the letters of the other
// European scripts (Latin Extended-A and the Latin Extended-B letters living
// languages use, Vietnamese, Greek, Cyrillic), by character. A book whose
// text needs them gets a character set of its own, whose codes 128 to 255
// hold the glyphs it uses (builder/charset/book_font.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "reader/font/glyph_strip.h"

// One glyph: 12 rows of palette symbols (see font_art.h), each `width` long.
struct GlyphArt {
  std::uint8_t width = 0;
  const std::string_view* rows = nullptr;  // null: a blank glyph
};

// The art of `codePoint` beyond Windows-1252, or a glyph without rows when
// the repertoire has none.
GlyphArt RepertoireGlyph(char32_t codePoint);

// The art of Windows-1252 code `code` (32 to 255).
GlyphArt Windows1252Glyph(int code);

// The characters the repertoire draws, in code point order.
std::vector<char32_t> RepertoireCharacters();

// The strip of a set of 224 glyphs for codes 32 to 255, laid out as
// MakeGlyphStrip lays out the Windows-1252 ones; kStripSize bytes, the
// columns the glyphs leave zero. The glyphs' widths must sum to at most
// kStripColumns.
std::vector<std::uint8_t> MakeGlyphStrip(const std::array<GlyphArt, kGlyphCount>& glyphs);
