// Advance widths, in pixels, of the reader font's glyphs for character codes
// 32 to 255 (Windows-1252 above 127). Entry i is the width of code 32 + i.
//
// This is the one copy of the widths in the tree: the desktop wrapper measures
// lines with it and the image assembler writes it into the reader image, so a
// line measured at n pixels covers exactly n columns on the console.
// A width includes the glyph's own spacing; every width lies in 2..14.
#pragma once

#include <array>
#include <cstdint>

#include "reader/page_layout.h"

inline constexpr int kGlyphCount = 256 - kFirstGlyphCode;  // 224

inline constexpr std::array<std::uint8_t, kGlyphCount> kGlyphWidths = {
    // clang-format off
     3,  2,  4,  7,  6, 10,  7,  2,  4,  4,  6,  7,  3,  4,  3,  4,  // 0x20
     5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  3,  4,  7,  8,  7,  5,  // 0x30
     9,  7,  6,  7,  7,  6,  6,  7,  7,  4,  4,  6,  5,  8,  7,  8,  // 0x40
     6,  8,  6,  6,  6,  7,  6, 10,  6,  6,  6,  4,  4,  4,  7,  6,  // 0x50
     4,  5,  6,  5,  6,  5,  3,  6,  6,  2,  3,  6,  2,  8,  6,  6,  // 0x60
     6,  6,  4,  4,  3,  6,  6,  8,  5,  6,  4,  6,  3,  5,  7,  5,  // 0x70
     5, 10,  2,  5,  4,  8,  6,  6,  5, 14,  6,  4, 10, 10,  6, 10,  // 0x80
    10,  2,  2,  4,  4,  5,  6,  8,  5,  9,  4,  4,  9, 10,  4,  6,  // 0x90
     3,  2,  5,  6,  6,  6,  2,  6,  5,  9,  5,  6,  7,  4,  9,  5,  // 0xA0
     5,  7,  5,  5,  5,  6,  5,  5,  4,  5,  5,  6, 10, 10, 10,  5,  // 0xB0
     7,  7,  7,  7,  7,  7,  9,  7,  6,  6,  6,  6,  4,  4,  4,  4,  // 0xC0
     7,  7,  8,  8,  8,  8,  8,  7,  8,  7,  7,  7,  7,  6,  6,  5,  // 0xD0
     5,  5,  5,  5,  5,  5,  9,  5,  5,  5,  5,  5,  2,  2,  2,  2,  // 0xE0
     5,  6,  6,  6,  6,  6,  6,  7,  6,  6,  6,  6,  6,  6,  6,  6,  // 0xF0
    // clang-format on
};
