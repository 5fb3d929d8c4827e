// The font art, as text a person can read and edit: every glyph is 12 rows
// of one symbol per pixel, and the palette says which colour each symbol is.
// make_font_art writes the .inc files; they may be retouched by hand.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "reader/font/glyph_strip.h"

struct PaletteArtEntry {
  char symbol;           // the character that stands for this index in the art
  std::uint16_t colour;  // BGR555
};

// Entry i is palette index i.
inline constexpr std::array<PaletteArtEntry, kPaletteColours> kPaletteArt = {{
#include "reader/font/palette_art.inc"
}};

// Rows 0 to 11 of code 32, then of code 33, and so on to code 255; each row
// is as long as the glyph's width.
inline constexpr std::array<std::string_view, kGlyphCount* kGlyphRows> kGlyphArt = {
#include "reader/font/glyph_art.inc"
};

// The glyphs beyond Windows-1252, by code point, ascending; each row is as
// long as the glyph is wide.
struct RepertoireArt {
  char32_t codePoint;
  std::array<std::string_view, kGlyphRows> rows;
};
inline constexpr RepertoireArt kRepertoireArt[] = {
#include "reader/font/repertoire_art.inc"
};
