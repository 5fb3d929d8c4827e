// The page the reader draws, as typed C++ constants: the numbers of
// reader_layout.h (and the console's screen from gba_hw.h) for the host
// code that draws, measures and wraps as the reader does.
#pragma once

#include <cstddef>

#include "reader/reader_layout.h"

inline constexpr int kScreenWidth = SCREEN_WIDTH;
inline constexpr int kScreenHeight = SCREEN_HEIGHT;
inline constexpr int kLinesPerPage = LINES_PER_PAGE;
inline constexpr std::size_t kGlyphRows = GLYPH_ROWS;              // pixel rows of a line: bytes per font column
inline constexpr int kFirstGlyphCode = FIRST_GLYPH_CODE;           // codes below it draw as blank columns
inline constexpr int kControlCodeColumns = CONTROL_CODE_COLUMNS;   // ... this many
inline constexpr std::size_t kPaletteColours = 2 * PALETTE_WORDS;  // what start-up copies to palette RAM
