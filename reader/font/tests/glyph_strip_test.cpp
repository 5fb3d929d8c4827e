/*
 * Checks the generated strip and palette against fixed numbers, so that a change to the font art
 * that moves glyphs, rows or colours is noticed. InkRows finds a glyph's columns through
 * GlyphColumnOffsets and the widths, and the row tests build on it; the other tests read the strip
 * or palette directly.
 */
#include "reader/font/glyph_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// The rows of code `c` that hold any ink (a pixel other than the background).
std::set<int> InkRows(int c) {
  // Built on the first call and kept, as the tests ask for hundreds of glyphs.
  static const std::vector<std::uint8_t> strip = MakeGlyphStrip();
  const int g = c - kFirstGlyphCode;
  std::set<int> rows;
  for (int col = GlyphColumnOffsets()[g]; col < GlyphColumnOffsets()[g] + kGlyphWidths[g]; ++col) {
    for (int row = 0; row < static_cast<int>(kGlyphRows); ++row) {
      // Any index but 0 counts, so faint edge pixels are ink here, unlike in the darkness test of
      // IsInk.
      if (strip[col * kGlyphRows + row] != 0) rows.insert(row);
    }
  }
  return rows;
}

TEST(GlyphStrip, FillsItsColumnsInCodeOrder) {
  const auto strip = MakeGlyphStrip();
  ASSERT_EQ(strip.size(), 15552u);
  const auto offsets = GlyphColumnOffsets();
  EXPECT_EQ(offsets[0], 0);
  EXPECT_EQ(offsets[kGlyphCount - 1], 1286);
  // The last glyph, code 255, is 6 wide: 1286 + 6 = 1292.
  EXPECT_EQ(offsets[kGlyphCount - 1] + kGlyphWidths[kGlyphCount - 1], 1292);
  // Columns 1292 to 1295 belong to no glyph.
  EXPECT_TRUE(std::all_of(strip.begin() + 1292 * kGlyphRows, strip.end(), [](int i) { return i == 0; }));
  // The font draws with indices 0 to 78 only.
  EXPECT_TRUE(std::all_of(strip.begin(), strip.end(), [](int i) { return i <= 78; }));
}

TEST(GlyphStrip, FollowsTheRowMetrics) {
  const std::set<int> blank;
  struct Case {
    int code;
    int top, bottom;  // first and last row with ink
  };
  const Case cases[] = {
      {'H', 3, 9}, {'E', 3, 9}, {'0', 3, 9},  {'x', 5, 9},  {'o', 5, 9},  {'n', 5, 9},
      {'h', 2, 9}, {'l', 2, 9}, {'g', 5, 11}, {'p', 5, 11}, {0xC0, 0, 9}, {0xC9, 0, 9},
  };
  for (const Case& c : cases) {
    const auto rows = InkRows(c.code);
    // Stops the test before begin() and rbegin() of an empty set are dereferenced; the set is
    // sorted, so they are the top and bottom rows.
    ASSERT_FALSE(rows.empty()) << c.code;
    EXPECT_EQ(*rows.begin(), c.top) << "code " << c.code;
    EXPECT_EQ(*rows.rbegin(), c.bottom) << "code " << c.code;
  }
  // Accents over capitals keep a blank row above the letter.
  EXPECT_EQ(InkRows(0xC9).count(2), 0u);
  for (int c : {',', '(', ')', 'j', 'y'}) EXPECT_GE(*InkRows(c).rbegin(), 10) << "code " << c;
  EXPECT_EQ(InkRows(' '), blank);
  EXPECT_EQ(InkRows(0xA0), blank);
  // Only the space and the no-break space may be blank; every other code from 0x21 up must draw
  // something.
  for (int c = 0x21; c <= 0xFF; ++c) {
    if (c != 0xA0) {
      EXPECT_FALSE(InkRows(c).empty()) << "code " << c;
    }
  }
}

TEST(ReaderPalette, HasTheFixedColoursAndOnlyPermittedLevels) {
  const auto palette = ReaderPaletteColours();
  EXPECT_EQ(palette[0], 0x7FFF);
  EXPECT_EQ(palette[24], 0x39CE);
  EXPECT_EQ(palette[47], 0x0000);
  EXPECT_EQ(palette[74], 0x2529);
  EXPECT_EQ(palette[79], 0x0000);
  const std::set<int> levels = {0, 9, 14, 17, 19, 23, 24, 27, 31};
  for (std::uint16_t colour : palette) {
    EXPECT_EQ(colour & 0x8000, 0);
    // Takes the three five-bit channels in turn: 0x39CE gives 14 each time and 0x2529 gives 9.
    for (int shift : {0, 5, 10}) EXPECT_EQ(levels.count((colour >> shift) & 31), 1u) << std::hex << colour;
  }
}

}  // namespace
