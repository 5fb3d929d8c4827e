/*
 * Checks the built-in glyphs through FindWideGlyph, which is asked for a script and a character
 * and gives null where there is no glyph. One test samples known characters of each script, the
 * other walks the range 0x80 to 0xFFFF for ink outside the advance. Both are skipped in a build
 * without the font art.
 */
#include "builder/wide_font/wide_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// The rows of a glyph drawn with pixels set.
int InkedRows(const WideGlyph& glyph) {
  int rows = 0;
  for (std::uint16_t row : glyph.rows) rows += row != 0;
  return rows;
}

TEST(WideFontTest, EachScriptHasItsGlyphs) {
  if (!HasWideFontArt()) GTEST_SKIP() << "built without " << kWideFontPackages;
  const struct {
    Script script;
    char32_t c;
    int width;
  } cases[] = {
      {Script::Chinese, U'汉', 12},  {Script::Chinese, U'。', 12}, {Script::Japanese, U'あ', 12},
      {Script::Japanese, U'猫', 12}, {Script::Japanese, U'é', 6},  {Script::Korean, U'한', 12},
      {Script::Korean, U'가', 12},
  };
  for (const auto& c : cases) {
    const WideGlyph* glyph = FindWideGlyph(c.script, c.c);
    // ASSERT rather than EXPECT, since the next lines dereference the glyph.
    ASSERT_NE(glyph, nullptr) << static_cast<int>(c.script) << " " << static_cast<std::uint32_t>(c.c);
    EXPECT_EQ(glyph->width, c.width);
    EXPECT_GE(InkedRows(*glyph), 1);
  }
  // 一 is a horizontal stroke across the cell in every font.
  for (Script script : {Script::Chinese, Script::Japanese, Script::Korean}) {
    const WideGlyph* one = FindWideGlyph(script, U'一');
    ASSERT_NE(one, nullptr);
    // At most two inked rows, one of them with ten or more pixels set, tells a long flat stroke
    // from a box or a blank.
    EXPECT_LE(InkedRows(*one), 2);
    EXPECT_TRUE(std::any_of(std::begin(one->rows), std::end(one->rows),
                            [](std::uint16_t row) { return __builtin_popcount(row) >= 10; }));
  }
  // U+E000 is the first private use character, so it stands for a character without a glyph.
  EXPECT_EQ(FindWideGlyph(Script::Korean, U'\uE000'), nullptr);
}

// No glyph draws outside its advance: the reader draws them side by side.
TEST(WideFontTest, InkStaysInsideTheAdvance) {
  if (!HasWideFontArt()) GTEST_SKIP() << "built without " << kWideFontPackages;
  for (Script script : {Script::Chinese, Script::Japanese, Script::Korean}) {
    for (char32_t c = 0x80; c < 0x10000; ++c) {
      const WideGlyph* glyph = FindWideGlyph(script, c);
      if (glyph == nullptr) continue;
      ASSERT_TRUE(glyph->width >= 1 && glyph->width <= 12) << static_cast<std::uint32_t>(c);
      // The ink must lie in the low `width` bits: at width 6 a row of 0x3F passes and 0x40 fails.
      for (std::uint16_t row : glyph->rows) ASSERT_EQ(row >> glyph->width, 0) << static_cast<std::uint32_t>(c);
    }
  }
}

}  // namespace
