/*
 * Finds a character's glyph by binary search in one of three art tables, chosen by script; without
 * art every search gives null.
 */
#include "builder/wide_font/wide_font.h"

#include <algorithm>
#include <iterator>

namespace {

#ifdef QUILLARK_WIDE_FONT_ART
#include QUILLARK_WIDE_FONT_ART
constexpr bool kHasArt = true;
#else
// An array needs at least one element; Find returns before it reads these.
constexpr WideGlyph kChineseArt[] = {{0, 0, {}}};
constexpr WideGlyph kJapaneseArt[] = {{0, 0, {}}};
constexpr WideGlyph kKoreanArt[] = {{0, 0, {}}};
constexpr bool kHasArt = false;
#endif

template <std::size_t N>
const WideGlyph* Find(const WideGlyph (&art)[N], char32_t c) {
  if (!kHasArt || c > 0xFFFF) return nullptr;
  // Needs each table in ascending order of codePoint; the first entry not below c is the only
  // candidate.
  const WideGlyph* at = std::lower_bound(std::begin(art), std::end(art), c,
                                         [](const WideGlyph& g, char32_t cp) { return g.codePoint < cp; });
  return at != std::end(art) && at->codePoint == c ? at : nullptr;
}

}  // namespace

bool HasWideFontArt() { return kHasArt; }

const WideGlyph* FindWideGlyph(Script script, char32_t c) {
  switch (script) {
    case Script::Japanese: return Find(kJapaneseArt, c);
    case Script::Korean: return Find(kKoreanArt, c);
    default: return Find(kChineseArt, c);
  }
}
