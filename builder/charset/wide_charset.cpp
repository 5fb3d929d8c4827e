#include "builder/charset/wide_charset.h"

#include <algorithm>
#include <iterator>

namespace {

struct Range {
  char32_t first, last;
};

// The blocks drawn full width.
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F},  // Hangul Jamo, leading consonants
    {0x2E80, 0x2FDF},  // CJK and Kangxi radicals
    {0x3000, 0x303F},  // CJK symbols and punctuation
    {0x3040, 0x30FF},  // Hiragana, Katakana
    {0x3100, 0x31BF},  // Bopomofo, Hangul compatibility Jamo, Kanbun
    {0x31F0, 0x33FF},  // Katakana extensions, enclosed and compatibility forms
    {0x3400, 0x4DBF},  // Han, extension A
    {0x4E00, 0x9FFF},  // Han
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFAFF},  // Han compatibility ideographs
    {0xFE10, 0xFE19},  // vertical forms
    {0xFE30, 0xFE4F},  // CJK compatibility forms
    {0xFF01, 0xFF60},  // full-width ASCII and brackets
    {0xFFE0, 0xFFE6},  // full-width signs
};

bool InRanges(char32_t c) {
  for (const Range& range : kWideRanges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

// The vertical presentation forms and the horizontal characters they
// stand for (their compatibility decompositions; where that is ASCII, its
// full-width form, as the vertical forms are full width).
struct Horizontal {
  char32_t vertical, horizontal;
};
constexpr Horizontal kHorizontalForms[] = {
    {0xFE10, 0xFF0C}, {0xFE11, 0x3001}, {0xFE12, 0x3002}, {0xFE13, 0xFF1A}, {0xFE14, 0xFF1B}, {0xFE15, 0xFF01},
    {0xFE16, 0xFF1F}, {0xFE17, 0x3016}, {0xFE18, 0x3017}, {0xFE19, 0x2026}, {0xFE30, 0x2025}, {0xFE31, 0x2014},
    {0xFE32, 0x2013}, {0xFE33, 0xFF3F}, {0xFE34, 0xFF3F}, {0xFE35, 0xFF08}, {0xFE36, 0xFF09}, {0xFE37, 0xFF5B},
    {0xFE38, 0xFF5D}, {0xFE39, 0x3014}, {0xFE3A, 0x3015}, {0xFE3B, 0x3010}, {0xFE3C, 0x3011}, {0xFE3D, 0x300A},
    {0xFE3E, 0x300B}, {0xFE3F, 0x3008}, {0xFE40, 0x3009}, {0xFE41, 0x300C}, {0xFE42, 0x300D}, {0xFE43, 0x300E},
    {0xFE44, 0x300F}, {0xFE47, 0xFF3B}, {0xFE48, 0xFF3D},
};

}  // namespace

bool IsWideCharacter(char32_t c) { return c >= 0x1100 && InRanges(c); }

char32_t HorizontalFormOf(char32_t c) {
  if (c < kHorizontalForms[0].vertical || c > std::end(kHorizontalForms)[-1].vertical) return c;
  for (const Horizontal& form : kHorizontalForms) {
    if (form.vertical == c) return form.horizontal;
  }
  return c;
}

namespace {

long long WideCharacters(const CharacterCounts& counts) {
  const std::vector<std::uint32_t>& all = counts.all();
  long long wide = 0;
  for (const Range& range : kWideRanges) {
    for (char32_t c = range.first; c <= range.last; ++c) wide += all[c];
  }
  return wide;
}

}  // namespace

bool IsWideText(const CharacterCounts& counts, long long characters) {
  return WideCharacters(counts) * 2 > characters;
}

bool IsWideBook(const CharacterTally& tally) { return IsWideText(tally.counts, tally.characters); }

bool MayBeWideText(const CharacterCounts& counts) { return IsWideText(counts, counts.Between(0x80, 0xFFFF)); }

WideCharset::WideCharset(const CharacterCounts& counts, const std::function<int(char32_t)>& widthOf, Script script)
    : numbers_(0x10000, 0), script_(script) {
  const auto hasGlyph = [&widthOf](char32_t c) {
    const int width = widthOf(c);
    return width >= 1 && width <= kWideGlyphMaxWidth;
  };
  // A vertical form is drawn as its horizontal character when the font has
  // that (the page reads across), else as itself.
  std::vector<std::uint32_t> uses = counts.all();
  std::vector<Horizontal> drawnAs;
  for (const Horizontal& form : kHorizontalForms) {
    if (uses[form.vertical] == 0 || !hasGlyph(form.horizontal)) continue;
    uses[form.horizontal] += uses[form.vertical];
    uses[form.vertical] = 0;
    drawnAs.push_back(form);
  }
  std::vector<std::uint8_t> widthOfCharacter(0x10000, 0);
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (uses[c] == 0) continue;
    const int width = widthOf(c);
    if (width < 1 || width > kWideGlyphMaxWidth) continue;
    glyphs_.push_back(c);
    widthOfCharacter[c] = static_cast<std::uint8_t>(width);
  }
  if (glyphs_.size() > static_cast<std::size_t>(kWideGlyphLimit)) {
    std::stable_sort(glyphs_.begin(), glyphs_.end(),
                     [&uses](char32_t a, char32_t b) { return uses[a] > uses[b]; });
    glyphs_.resize(kWideGlyphLimit);
    std::sort(glyphs_.begin(), glyphs_.end());
  }
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    numbers_[glyphs_[i]] = static_cast<std::uint16_t>(i + 1);
    widths_.push_back(widthOfCharacter[glyphs_[i]]);
  }
  for (const Horizontal& form : drawnAs) numbers_[form.vertical] = numbers_[form.horizontal];
}

ConsoleBytes WideCharset::Map(char32_t c) const {
  if (c < 0x80) return {1, false, {static_cast<unsigned char>(c)}};
  if (c < 0x10000 && numbers_[c] != 0) {
    const int glyph = numbers_[c] - 1;
    return {2,
            false,
            {static_cast<unsigned char>(0x80 + (glyph >> 7)), static_cast<unsigned char>(0x80 + (glyph & 0x7F))}};
  }
  return {1, true, {'?'}};
}
