#include "reader/font/letter_gaps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "reader/font/glyph_strip.h"

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A glyph from rows of '#' (ink) and '.'.
GlyphInk Ink(const std::vector<std::string>& rows) {
  GlyphInk ink;
  ink.width = static_cast<int>(rows.at(0).size());
  ink.left.fill(-1);
  ink.right.fill(-1);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int x = 0; x < ink.width; ++x)
      if (rows[r][x] == '#') {
        if (ink.left[r] < 0) ink.left[r] = x;
        ink.right[r] = x;
      }
  return ink;
}

TEST(LetterGaps, AreTheBlankColumnsBetweenTheInkOfTwoGlyphs) {
  const GlyphInk stem = Ink({".#..", ".#..", ".#.."});
  const GlyphInk foot = Ink({"#...", "#...", "###."});
  const GlyphInk high = Ink({"##.", "...", "..."});
  const GlyphInk middle = Ink({"...", "#..", "..."});
  const GlyphInk low = Ink({"...", "...", ".#."});
  const GlyphInk blank = Ink({"...", "...", "..."});
  struct Case {
    const char* pair;
    const GlyphInk &a, &b;
    int gap;
  } cases[] = {
      {"stem stem", stem, stem, 3},  // two after the first, one before the second
      {"foot stem: the foot's row is the nearest", foot, stem, 2},
      {"stem foot", stem, foot, 2},
      {"a neighbouring row counts", high, middle, 1},
      {"no row near: the ends of the inks", high, low, 2},
      {"a blank glyph has no gap", blank, stem, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleGap(c.a, c.b), c.gap) << c.pair;
}

// The font's letters are set evenly: in the prose of five languages, pairs
// of characters whose visible gap is not 1 or 2 columns are rare, and no
// two letters of a word stand as far apart as two words.
TEST(LetterGaps, AreEvenInTheProseOfFiveLanguages) {
  std::vector<std::string> texts = {FileText(SAMPLE_BOOK)};
  for (const char* language : {"fr", "de", "es", "it"})
    texts.push_back(FileText(std::string(PROSE_DIR) + "/" + language + ".txt"));
  const std::vector<std::uint8_t> strip = MakeGlyphStrip();
  const auto palette = ReaderPaletteColours();
  const GapReport report = MeasureGaps(InkOfStrip(strip, palette.data()), WeighPairs(texts));
  std::printf("%s", FormatGapReport(report).c_str());
  EXPECT_LT(report.outside, 0.003);
  EXPECT_LT(report.widestInWord, report.narrowestWordSpace);
}

}  // namespace
