// Renders the reader font art once from a TrueType font with FreeType, in the
// 12-row cells and widths of the reader font, and writes it as the text grids
// that the build reads (glyph_art.inc, palette_art.inc). Run by hand; the
// build needs neither FreeType nor the font. See README.md beside this file.
//
// The edges are rendered for an RGB-striped screen (subpixel coverage per
// channel) and the shades found are reduced to the 75 free palette entries.
// Given prose texts, it places each glyph's ink in its width so that the
// gaps between letters are even (letter_gaps.h) and prints the gap report.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "reader/font/glyph_widths.h"
#include "reader/font/letter_gaps.h"

namespace {

constexpr int kRows = 12;
constexpr int kBaselineRow = 10;  // first row below the baseline
constexpr int kCapTopRow = 3;     // capitals occupy rows 3 to 9

// Channel levels (of 31) the palette may use.
constexpr std::array<int, 9> kLevels = {0, 9, 14, 17, 19, 23, 24, 27, 31};

// Windows-1252 codes 0x80 to 0x9F as Unicode; 0 marks the five unassigned.
// clang-format off
constexpr std::array<std::uint32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
// clang-format on

// The character of a Windows-1252 code, 0 for the five unassigned.
std::uint32_t Unicode(int code) { return code >= 0x80 && code <= 0x9F ? kCp1252High[code - 0x80] : code; }

std::string Utf8(std::uint32_t cp) {
  if (cp < 0x80) return std::string(1, static_cast<char>(cp));
  if (cp < 0x800) return {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
  return {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
          static_cast<char>(0x80 | (cp & 0x3F))};
}

struct Rgb {
  int r = 31, g = 31, b = 31;
  bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

using Cell = std::vector<std::array<double, 3>>;  // ink coverage per channel, row-major

struct Glyph {
  int width = 0;
  Cell ink;  // kRows x width
};

int NearestLevel(double level) {
  int best = kLevels[0];
  for (int l : kLevels) {
    if (std::abs(l - level) < std::abs(best - level)) best = l;
  }
  return best;
}

std::uint16_t Bgr555(const Rgb& c) { return static_cast<std::uint16_t>(c.r | (c.g << 5) | (c.b << 10)); }

double Distance(const Rgb& a, const Rgb& b) {
  const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

double Luminance(const Rgb& c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }

// Closing punctuation sits against the letter before it.
bool HugsLeft(std::uint32_t codepoint) {
  return std::u32string(U".,:;!?)]}'\"\u2019\u201D\u00BB\u203A\u2026").find(static_cast<char32_t>(codepoint)) !=
         std::u32string::npos;
}

// Symbols drawn in thin lines around a large body (the circled C and R):
// darkened like the letters, their rings came out heavier than the text.
bool KeepsItsWeight(std::uint32_t codepoint) { return codepoint == 0xA9 || codepoint == 0xAE; }

struct Renderer {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // Em size in pixels: the hinter then gives 7-row capitals and digits and a
  // 5-row x-height.
  double pixelHeight = 9.5;

  // Renders `codepoint` into a cell of `width` columns. The ink, filter
  // fringes included, goes in the first width - 1 columns (the last one is
  // the letter spacing) and is squeezed horizontally when it does not fit.
  // Only whole-pixel shifts, so the hinted stems stay on pixel edges.
  Glyph Render(std::uint32_t codepoint, int width) {
    constexpr int kMargin = 4;
    const int canvasWidth = width + 2 * kMargin + 8;
    double squeeze = 1.0;
    for (int attempt = 0;; ++attempt, squeeze *= 0.95) {
      FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(pixelHeight * squeeze * 64),
                       static_cast<FT_F26Dot6>(pixelHeight * 64), 72, 72);
      if (FT_Load_Char(face, codepoint, FT_LOAD_DEFAULT | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_NORMAL)) {
        std::fprintf(stderr, "no glyph for U+%04X\n", codepoint);
        return {width, Cell(kRows * width)};
      }
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LCD);
      const FT_Bitmap& bm = face->glyph->bitmap;
      const int left = face->glyph->bitmap_left, top = face->glyph->bitmap_top;
      Cell canvas(kRows * canvasWidth);
      int inkLeft = canvasWidth, inkRight = -1;
      for (unsigned y = 0; y < bm.rows; ++y) {
        for (unsigned x = 0; x < bm.width / 3; ++x) {
          const int row = kBaselineRow - top + static_cast<int>(y);
          const int column = kMargin + left + static_cast<int>(x);
          const unsigned char* p = bm.buffer + y * bm.pitch + 3 * x;
          if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
          if (row < 0 || row >= kRows || column < 0 || column >= canvasWidth) {
            std::fprintf(stderr, "U+%04X: ink clipped at row %d\n", codepoint, row);
            continue;
          }
          for (int c = 0; c < 3; ++c) canvas[row * canvasWidth + column][c] = p[c] / 255.0;
          // Faint fringes may spill into the spacing column.
          if (std::max({p[0], p[1], p[2]}) > 64) {
            inkLeft = std::min(inkLeft, column);
            inkRight = std::max(inkRight, column);
          }
        }
      }
      const int inkWidth = inkRight - inkLeft + 1;
      const int room = std::max(width - 1, 1);
      if (inkWidth > room && attempt < 14) continue;
      // Split the difference between the font's advance and the cell's width
      // evenly on both sides, which keeps the font's own side bearings; keep
      // the ink inside the cell.
      const int advance = static_cast<int>(face->glyph->advance.x / 64);
      int shift = static_cast<int>(std::floor((width - advance) / 2.0 + 0.5));
      if (inkRight + shift > kMargin + room - 1) shift = kMargin + room - 1 - inkRight;
      if (inkLeft + shift < kMargin || HugsLeft(codepoint)) shift = kMargin - inkLeft;
      shift -= kMargin;
      Glyph glyph{width, Cell(kRows * width)};
      double darkest = 0;
      for (int row = 0; row < kRows; ++row) {
        for (int x = 0; x < canvasWidth; ++x) {
          const auto& ink = canvas[row * canvasWidth + x];
          if (ink[0] == 0 && ink[1] == 0 && ink[2] == 0) continue;
          const int column = x + shift;
          if (column < 0 || column >= width) {
            if (std::max({ink[0], ink[1], ink[2]}) > 0.25)
              std::fprintf(stderr, "U+%04X: ink clipped at column %d\n", codepoint, column);
            continue;
          }
          glyph.ink[row * width + column] = ink;
          darkest = std::max({darkest, ink[0], ink[1], ink[2]});
        }
      }
      // Thin strokes (a squeezed t or f, a full stop) come out pale: every
      // glyph is darkened until its darkest pixel is full ink, so that all
      // stems carry the same weight.
      if (darkest > 0 && !KeepsItsWeight(codepoint))
        for (auto& ink : glyph.ink)
          for (double& c : ink) c = std::min(1.0, c / darkest);
      return glyph;
    }
  }
};

bool RowHasInk(const Glyph& g, int row) {
  for (int x = 0; x < g.width; ++x)
    for (double c : g.ink[row * g.width + x])
      if (c > 0) return true;
  return false;
}

int TopInkRow(const Glyph& g) {
  for (int r = 0; r < kRows; ++r)
    if (RowHasInk(g, r)) return r;
  return kRows;
}

// Moves rows 1 to `last` up by one row. Row `last` then stays as it was
// (so it is doubled: a stem grows) or, with `clear`, becomes blank.
void LiftRows(Glyph& g, int last, bool clear) {
  for (int r = 0; r < last; ++r)
    for (int x = 0; x < g.width; ++x) g.ink[r * g.width + x] = g.ink[(r + 1) * g.width + x];
  if (clear)
    for (int x = 0; x < g.width; ++x) g.ink[last * g.width + x] = {};
}

// Letters whose marks above are lifted clear of the letter: code and the
// letter beneath the mark.
// clang-format off
const std::map<int, std::uint32_t> kMarkedLetters = {
    {0x8A, 'S'}, {0x8E, 'Z'}, {0x9A, 's'}, {0x9E, 'z'}, {0x9F, 'Y'},
    {0xC0, 'A'}, {0xC1, 'A'}, {0xC2, 'A'}, {0xC3, 'A'}, {0xC4, 'A'}, {0xC5, 'A'},
    {0xC8, 'E'}, {0xC9, 'E'}, {0xCA, 'E'}, {0xCB, 'E'}, {0xCC, 'I'}, {0xCD, 'I'}, {0xCE, 'I'}, {0xCF, 'I'},
    {0xD1, 'N'}, {0xD2, 'O'}, {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'}, {0xD6, 'O'},
    {0xD9, 'U'}, {0xDA, 'U'}, {0xDB, 'U'}, {0xDC, 'U'}, {0xDD, 'Y'},
    {0xE0, 'a'}, {0xE1, 'a'}, {0xE2, 'a'}, {0xE3, 'a'}, {0xE4, 'a'}, {0xE5, 'a'},
    {0xE8, 'e'}, {0xE9, 'e'}, {0xEA, 'e'}, {0xEB, 'e'},
    {0xF1, 'n'}, {0xF2, 'o'}, {0xF3, 'o'}, {0xF4, 'o'}, {0xF5, 'o'}, {0xF6, 'o'},
    {0xF9, 'u'}, {0xFA, 'u'}, {0xFB, 'u'}, {0xFC, 'u'}, {0xFD, 'y'}, {0xFF, 'y'}};
// clang-format on

// The faint pixel of the drawings below: level 19 of 31 in all three
// channels, just lighter than the eye's threshold for ink: it shows the
// end of f's hook and the round of a quote's head without closing the gap
// to the next letter.
constexpr double kFaintInk = 0.2384;  // 31 * (1 - kFaintInk)^kContrast = 19
const Rgb kFaintGrey{19, 19, 19};

// Drawn by hand, on a blank cell or on a rendered letter: at two pixels
// wide, ì í î ï have no room for a rendered mark, so they get a dotless
// stem and a mark across both columns; t and f squeezed into three come
// out pale, r with its arm over two columns sits far from a following
// round letter or full stop, and the quotes come out as shapeless dots.
// '#' is full ink, '%' and '+' lighter, '-' a faint edge that the eye does
// not count as ink (letter_gaps.h); the rows start at the row given.
struct Drawn {
  int code;
  std::uint32_t base;  // the letter drawn on, or 0 for a blank cell
  int firstRow;
  std::vector<std::string> rows;
};
const std::vector<Drawn> kDrawn = {
    {0xEC, 0x131, 2, {"#.", ".#"}},
    {0xED, 0x131, 2, {".#", "#."}},
    {0xEE, 0x131, 2, {"##", ".."}},
    {0xEF, 0x131, 2, {"..", "++"}},
    {'t', 0, 3, {"#..", "#..", "##.", "#..", "#..", "#..", "+#."}},
    {'f', 0, 2, {".#-", ".#.", ".#.", "%#.", ".#.", ".#.", ".#.", ".#."}},
    {'r', 0, 5, {"##..", "#...", "#...", "#...", "#..."}},
    // The curly quotes are commas: a round head with a thin tail, the
    // tail below for the closing and low quotes, above for the opening
    // ones (a turned comma); the faint pixel beside the head rounds it
    // without closing the gap to the next letter. The straight quotes
    // stay two rows high and even.
    {0x91, 0, 3, {"+.", "#-", "#-"}},        // left single quote
    {0x92, 0, 3, {"#-", "#-", "+."}},        // right single quote
    {0x93, 0, 3, {"+.+.", "#-#-", "#-#-"}},  // left double quote
    {0x94, 0, 3, {"#-#-", "#-#-", "+.+."}},  // right double quote
    {0x82, 0, 9, {"#-", "#-", "+."}},        // low single quote
    {0x84, 0, 9, {"#-#-", "#-#-", "+.+."}},  // low double quote
    {'\'', 0, 3, {"#.", "#."}},
    {'"', 0, 3, {"#.#.", "#.#."}},
};

// A rectangle outline in full ink: the mark for codes without a character.
Glyph Box(int width, int left, int right, int top, int bottom) {
  Glyph g{width, Cell(kRows * width)};
  for (int r = top; r <= bottom; ++r)
    for (int x = left; x <= right; ++x)
      if (r == top || r == bottom || x == left || x == right) g.ink[r * width + x] = {1, 1, 1};
  return g;
}

// The colour of a pixel from its ink coverage per channel. The light left
// is raised to a power above 1, which darkens the thin stems of so small a
// size towards full ink while the faint fringes stay light.
constexpr double kContrast = 1.8;
Rgb Shade(const std::array<double, 3>& ink) {
  auto level = [](double coverage) { return NearestLevel(31 * std::pow(1 - coverage, kContrast)); };
  return {level(ink[0]), level(ink[1]), level(ink[2])};
}

// Every glyph rendered, or drawn as a box or left blank.
std::vector<Glyph> RenderGlyphs(Renderer& renderer) {
  std::vector<Glyph> glyphs;
  for (int i = 0; i < kGlyphCount; ++i) {
    const int code = kFirstGlyphCode + i;
    const int width = kGlyphWidths[i];
    const std::uint32_t cp = Unicode(code);
    if (code == 0x20 || code == 0xA0) {
      glyphs.push_back({width, Cell(kRows * width)});
    } else if (code == 0x7F) {
      glyphs.push_back(Box(width, 0, width - 2, 5, 9));
    } else if (cp == 0) {
      glyphs.push_back(Box(width, 1, width - 2, kCapTopRow, 9));
    } else if (std::any_of(kDrawn.begin(), kDrawn.end(), [&](const Drawn& d) { return d.code == code; })) {
      glyphs.push_back({width, Cell(kRows * width)});  // drawn later
    } else {
      glyphs.push_back(renderer.Render(cp, width));
    }
  }

  return glyphs;
}

// Touch-ups: marks lifted clear of their letters, glyphs too narrow to
// render well drawn by hand, ascenders lengthened.
void AdjustGlyphs(Renderer& renderer, std::vector<Glyph>& glyphs) {
  // Marks that touch their letter move up a row (capitals: rows 0 and 1,
  // clear of the letter's top row 3); ascenders grow a row above the capitals.
  for (const auto& [code, base] : kMarkedLetters) {
    Glyph& g = glyphs[code - kFirstGlyphCode];
    const int letterTop = TopInkRow(renderer.Render(base, g.width));
    if (!RowHasInk(g, letterTop - 1)) continue;
    if (RowHasInk(g, 0)) {
      std::fprintf(stderr, "code 0x%02X: mark reaches row 0, left touching its letter\n", code);
      continue;
    }
    LiftRows(g, letterTop - 1, true);
  }
  for (const Drawn& d : kDrawn) {
    Glyph& g = glyphs[d.code - kFirstGlyphCode];
    g = d.base ? renderer.Render(d.base, g.width) : Glyph{g.width, Cell(kRows * g.width)};
    for (std::size_t r = 0; r < d.rows.size(); ++r)
      for (int x = 0; x < g.width; ++x) {
        const char p = d.rows[r][x];
        const double ink = p == '#' ? 1.0 : p == '%' ? 0.8 : p == '+' ? 0.6 : p == '-' ? kFaintInk : 0.0;
        g.ink[(d.firstRow + r) * g.width + x] = {ink, ink, ink};
      }
  }
  // T's stem sits half a pixel left of the middle of its bar; moved to
  // half a pixel right of it, it leaves a gap of 2 rather than 3 below the
  // bar's right arm, where the next letter begins.
  {
    Glyph& g = glyphs['T' - kFirstGlyphCode];
    for (int r = kCapTopRow + 1; r < kBaselineRow; ++r)
      for (int x = g.width - 1; x >= 0; --x)
        g.ink[r * g.width + x] = x > 0 ? g.ink[r * g.width + x - 1] : std::array<double, 3>{};
  }
  for (unsigned char c : std::string("bdfhkl\xDF\xFE")) {
    Glyph& g = glyphs[c - kFirstGlyphCode];
    const int top = TopInkRow(g);
    if (top == kCapTopRow) LiftRows(g, top + 1, false);
  }
}

// ---------------------------------------------------------------------------
// Placement: where each glyph's ink sits in its width. The widths are
// fixed, so the blank columns of a cell can only move from one side of the
// ink to the other; each glyph gets the shift that makes the visible gaps
// of the letter pairs of real prose most even (letter_gaps.h): as many of
// them as possible 1 or 2 columns, no gap inside a word as wide as a word
// space, and otherwise close to 1.5.

// The first and last column of `g` that a reader sees as ink: a shift may
// push the faint fringes beyond them out of the cell.
Rgb Shade(const std::array<double, 3>& ink);
std::pair<int, int> VisibleInkColumns(const Glyph& g) {
  int first = g.width, last = -1;
  for (int x = 0; x < g.width; ++x)
    for (int r = 0; r < kRows; ++r) {
      const Rgb c = Shade(g.ink[r * g.width + x]);
      if (IsInk(c.r, c.g, c.b)) first = std::min(first, x), last = std::max(last, x);
    }
  return {first, last};
}

Glyph Shifted(const Glyph& g, int shift) {
  Glyph out{g.width, Cell(kRows * g.width)};
  for (int r = 0; r < kRows; ++r)
    for (int x = 0; x < g.width; ++x)
      if (x + shift >= 0 && x + shift < g.width) out.ink[r * g.width + x + shift] = g.ink[r * g.width + x];
  return out;
}

GlyphInk InkOf(const Glyph& g) {
  GlyphInk ink;
  ink.width = g.width;
  ink.left.fill(-1);
  ink.right.fill(-1);
  for (int r = 0; r < kRows; ++r)
    for (int x = 0; x < g.width; ++x) {
      const Rgb c = Shade(g.ink[r * g.width + x]);
      if (!IsInk(c.r, c.g, c.b)) continue;
      if (ink.left[r] < 0) ink.left[r] = x;
      ink.right[r] = x;
    }
  return ink;
}

// What one pair's gap costs: nothing for 1 or 2 columns, a unit and more
// for each column beyond. A word space is the space's 3 columns and the
// gap of its two letters: so that no gap inside a word is as wide as the
// narrowest word space, no gap inside a word may reach 4 columns and no
// pair of letters across a space may touch (gap 0); either costs far more.
double GapCost(int gap, double weight, bool inWord, bool acrossSpace) {
  if (gap < 0) return 0;
  if (acrossSpace) return gap == 0 ? 1.0 : 0;
  double cost = weight * 0.01 * (gap - 1.5) * (gap - 1.5);
  if (gap < 1) cost += weight * (1 + (1 - gap));
  if (gap > 2) cost += weight * (1 + (gap - 2));
  if (inWord && gap >= 4) cost += 1.0;
  return cost;
}

void PlaceGlyphs(std::vector<Glyph>& glyphs, const PairWeights& weights) {
  const int n = kGlyphCount;
  std::vector<Glyph> unshifted = glyphs;
  std::vector<int> lo(n, 0), hi(n, 0), shift(n, 0);
  std::vector<GlyphInk> inks(n);
  std::vector<std::map<int, GlyphInk>> inkAt(n);
  for (int i = 0; i < n; ++i) {
    const int code = kFirstGlyphCode + i;
    const auto [first, last] = VisibleInkColumns(glyphs[i]);
    const bool movable = last >= 0 && Unicode(code) != 0 && code != 0x7F;
    lo[i] = movable ? -first : 0;
    hi[i] = movable ? glyphs[i].width - 1 - last : 0;
    for (int s = lo[i]; s <= hi[i]; ++s) inkAt[i][s] = InkOf(Shifted(unshifted[i], s));
    inks[i] = inkAt[i][0];
  }
  // The pairs each glyph takes part in.
  struct Use {
    int other;
    bool first;  // this glyph is the pair's first
    double weight;
    bool inWord, acrossSpace;
  };
  std::vector<std::vector<Use>> uses(n);
  auto add = [&](const CodePair& p, double w, bool across) {
    const int a = p.first - kFirstGlyphCode, b = p.second - kFirstGlyphCode;
    const bool inWord = !across && IsLetter(p.first) && IsLetter(p.second);
    uses[a].push_back({b, true, w, inWord, across});
    if (b != a) uses[b].push_back({a, false, w, inWord, across});
  };
  for (const auto& [p, w] : weights.adjacent) add(p, w, false);
  for (const auto& [p, w] : weights.acrossSpace) add(p, w, true);
  auto cost = [&](int i, const GlyphInk& mine) {
    double c = 0;
    for (const Use& u : uses[i]) {
      const GlyphInk& other = u.other == i ? mine : inks[u.other];
      const int gap = u.first ? VisibleGap(mine, other) : VisibleGap(other, mine);
      c += GapCost(gap, u.weight, u.inWord, u.acrossSpace);
    }
    return c;
  };
  auto setShift = [&](int i, int s) {
    shift[i] = s;
    inks[i] = inkAt[i][s];
  };
  // Each glyph in turn takes its best shift with the others as they are,
  // until none changes.
  auto descend = [&] {
    for (bool changed = true; changed;) {
      changed = false;
      for (int i = 0; i < n; ++i) {
        int best = shift[i];
        double bestCost = cost(i, inkAt[i][best]);
        for (int s = lo[i]; s <= hi[i]; ++s) {
          const double c = cost(i, inkAt[i][s]);
          if (c < bestCost - 1e-12) bestCost = c, best = s;
        }
        if (best != shift[i]) setShift(i, best), changed = true;
      }
    }
  };
  auto total = [&] {
    double c = 0;
    for (int i = 0; i < n; ++i) c += cost(i, inks[i]);
    return c;
  };
  // Annealing: random moves of one glyph, a worse one taken with a chance
  // that shrinks as the temperature falls, then a last descent. A fixed
  // seed keeps the art the same run after run.
  descend();
  double current = total(), best = current;
  std::vector<int> bestShift = shift;
  unsigned seed = 1;
  auto random = [&]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  constexpr int kMoves = 6000000;
  for (int move = 0; move < kMoves; ++move) {
    const double temperature = 2.0 * std::pow(1e-6, static_cast<double>(move) / kMoves);
    const int i = static_cast<int>(random() % n);
    if (hi[i] == lo[i]) continue;
    const int s = lo[i] + static_cast<int>(random() % (hi[i] - lo[i] + 1));
    if (s == shift[i]) continue;
    const double delta = cost(i, inkAt[i][s]) - cost(i, inks[i]);
    if (delta <= 0 || random() < std::exp(-delta / temperature) * 0x1000000) {
      setShift(i, s);
      current += delta;
      if (current < best - 1e-12) best = current, bestShift = shift;
    }
  }
  for (int i = 0; i < n; ++i) setShift(i, bestShift[i]);
  descend();
  bestShift = shift;
  for (int i = 0; i < n; ++i) glyphs[i] = Shifted(unshifted[i], shift[i]);
}

// ---- The repertoire beyond Windows-1252 ------------------------------------
// Glyphs for the letters of the other European scripts, which a book's own
// character set places at the codes its text leaves free. Same cells, same
// palette; each is as wide as the rendering needs.

// The ranges rendered (first, last), skipping code points without a character.
const std::vector<std::pair<std::uint32_t, std::uint32_t>> kRepertoireRanges = {
    {0x0100, 0x017F},                                      // Latin Extended-A
    {0x018F, 0x018F}, {0x01A0, 0x01A1}, {0x01AF, 0x01B0},  // Ə, Vietnamese horns
    {0x01CD, 0x01DC},                                      // Pinyin: ǎ ǐ ǒ ǔ ǖ ǘ ǚ ǜ
    {0x0218, 0x021B},                                      // Romanian: Ș ș Ț ț
    {0x0259, 0x0259},                                      // ə
    {0x0386, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x03CE},  // Greek
    {0x0400, 0x045F},                                                                          // Cyrillic
    {0x0490, 0x0493}, {0x049A, 0x049B}, {0x04A2, 0x04A3}, {0x04AE, 0x04B1}, {0x04BA, 0x04BB},
    {0x04D8, 0x04D9}, {0x04E8, 0x04E9},  // Ukrainian Ґ, Kazakh
    {0x1EA0, 0x1EF9},                    // Vietnamese
    {0x2116, 0x2116},                    // №
};

struct CharacterData {
  std::uint32_t base = 0;  // the first part of its canonical decomposition
  bool lowercase = false;
};

// Decompositions and case from the Unicode Character Database.
std::map<std::uint32_t, CharacterData> ReadCharacterData(const std::string& path) {
  std::map<std::uint32_t, CharacterData> data;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t semi; (semi = line.find(';', start)) != std::string::npos; start = semi + 1)
      fields.push_back(line.substr(start, semi - start));
    if (fields.size() < 6) continue;
    CharacterData c;
    c.lowercase = fields[2] == "Ll";
    if (!fields[5].empty() && fields[5][0] != '<') c.base = std::stoul(fields[5], nullptr, 16);
    data[std::stoul(fields[0], nullptr, 16)] = c;
  }
  return data;
}

// The letter beneath all marks: the decomposition followed to its end.
std::uint32_t BaseLetter(const std::map<std::uint32_t, CharacterData>& data, std::uint32_t cp) {
  for (auto it = data.find(cp); it != data.end() && it->second.base != 0; it = data.find(cp)) cp = it->second.base;
  return cp;
}

// The width of a Windows-1252 character's glyph, 0 for a character outside it.
int Cp1252Width(std::uint32_t cp) {
  for (int i = 0; i < kGlyphCount; ++i)
    if (Unicode(kFirstGlyphCode + i) == cp) return kGlyphWidths[i];
  return 0;
}

// Columns of clear ink (not the faint fringes) of `cp` rendered unsqueezed.
int InkColumns(Renderer& renderer, std::uint32_t cp) {
  const Glyph wide = renderer.Render(cp, 15);
  int left = wide.width, right = -1;
  for (int x = 0; x < wide.width; ++x)
    for (int r = 0; r < kRows; ++r)
      if (std::max({wide.ink[r * wide.width + x][0], wide.ink[r * wide.width + x][1],
                    wide.ink[r * wide.width + x][2]}) > 0.25)
        left = std::min(left, x), right = std::max(right, x);
  return right < left ? 0 : right - left + 1;
}

struct RepertoireGlyph {
  std::uint32_t codePoint;
  Glyph glyph;
};

// A letter with marks is as wide as its base letter, or wider when its ink
// needs it (ł, ơ); any other character as wide as its clear ink, which
// Render then squeezes by about a column to leave the spacing, as most
// Windows-1252 letters are; between 2 and 14.
std::vector<RepertoireGlyph> RenderRepertoire(Renderer& renderer,
                                              const std::map<std::uint32_t, CharacterData>& data) {
  std::vector<RepertoireGlyph> glyphs;
  for (const auto& [first, last] : kRepertoireRanges) {
    for (std::uint32_t cp = first; cp <= last; ++cp) {
      if (!data.count(cp) || Cp1252Width(cp) != 0 || FT_Get_Char_Index(renderer.face, cp) == 0) continue;
      const std::uint32_t base = BaseLetter(data, cp);
      const int ink = InkColumns(renderer, cp);
      int width = std::max({2, ink, base != cp ? Cp1252Width(base) : 0});
      width = std::min(width, 14);
      Glyph g = renderer.Render(cp, width);
      // Marks above lift clear of their letter, as in the Windows-1252 art.
      if (base != cp) {
        const int letterTop = TopInkRow(renderer.Render(base, width));
        if (letterTop > 0 && letterTop < kRows && RowHasInk(g, letterTop - 1) && !RowHasInk(g, 0))
          LiftRows(g, letterTop - 1, true);
      }
      // Ascenders reach above the capitals.
      if (data.at(cp).lowercase && TopInkRow(g) == kCapTopRow) LiftRows(g, kCapTopRow + 1, false);
      glyphs.push_back({cp, g});
    }
  }
  return glyphs;
}

struct Palette {
  std::array<Rgb, 80> colours;
  std::array<char, 80> symbols;  // the character for each index in the art
  std::vector<int> inUse;        // the indices that pixels may take
};

// The shades the glyphs need, reduced to the free palette entries by a few
// rounds of k-means that keep every centre on the permitted channel levels.
Palette ChoosePalette(const std::vector<Glyph>& glyphs) {
  const Rgb white{31, 31, 31}, black{0, 0, 0}, grey14{14, 14, 14}, grey9{9, 9, 9};
  std::map<Rgb, int> counts;
  for (const Glyph& g : glyphs)
    for (const auto& ink : g.ink) ++counts[Shade(ink)];
  std::vector<std::pair<int, Rgb>> byCount;
  for (const auto& [colour, count] : counts) {
    if (!(colour == white || colour == black || colour == grey14 || colour == grey9))
      byCount.push_back({count, colour});
  }
  std::sort(byCount.begin(), byCount.end(), [](auto& a, auto& b) { return a.first > b.first; });
  // Of the 75 free entries, 24 carry the edges: more tints look no
  // different at this size and cost some 900 bytes of compressed font.
  constexpr int kFree = 75;
  constexpr int tints = 24;
  std::vector<Rgb> centres;
  for (int i = 0; i < tints && i < static_cast<int>(byCount.size()); ++i) centres.push_back(byCount[i].second);
  std::vector<Rgb> fixed = {white, black, grey14, grey9};
  for (int round = 0; round < 8; ++round) {
    std::vector<std::array<double, 4>> sums(centres.size());
    for (const auto& [count, colour] : byCount) {
      std::size_t best = 0;
      double bestD = 1e18;
      for (std::size_t k = 0; k < centres.size(); ++k) {
        if (Distance(colour, centres[k]) < bestD) bestD = Distance(colour, centres[k]), best = k;
      }
      bool fixedCloser = false;
      for (const Rgb& f : fixed) fixedCloser |= Distance(colour, f) < bestD;
      if (fixedCloser) continue;
      sums[best][0] += count * colour.r, sums[best][1] += count * colour.g, sums[best][2] += count * colour.b;
      sums[best][3] += count;
    }
    for (std::size_t k = 0; k < centres.size(); ++k) {
      if (sums[k][3] == 0) continue;
      centres[k] = {NearestLevel(sums[k][0] / sums[k][3]), NearestLevel(sums[k][1] / sums[k][3]),
                    NearestLevel(sums[k][2] / sums[k][3])};
    }
    std::sort(centres.begin(), centres.end());
    centres.erase(std::unique(centres.begin(), centres.end()), centres.end());
    for (const Rgb& f : fixed) centres.erase(std::remove(centres.begin(), centres.end(), f), centres.end());
  }
  // Fill up with the most frequent shades not yet taken, then order light to dark.
  for (const auto& [count, colour] : byCount) {
    if (static_cast<int>(centres.size()) >= tints) break;
    if (std::find(centres.begin(), centres.end(), colour) == centres.end()) centres.push_back(colour);
  }
  // The faint edge pixels drawn by hand keep their own light grey, which
  // the eye does not count as ink.
  if (counts.count(kFaintGrey) && std::find(centres.begin(), centres.end(), kFaintGrey) == centres.end())
    centres.push_back(kFaintGrey);
  const int used = static_cast<int>(centres.size());
  // The entries left over get distinct colours that no pixel uses.
  for (int r : kLevels)
    for (int g : kLevels)
      for (int b : kLevels) {
        const Rgb pad{r, g, b};
        if (static_cast<int>(centres.size()) < kFree &&
            std::find(centres.begin(), centres.end(), pad) == centres.end() &&
            std::find(fixed.begin(), fixed.end(), pad) == fixed.end())
          centres.push_back(pad);
      }
  std::sort(centres.begin(), centres.begin() + used,
            [](const Rgb& a, const Rgb& b) { return Luminance(a) > Luminance(b); });

  std::array<Rgb, 80> palette;
  palette[0] = white, palette[47] = black, palette[24] = grey14, palette[74] = grey9, palette[79] = black;
  std::vector<int> freeIndices;
  for (int i = 1; i < 79; ++i)
    if (i != 24 && i != 47 && i != 74) freeIndices.push_back(i);
  for (int k = 0; k < kFree; ++k) palette[freeIndices[k]] = centres[k];

  // Symbols: '.' background, '#' ink, '+' and '%' the greys, '@' the unused
  // black; the tints get letters and digits from light to dark.
  const std::string tintSymbols = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789=-*~:;,!&$^<>/|";
  std::array<char, 80> symbols;
  symbols[0] = '.', symbols[47] = '#', symbols[24] = '+', symbols[74] = '%', symbols[79] = '@';
  for (int k = 0; k < kFree; ++k) symbols[freeIndices[k]] = tintSymbols[k];

  Palette result{palette, symbols, {0, 24, 47, 74}};
  result.inUse.insert(result.inUse.end(), freeIndices.begin(), freeIndices.begin() + used);
  std::fprintf(stderr, "%zu shades found, %d of %d palette entries used\n", counts.size(), used, kFree);
  return result;
}

int NearestIndex(const Palette& palette, const Rgb& c) {
  int best = 0;
  for (int i : palette.inUse)
    if (Distance(c, palette.colours[i]) < Distance(c, palette.colours[best])) best = i;
  return best;
}

void WriteArt(const std::vector<Glyph>& glyphs, const Palette& palette, const std::string& outDir) {
  std::ofstream pal(outDir + "/palette_art.inc");
  pal << "// Generated by make_font_art (reader/font/generator); may be edited by hand.\n"
         "// {symbol in glyph_art.inc, BGR555 colour}, // index: red green blue (levels of 31)\n";
  for (int i = 0; i < 80; ++i) {
    char line[96];
    const Rgb& c = palette.colours[i];
    std::snprintf(line, sizeof line, "{'%c', 0x%04X},  // %2d: %2d %2d %2d\n", palette.symbols[i], Bgr555(c), i,
                  c.r, c.g, c.b);
    pal << line;
  }

  std::ofstream art(outDir + "/glyph_art.inc");
  art << "// Generated by make_font_art (reader/font/generator) from DejaVu Sans Condensed;\n"
         "// may be edited by hand. One symbol per pixel, see palette_art.inc. Rows 0 to 11;\n"
         "// capitals on rows 3 to 9, x-height rows 5 to 9, descenders rows 10 and 11.\n";
  for (int i = 0; i < kGlyphCount; ++i) {
    const int code = kFirstGlyphCode + i;
    // The character in quotes, so that a backslash cannot end the comment line.
    const std::uint32_t cp = Unicode(code);
    const std::string shown = cp > 0x20 && cp != 0x7F && cp != 0xA0 ? " '" + Utf8(cp) + "'" : "";
    art << "// 0x" << std::hex << std::uppercase << code << std::dec << shown << ", width " << glyphs[i].width
        << '\n';
    for (int r = 0; r < kRows; ++r) {
      art << '"';
      for (int x = 0; x < glyphs[i].width; ++x)
        art << palette.symbols[NearestIndex(palette, Shade(glyphs[i].ink[r * glyphs[i].width + x]))];
      art << "\",\n";
    }
  }
}

void WriteRepertoireArt(const std::vector<RepertoireGlyph>& glyphs, const Palette& palette,
                        const std::string& outDir) {
  std::ofstream art(outDir + "/repertoire_art.inc");
  art << "// Generated by make_font_art (reader/font/generator) from DejaVu Sans Condensed;\n"
         "// may be edited by hand. The glyphs beyond Windows-1252, by code point, in the\n"
         "// cells and symbols of glyph_art.inc; each row as long as the glyph's width.\n";
  for (const RepertoireGlyph& r : glyphs) {
    char head[64];
    std::snprintf(head, sizeof head, "// U+%04X '", r.codePoint);
    art << head << Utf8(r.codePoint) << "', width " << r.glyph.width << '\n';
    std::snprintf(head, sizeof head, "{0x%04X, {", r.codePoint);
    art << head;
    for (int row = 0; row < kRows; ++row) {
      art << (row ? ", " : "") << '"';
      for (int x = 0; x < r.glyph.width; ++x)
        art << palette.symbols[NearestIndex(palette, Shade(r.glyph.ink[row * r.glyph.width + x]))];
      art << '"';
    }
    art << "}},\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string fontPath = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
  const std::string outDir = argc > 2 ? argv[2] : ".";

  Renderer renderer;
  if (FT_Init_FreeType(&renderer.library) || FT_New_Face(renderer.library, fontPath.c_str(), 0, &renderer.face)) {
    std::fprintf(stderr, "cannot open %s\n", fontPath.c_str());
    return 1;
  }
  FT_Library_SetLcdFilter(renderer.library, FT_LCD_FILTER_DEFAULT);

  // Then the Unicode Character Database, and the prose texts in which the
  // letter pairs are weighed (without them each glyph keeps its place).
  const std::string ucdPath = argc > 3 ? argv[3] : "/usr/share/unicode/UnicodeData.txt";
  std::vector<std::string> texts;
  for (int i = 4; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const PairWeights weights = WeighPairs(texts);

  std::vector<Glyph> glyphs = RenderGlyphs(renderer);
  AdjustGlyphs(renderer, glyphs);
  if (!texts.empty()) PlaceGlyphs(glyphs, weights);
  // The palette comes from the Windows-1252 glyphs alone, so that they stay
  // as they are; the other glyphs take its nearest shades.
  const Palette palette = ChoosePalette(glyphs);
  WriteArt(glyphs, palette, outDir);
  if (!texts.empty()) {
    // Measured as the font's test measures it: on the strip of palette
    // indices written.
    std::vector<std::uint8_t> strip;
    std::array<std::uint16_t, 80> colours;
    for (int i = 0; i < 80; ++i) colours[i] = Bgr555(palette.colours[i]);
    for (const Glyph& g : glyphs)
      for (int x = 0; x < g.width; ++x)
        for (int r = 0; r < kRows; ++r)
          strip.push_back(static_cast<std::uint8_t>(NearestIndex(palette, Shade(g.ink[r * g.width + x]))));
    std::fprintf(stderr, "%s", FormatGapReport(MeasureGaps(InkOfStrip(strip, colours.data()), weights)).c_str());
  }
  const auto data = ReadCharacterData(ucdPath);
  if (data.empty()) {
    std::fprintf(stderr, "cannot read %s\n", ucdPath.c_str());
    return 1;
  }
  WriteRepertoireArt(RenderRepertoire(renderer, data), palette, outDir);
  return 0;
}
