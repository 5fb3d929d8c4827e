// The art of the wide font (wide_text.h): the 12-pixel glyphs of Debian's
// bitmap fonts for Chinese (WenQuanYi), Japanese (Shinonome) and Korean
// (Baekmuk), converted by make_wide_font.py when the builder is built.
// A builder built without those fonts installed has none of it.
#pragma once

#include <cstdint>

#include "builder/charset/scripts.h"

struct WideGlyph {
  std::uint16_t codePoint;
  std::uint8_t width;      // advance in pixels: 12 for full width, less for others
  std::uint16_t rows[12];  // from the cell's top; bit c is pixel column c from the left
};

// Whether this builder carries the wide font's art.
bool HasWideFontArt();

// The glyph of `c` in the font for `script` (Chinese, Japanese or Korean;
// Chinese for any other), or null when that font has none.
const WideGlyph* FindWideGlyph(Script script, char32_t c);

// The packages whose fonts the art comes from, for a message to a user of
// a builder without it.
inline constexpr const char* kWideFontPackages = "xfonts-wqy, xfonts-shinonome and xfonts-baekmuk";
