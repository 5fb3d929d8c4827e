/*
 * Measures how evenly letters stand by joining two inputs: the ink extents that InkOfStrip reads
 * from the drawn glyphs, and the pair weights that WeighPairs counts in texts. MeasureGaps asks
 * VisibleGap for the distance of each weighted pair and gathers the totals, which FormatGapReport
 * turns into text. The functions share no state, but the ink list must hold the glyphs in code
 * order from kFirstGlyphCode, because it is looked up by code.
 */
#include "reader/font/letter_gaps.h"

#include <algorithm>
#include <cstdio>

// The three weights add up to 1, so a grey of level 18 gives 1 - 18/31 = 0.42 and is ink, while
// level 19 gives 0.39 and is not.
bool IsInk(int red, int green, int blue) {
  return 1 - (0.3 * red + 0.59 * green + 0.11 * blue) / 31 >= kInkDarkness;
}

bool GlyphInk::Empty() const {
  return std::all_of(left.begin(), left.end(), [](int x) { return x < 0; });
}

std::vector<GlyphInk> InkOfStrip(const std::vector<std::uint8_t>& strip, const std::uint16_t* paletteBgr555) {
  std::vector<GlyphInk> inks;
  // Runs on through the glyphs without a reset, so the widths alone decide where each begins: code
  // 32 takes columns 0 to 2 and code 33 starts at 3.
  std::size_t column = 0;
  for (std::uint8_t width : kGlyphWidths) {
    GlyphInk ink;
    ink.width = width;
    ink.left.fill(-1);
    ink.right.fill(-1);
    for (int x = 0; x < width; ++x, ++column) {
      for (int row = 0; row < kInkRows; ++row) {
        // A strip too short for the widths makes at() throw; the palette is a bare pointer, so it
        // must have an entry for every index in the strip.
        const std::uint16_t c = paletteBgr555[strip.at(column * kInkRows + row)];
        if (!IsInk(c & 31, (c >> 5) & 31, (c >> 10) & 31)) continue;
        // Columns are visited left to right, so the first ink in a row fixes its left end and the
        // last leaves its right end.
        if (ink.left[row] < 0) ink.left[row] = x;
        ink.right[row] = x;
      }
    }
    inks.push_back(ink);
  }
  return inks;
}

int VisibleGap(const GlyphInk& a, const GlyphInk& b) {
  if (a.Empty() || b.Empty()) return -1;
  // No real gap is negative, so -1 can mean none found yet; aRight and bLeft collect the outermost
  // ink over all rows for the fallback.
  int gap = -1, aRight = -1, bLeft = b.width;
  for (int row = 0; row < kInkRows; ++row) {
    aRight = std::max(aRight, a.right[row]);
    if (b.left[row] >= 0) bLeft = std::min(bLeft, b.left[row]);
    if (a.right[row] < 0) continue;
    for (int near = std::max(row - 1, 0); near <= std::min(row + 1, kInkRows - 1); ++near) {
      if (b.left[near] < 0) continue;
      // Blank columns after a's ink plus those before b's: width 4 with ink ending at column 1,
      // then ink starting at column 1, give 4 - 1 - 1 + 1 = 3.
      const int here = a.width - 1 - a.right[row] + b.left[near];
      if (gap < 0 || here < gap) gap = here;
    }
  }
  // The fallback serves inks that lie two or more rows apart, such as one only in row 0 and one
  // only in row 2.
  return gap >= 0 ? gap : a.width - 1 - aRight + bLeft;
}

bool IsLetter(unsigned char c) {
  // From 0xC0 up only the multiplication and division signs, 0xD7 and 0xF7, are not letters.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A ||
         c == 0x9C || c == 0x9E || c == 0x9F || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

namespace {

bool Prints(unsigned char c) { return c > 0x20 && c != 0x7F && c != 0xA0; }

void Normalise(std::map<CodePair, double>& counts, double total, std::map<CodePair, double>& into) {
  // A text without such pairs adds nothing, and the division by zero is avoided.
  if (total == 0) return;
  for (const auto& [pair, count] : counts) into[pair] += count / total;
}

}  // namespace

PairWeights WeighPairs(const std::vector<std::string>& texts) {
  PairWeights weights;
  for (const std::string& text : texts) {
    std::map<CodePair, double> adjacent, across;
    double adjacentTotal = 0, acrossTotal = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
      const auto a = static_cast<unsigned char>(text[i - 1]), b = static_cast<unsigned char>(text[i]);
      if (Prints(a) && Prints(b)) {
        ++adjacent[{a, b}];
        ++adjacentTotal;
      }
      // Exactly one separator must stand between the letters: with two in a row, each has the
      // other as a neighbour and no pair is counted.
      const bool space = b == ' ' || b == '\n' || b == '\r';
      if (space && i + 1 < text.size() && IsLetter(a) && IsLetter(static_cast<unsigned char>(text[i + 1]))) {
        ++across[{a, static_cast<unsigned char>(text[i + 1])}];
        ++acrossTotal;
      }
    }
    // With 5 texts, a pair seen 10 times among the 200 of one text adds 10 / (200 * 5) = 0.01.
    Normalise(adjacent, adjacentTotal * texts.size(), weights.adjacent);
    Normalise(across, acrossTotal * texts.size(), weights.acrossSpace);
  }
  return weights;
}

GapReport MeasureGaps(const std::vector<GlyphInk>& ink, const PairWeights& weights) {
  GapReport report;
  const auto inkOf = [&](unsigned char c) -> const GlyphInk& { return ink.at(c - kFirstGlyphCode); };
  std::vector<std::tuple<double, CodePair, int>> outside;
  for (const auto& [pair, weight] : weights.adjacent) {
    const int gap = VisibleGap(inkOf(pair.first), inkOf(pair.second));
    // A pair with a blank glyph has no gap, so its weight enters neither the shares nor the
    // outside total.
    if (gap < 0) continue;
    report.share[gap] += weight;
    if (gap < 1 || gap > 2) {
      report.outside += weight;
      outside.emplace_back(weight, pair, gap);
    }
    if (IsLetter(pair.first) && IsLetter(pair.second) && gap > report.widestInWord) {
      report.widestInWord = gap;
      report.widestInWordPair = pair;
    }
  }
  const int space = kGlyphWidths[' ' - kFirstGlyphCode];
  // Larger than any real gap, so the first pair replaces it; it stays in the report when no pair
  // crosses a space.
  report.narrowestWordSpace = 1 << 30;
  // The weight plays no part here: one rare pair is enough to set the narrowest word space.
  for (const auto& [pair, weight] : weights.acrossSpace) {
    const int gap = VisibleGap(inkOf(pair.first), inkOf(pair.second)) + space;
    if (gap < report.narrowestWordSpace) {
      report.narrowestWordSpace = gap;
      report.narrowestWordSpacePair = pair;
    }
  }
  std::sort(outside.begin(), outside.end(),
            [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
  for (const auto& [weight, pair, gap] : outside) {
    // worst and worstGap are filled in step, so entry i of both describes the same pair.
    report.worst.emplace_back(pair, weight);
    report.worstGap.push_back(gap);
  }
  return report;
}

std::string FormatGapReport(const GapReport& report, std::size_t worst) {
  std::string text;
  char line[160];
  // Codes above 127 are Windows-1252: shown by their number alone.
  const auto shown = [](unsigned char c) { return std::string(1, c < 0x80 ? static_cast<char>(c) : '?'); };
  std::snprintf(line, sizeof line, "Letter gaps, weighted by how often each pair occurs in the prose texts\n");
  text += line;
  for (const auto& [gap, share] : report.share) {
    std::snprintf(line, sizeof line, "  gap %2d px: %7.3f%%\n", gap, 100 * share);
    text += line;
  }
  std::snprintf(line, sizeof line, "  outside 1-2 px: %.3f%% of the pairs\n", 100 * report.outside);
  text += line;
  std::snprintf(
      line, sizeof line, "  widest gap inside a word: %d px (%s%s); narrowest word space: %d px (%s %s)\n",
      report.widestInWord, shown(report.widestInWordPair.first).c_str(),
      shown(report.widestInWordPair.second).c_str(), report.narrowestWordSpace,
      shown(report.narrowestWordSpacePair.first).c_str(), shown(report.narrowestWordSpacePair.second).c_str());
  text += line;
  for (std::size_t i = 0; i < report.worst.size() && i < worst; ++i) {
    const auto& [pair, weight] = report.worst[i];
    std::snprintf(line, sizeof line, "  %s%s (0x%02X 0x%02X) %d px, %.3f%%\n", shown(pair.first).c_str(),
                  shown(pair.second).c_str(), pair.first, pair.second, report.worstGap[i], 100 * weight);
    text += line;
  }
  return text;
}
