// How evenly the font sets its letters: the blank columns a reader sees
// between the ink of two glyphs set edge to edge, weighted by how often
// each pair occurs in prose. The font generator places each glyph's ink in
// its width with this measure; the font's test prints the report for the
// art in the tree.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "reader/font/glyph_widths.h"

inline constexpr int kInkRows = 12;

// A pixel is ink to the eye when its colour is at least this dark (one
// less its luminance, 0.3 red + 0.59 green + 0.11 blue): the faint fringes
// of an edge are not.
inline constexpr double kInkDarkness = 0.4;
bool IsInk(int red, int green, int blue);  // channel levels of 31

// The ink of one glyph, row by row.
struct GlyphInk {
  int width = 0;
  std::array<int, kInkRows> left{}, right{};  // first and last ink column of each row, -1 for none
  bool Empty() const;
};

// The ink of every glyph of a strip (12 palette indices a column, the
// glyphs in code order at the widths of glyph_widths.h).
std::vector<GlyphInk> InkOfStrip(const std::vector<std::uint8_t>& strip, const std::uint16_t* paletteBgr555);

// The blank columns between the ink of `a` and of `b` set edge to edge:
// the fewest between ink of the one and ink of the other in the same row
// or in neighbouring rows (the eye sees a diagonal neighbour as near: the
// arm of an r as near the round of an o below it); where there is no such
// ink, between the ends of their inks. -1 when either has no ink.
int VisibleGap(const GlyphInk& a, const GlyphInk& b);

bool IsLetter(unsigned char code);  // a letter of Windows-1252

using CodePair = std::pair<unsigned char, unsigned char>;

// How often pairs occur in prose, each text weighing the same (the pairs
// of each add up to 1 / the number of texts).
struct PairWeights {
  std::map<CodePair, double> adjacent;     // two printing characters side by side
  std::map<CodePair, double> acrossSpace;  // two letters with one space between them
};
// The texts are Windows-1252; line ends count as spaces.
PairWeights WeighPairs(const std::vector<std::string>& texts);

struct GapReport {
  std::map<int, double> share;  // share of the adjacent pairs (weighted) at each gap
  double outside = 0;           // the share whose gap is not 1 or 2 columns
  int widestInWord = 0;         // the widest gap between two letters
  CodePair widestInWordPair{};
  int narrowestWordSpace = 0;  // the narrowest gap across a space between two letters
  CodePair narrowestWordSpacePair{};
  std::vector<std::pair<CodePair, double>> worst;  // the heaviest pairs outside 1-2, heaviest first
  std::vector<int> worstGap;
};
GapReport MeasureGaps(const std::vector<GlyphInk>& ink, const PairWeights& weights);

// The report as lines of text, `worst` of the heaviest pairs outside 1-2 listed.
std::string FormatGapReport(const GapReport& report, std::size_t worst = 12);
