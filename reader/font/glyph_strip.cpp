#include "reader/font/glyph_strip.h"

#include <algorithm>
#include <iterator>

#include <cmath>

#include "reader/font/font_art.h"
#include "reader/font/font_repertoire.h"

namespace {

constexpr std::uint8_t kUnusedIndex = 79;  // black like the ink, never drawn

// Palette index of each art symbol, -1 for none; built once so that checking
// the whole art at compile time stays within every compiler's step limit.
constexpr std::array<int, 256> MakeSymbolIndex() {
  std::array<int, 256> index{};
  for (int& i : index) i = -1;
  for (std::size_t i = kPaletteArt.size(); i-- > 0;) {
    index[static_cast<unsigned char>(kPaletteArt[i].symbol)] = static_cast<int>(i);
  }
  return index;
}
constexpr std::array<int, 256> kSymbolIndex = MakeSymbolIndex();

constexpr int IndexOfSymbol(char symbol) { return kSymbolIndex[static_cast<unsigned char>(symbol)]; }

// True when every symbol of the art row is a palette colour a glyph may use.
constexpr bool DrawableSymbols(std::string_view row) {
  for (char symbol : row) {
    const int index = IndexOfSymbol(symbol);
    if (index < 0 || index == kUnusedIndex) return false;
  }
  return true;
}

// The art is checked when it is compiled, so a retouched glyph of the wrong
// width or an unknown symbol stops the build instead of shifting the strip.
constexpr bool ArtFitsWidths() {
  for (std::size_t g = 0; g < kGlyphCount; ++g) {
    for (std::size_t r = 0; r < kGlyphRows; ++r) {
      const std::string_view row = kGlyphArt[g * kGlyphRows + r];
      if (row.size() != kGlyphWidths[g] || !DrawableSymbols(row)) return false;
    }
  }
  return true;
}
static_assert(ArtFitsWidths(), "every glyph row must be as long as its width, in palette symbols 0 to 78");

// The repertoire too: rows of one width between 2 and 14, known symbols,
// code points in ascending order.
constexpr bool RepertoireIsWellFormed() {
  char32_t previous = 0;
  for (const RepertoireArt& art : kRepertoireArt) {
    if (art.codePoint <= previous) return false;
    previous = art.codePoint;
    const std::size_t width = art.rows[0].size();
    if (width < 2 || width > 14) return false;
    for (std::string_view row : art.rows) {
      if (row.size() != width || !DrawableSymbols(row)) return false;
    }
  }
  return true;
}
static_assert(
    RepertoireIsWellFormed(),
    "every repertoire glyph: rows of one width in 2..14, in palette symbols 0 to 78, code points ascending");

constexpr bool SymbolsAreDistinct() {
  for (std::size_t i = 0; i < kPaletteArt.size(); ++i) {
    if (IndexOfSymbol(kPaletteArt[i].symbol) != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(SymbolsAreDistinct(), "each palette symbol must stand for one index");

constexpr std::size_t UsedColumns() {
  std::size_t columns = 0;
  for (std::uint8_t width : kGlyphWidths) columns += width;
  return columns;
}
static_assert(UsedColumns() <= kStripColumns, "the glyphs must fit in the strip");

static_assert(kPaletteArt[0].colour == 0x7FFF && kPaletteArt[47].colour == 0x0000 &&
                  kPaletteArt[24].colour == 0x39CE && kPaletteArt[74].colour == 0x2529 &&
                  kPaletteArt[kUnusedIndex].colour == 0x0000,
              "the background, ink and grey indices are fixed");

}  // namespace

std::vector<std::uint8_t> MakeGlyphStrip() {
  std::array<GlyphArt, kGlyphCount> glyphs;
  for (std::size_t g = 0; g < kGlyphCount; ++g)
    glyphs[g] = Windows1252Glyph(kFirstGlyphCode + static_cast<int>(g));
  return MakeGlyphStrip(glyphs);
}

std::vector<std::uint8_t> MakeGlyphStrip(const std::array<GlyphArt, kGlyphCount>& glyphs) {
  std::vector<std::uint8_t> strip(kStripSize, 0);
  std::size_t column = 0;
  for (const GlyphArt& glyph : glyphs) {
    for (std::size_t x = 0; x < glyph.width && column < kStripColumns; ++x, ++column) {
      if (glyph.rows == nullptr) continue;
      for (std::size_t r = 0; r < kGlyphRows; ++r) {
        strip[column * kGlyphRows + r] = static_cast<std::uint8_t>(IndexOfSymbol(glyph.rows[r][x]));
      }
    }
  }
  return strip;
}

GlyphArt Windows1252Glyph(int code) {
  const std::size_t g = static_cast<std::size_t>(code - kFirstGlyphCode);
  return {kGlyphWidths[g], &kGlyphArt[g * kGlyphRows]};
}

GlyphArt RepertoireGlyph(char32_t codePoint) {
  const RepertoireArt* end = std::end(kRepertoireArt);
  const RepertoireArt* entry =
      std::lower_bound(std::begin(kRepertoireArt), end, codePoint,
                       [](const RepertoireArt& art, char32_t c) { return art.codePoint < c; });
  if (entry == end || entry->codePoint != codePoint) return {};
  return {static_cast<std::uint8_t>(entry->rows[0].size()), entry->rows.data()};
}

std::vector<char32_t> RepertoireCharacters() {
  std::vector<char32_t> characters;
  for (const RepertoireArt& art : kRepertoireArt) characters.push_back(art.codePoint);
  return characters;
}

std::array<std::uint16_t, kPaletteColours> ReaderPaletteColours() {
  std::array<std::uint16_t, kPaletteColours> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = kPaletteArt[i].colour;
  return colours;
}

std::array<std::uint16_t, kPaletteColours> SmoothPalette(
    const std::array<std::uint16_t, kPaletteColours>& palette) {
  // The art's shades are levels 31 * (1 - ink)^1.8 of each channel (the
  // generator's contrast), so the ink is found back from the level.
  constexpr double kContrast = 1.8;
  std::array<std::uint16_t, kPaletteColours> grey{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    double ink = 0;
    for (int shift : {0, 5, 10}) ink += 1 - std::pow(((palette[i] >> shift) & 31) / 31.0, 1 / kContrast);
    const int level = static_cast<int>(std::lround(31 * std::pow(1 - ink / 3, kContrast)));
    grey[i] = static_cast<std::uint16_t>(level | level << 5 | level << 10);
  }
  return grey;
}

std::array<std::uint16_t, kGlyphCount> GlyphColumnOffsets() {
  std::array<std::uint16_t, kGlyphCount> offsets{};
  std::uint16_t column = 0;
  for (std::size_t g = 0; g < kGlyphCount; ++g) {
    offsets[g] = column;
    column = static_cast<std::uint16_t>(column + kGlyphWidths[g]);
  }
  return offsets;
}
