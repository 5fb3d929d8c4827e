// The desktop form of the reader font's width table: the advance width in
// pixels of every byte value, as the wrapper measures lines.
//
// Codes 32..255 come from the reader's own glyph widths, so that a line
// measured here at n pixels covers exactly n columns on the console. The
// reader draws nothing below 32; those codes count as 12 pixels, wide enough
// that a control code can never make a line look shorter than it is. CR (13)
// is 0, although the wrapper never looks it up (CR and LF end lines).
#pragma once

#include <array>

#include "reader/font/glyph_widths.h"
#include "reader/page_layout.h"

// As many blank columns as the reader draws for such a code.
inline constexpr int kControlCodeWidth = kControlCodeColumns;

constexpr std::array<int, 256> MakeCharWidthTable() {
  std::array<int, 256> table{};
  for (int c = 0; c < kFirstGlyphCode; ++c) table[c] = kControlCodeWidth;
  table['\r'] = 0;
  for (int i = 0; i < kGlyphCount; ++i) table[kFirstGlyphCode + i] = kGlyphWidths[i];
  return table;
}

inline constexpr std::array<int, 256> CharWidthTable = MakeCharWidthTable();
