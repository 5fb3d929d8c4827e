#include "builder/charset/wide_charset.h"

#include <algorithm>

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

}  // namespace

bool IsWideCharacter(char32_t c) { return c >= 0x1100 && InRanges(c); }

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

bool MayBeWideText(const CharacterCounts& counts) {
  return IsWideText(counts, counts.Between(0x80, 0xFFFF));
}

WideCharset::WideCharset(const CharacterCounts& counts, const std::function<int(char32_t)>& widthOf,
                         Script script)
    : numbers_(0x10000, 0), script_(script) {
  const std::vector<std::uint32_t>& all = counts.all();
  std::vector<std::uint8_t> widthOfCharacter(0x10000, 0);
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (all[c] == 0) continue;
    const int width = widthOf(c);
    if (width < 1 || width > kWideGlyphMaxWidth) continue;
    glyphs_.push_back(c);
    widthOfCharacter[c] = static_cast<std::uint8_t>(width);
  }
  if (glyphs_.size() > static_cast<std::size_t>(kWideGlyphLimit)) {
    std::stable_sort(glyphs_.begin(), glyphs_.end(),
                     [&all](char32_t a, char32_t b) { return all[a] > all[b]; });
    glyphs_.resize(kWideGlyphLimit);
    std::sort(glyphs_.begin(), glyphs_.end());
  }
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    numbers_[glyphs_[i]] = static_cast<std::uint16_t>(i + 1);
    widths_.push_back(widthOfCharacter[glyphs_[i]]);
  }
}

ConsoleBytes WideCharset::Map(char32_t c) const {
  if (c < 0x80) return {1, false, {static_cast<unsigned char>(c)}};
  if (c < 0x10000 && numbers_[c] != 0) {
    const int glyph = numbers_[c] - 1;
    return {2, false, {static_cast<unsigned char>(0x80 + (glyph >> 7)),
                       static_cast<unsigned char>(0x80 + (glyph & 0x7F))}};
  }
  return {1, true, {'?'}};
}
