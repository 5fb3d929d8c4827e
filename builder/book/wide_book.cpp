/*
 * Settles from the character counts whether a book is written with the wide font, and which font
 * its glyphs come from first. Glyphs that font lacks are borrowed from the other two.
 */
#include "builder/book/wide_book.h"

#include <memory>

#include "builder/charset/book_font.h"

Script WideScriptOf(const CharacterCounts& counts) {
  const long long kana =
      counts.Between(0x3040, 0x30FF) + counts.Between(0x31F0, 0x31FF) + counts.Between(0xFF66, 0xFF9F);
  const long long hangul =
      counts.Between(0xAC00, 0xD7A3) + counts.Between(0x1100, 0x11FF) + counts.Between(0x3130, 0x318F);
  // Ideographs alone do not tell the three apart; a single kana or Hangul character is enough to
  // leave this default.
  if (kana == 0 && hangul == 0) return Script::Chinese;
  // Equal counts go to Japanese.
  return kana >= hangul ? Script::Japanese : Script::Korean;
}

const WideGlyph* WideGlyphOf(Script script, char32_t c) {
  if (const WideGlyph* own = FindWideGlyph(script, c)) return own;
  for (Script other : {Script::Chinese, Script::Japanese, Script::Korean}) {
    if (other == script) continue;
    if (const WideGlyph* glyph = FindWideGlyph(other, c)) return glyph;
  }
  return nullptr;
}

BookCharset ChooseWideOrBookCharset(const CharacterCounts& counts, long long characters) {
  if (HasWideFontArt() && characters >= 0 && IsWideText(counts, characters)) {
    const Script script = WideScriptOf(counts);
    const auto widthOf = [script](char32_t c) {
      const WideGlyph* glyph = WideGlyphOf(script, c);
      // Width 0 stands for a character that none of the fonts can draw.
      return glyph != nullptr ? int{glyph->width} : 0;
    };
    return BookCharset(std::make_shared<const WideCharset>(counts, widthOf, script));
  }
  return ChooseBookCharset(counts);
}
