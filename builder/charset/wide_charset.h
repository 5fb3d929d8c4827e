// Wide text's character set: the form a book takes whose text is mostly
// Chinese, Japanese or Korean, which no set of 224 glyphs can hold.
//
// ASCII stays one byte, so line ends (CR), the text's NUL, the chapter
// mark '~', Latin words and digits are what they are in any book. Every
// other character is a glyph of the book's own wide font, written as two
// bytes that are both 0x80 or above:
//   lead  = 0x80 + (glyph >> 7),  trail = 0x80 + (glyph & 0x7F)
// so no byte of a wide character is ever NUL, CR or '~', and a reader that
// walks forward from a line's start (behind a CR) meets every lead byte
// where it stands. Glyph numbers go from 0 to kWideGlyphLimit - 1, in the
// order of the characters' code points.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "builder/charset/book_charset.h"
#include "builder/charset/console_charset.h"
#include "builder/charset/scripts.h"

inline constexpr int kWideGlyphLimit = 128 * 128;
inline constexpr int kWideGlyphMaxWidth = 12;  // pixels: a Han character, kana, Hangul

inline bool IsWideLead(unsigned char byte) { return byte >= 0x80; }
inline int WideGlyphNumber(unsigned char lead, unsigned char trail) { return (lead - 0x80) << 7 | (trail - 0x80); }

// Whether `c` belongs to the scripts that wide text is for, drawn full
// width: Han, kana, Hangul, CJK symbols and punctuation, full-width forms.
bool IsWideCharacter(char32_t c);

// The horizontal character a vertical presentation form (U+FE10-FE19,
// U+FE30-FE48: vertical commas, brackets, ellipsis...) stands for, full
// width; any other character is itself. A wide book reads across the page,
// so WideCharset draws these forms as their horizontal characters.
char32_t HorizontalFormOf(char32_t c);

// Whether a book with these characters is written as wide text: more than
// half of all its characters (`tally.characters`) are IsWideCharacter.
bool IsWideBook(const CharacterTally& tally);
// The same for `counts` of a text of `characters` in all.
bool IsWideText(const CharacterCounts& counts, long long characters);
// Whether a text with these counts may be wide, with no total needed: its
// wide characters are more than half of those beyond ASCII.
bool MayBeWideText(const CharacterCounts& counts);

// The glyphs of a wide book: every character beyond ASCII that it uses and
// that the wide font can draw (a vertical form as HorizontalFormOf when the
// font has that) (`widthOf` gives its advance in pixels, 1 to
// kWideGlyphMaxWidth, or 0 for none), in code point order, at most
// kWideGlyphLimit of them (the most frequent kept). `script` says whose
// font the art comes from first.
class WideCharset {
 public:
  WideCharset(const CharacterCounts& counts, const std::function<int(char32_t)>& widthOf,
              Script script = Script::Chinese);

  Script script() const { return script_; }

  // The two bytes of `c`, or "?" as one without a glyph; ASCII is itself.
  ConsoleBytes Map(char32_t c) const;
  // The character behind each glyph number.
  const std::vector<char32_t>& glyphs() const { return glyphs_; }
  // The advance of each glyph number.
  const std::vector<std::uint8_t>& widths() const { return widths_; }

 private:
  std::vector<char32_t> glyphs_;
  std::vector<std::uint8_t> widths_;
  std::vector<std::uint16_t> numbers_;  // glyph number + 1 of each BMP character, 0 for none
  Script script_;
};
