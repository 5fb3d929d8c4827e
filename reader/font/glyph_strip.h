// The reader font as the console sees it: the decompressed glyph strip and
// the 80-colour palette, made from the font art in this folder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/font/glyph_widths.h"
#include "reader/page_layout.h"

inline constexpr std::size_t kStripColumns = 1296;                     // 1292 used, 4 never drawn
inline constexpr std::size_t kStripSize = kGlyphRows * kStripColumns;  // 15552

// The strip: column after column, each column 12 palette indices from the
// top row down; the glyphs of codes 32 to 255 in code order fill columns 0
// to 1291, and columns 1292 to 1295 are zero.
std::vector<std::uint8_t> MakeGlyphStrip();

// The palette, BGR555: index 0 white (background), 47 black (ink).
std::array<std::uint16_t, kPaletteColours> ReaderPaletteColours();

// The same palette for screens that are scaled up (an emulator's window at
// three or four times), where an RGB-striped screen's tinted edges show as
// coloured fringes: each colour becomes the grey of its ink, the mean of
// the ink its three channels stand for, so the glyphs keep their shapes in
// grey levels. White stays white and black black.
std::array<std::uint16_t, kPaletteColours> SmoothPalette(
    const std::array<std::uint16_t, kPaletteColours>& palette);

// First strip column of each glyph, derived from the widths: entry i is the
// sum of the widths of codes 32 to 31 + i.
std::array<std::uint16_t, kGlyphCount> GlyphColumnOffsets();
