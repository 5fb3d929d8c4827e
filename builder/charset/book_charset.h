// A book's own character set. A book whose characters all belong to
// Windows-1252 is written in it, as the console's font has always drawn it.
// Any other book gets a set made for it: codes 0 to 127 stay ASCII, a
// Windows-1252 character of the book keeps its own code, and the book's
// other characters that the font has art for take the codes the book
// leaves free, most frequent first. What the set cannot hold gets the
// stand-ins of ToConsoleBytes ('?' when that is a code the set gave away).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/charset/console_charset.h"
#include "builder/charset/scripts.h"

inline constexpr int kSetCodes = 128;  // codes 128 to 255

struct BookFont;    // builder/charset/book_font.h
class WideCharset;  // builder/charset/wide_charset.h

// How often each character beyond ASCII occurs (the Basic Multilingual
// Plane, where every character the font can draw lies).
class CharacterCounts {
 public:
  CharacterCounts() : counts_(0x10000, 0) {}
  void Add(char32_t c) {
    if (c < 0x10000) ++counts_[c];
  }
  std::uint32_t Of(char32_t c) const { return c < 0x10000 ? counts_[c] : 0; }
  // Of all the characters from `first` to `last` (in the plane).
  long long Between(char32_t first, char32_t last) const {
    long long sum = 0;
    for (char32_t c = first; c <= last && c < 0x10000; ++c) sum += counts_[c];
    return sum;
  }
  const std::vector<std::uint32_t>& all() const { return counts_; }

 private:
  std::vector<std::uint32_t> counts_;
};

// What a text stage counts of the characters it writes.
struct CharacterTally {
  CharacterCounts counts;    // of the characters beyond ASCII
  ScriptCounts missing{};    // of the characters without a glyph, by script
  long long characters = 0;  // every character, line ends included
  long long withoutGlyph() const {
    long long sum = 0;
    for (long long n : missing) sum += n;
    return sum;
  }
};

// The Windows-1252 code of `c`, or 0 when it has none.
int Windows1252Code(char32_t c);

class BookCharset {
 public:
  BookCharset() = default;  // Windows-1252
  // The character at each code 128 + i; 0 leaves the code free.
  explicit BookCharset(const std::array<char32_t, kSetCodes>& characters);
  // A wide book's set (wide_text.h): ASCII, and every other character as
  // two bytes of `wide`, or '?' without a glyph there.
  explicit BookCharset(std::shared_ptr<const WideCharset> wide);
  const WideCharset* wide() const { return wide_.get(); }

  bool isWindows1252() const { return codes_.empty(); }
  const std::array<char32_t, kSetCodes>& characters() const { return characters_; }

  // The bytes of a character beyond ASCII in this set. In a set of its
  // own, a character the font has art for but the set could not hold
  // counts as one without a glyph, whatever its stand-in.
  ConsoleBytes Map(char32_t c) const {
    if (codes_.empty()) return ToConsoleBytes(c);
    if (c < 0x10000 && codes_[c] != 0) return {1, false, {codes_[c]}};
    return MapOutside(c);
  }

  // The code of `c` in a set of its own, 0 when the set does not hold it.
  unsigned char CodeOf(char32_t c) const { return c < 0x10000 && !codes_.empty() ? codes_[c] : 0; }

  // The scripts the set adds to ASCII: "Cyrillic", "Greek and Latin".
  std::string Name() const;

  // The set's font, when the one who made the set made it too (it takes
  // an LZ77 parse, so it is made once); null otherwise.
  const std::shared_ptr<const BookFont>& font() const { return font_; }
  void KeepFont(std::shared_ptr<const BookFont> font) { font_ = std::move(font); }

 private:
  ConsoleBytes MapOutside(char32_t c) const;

  std::array<char32_t, kSetCodes> characters_{};
  std::vector<std::uint8_t> codes_;  // code of each BMP character, 0 for none
  std::shared_ptr<const BookFont> font_;
  std::shared_ptr<const WideCharset> wide_;
};

// Whether the font can draw `c` in a set of its own: a Windows-1252
// character or one of the repertoire.
bool HasGlyphArt(char32_t c);

// The set for a book with these counts: Windows-1252 when every character
// the font can draw is one of it, else a set of its own holding the most
// frequent characters for which `fits` says the font still fits (the
// characters are offered most frequent first; `fits` must hold for fewer
// whenever it holds for more).
BookCharset ChooseCharset(const CharacterCounts& counts, const std::function<bool(const BookCharset&)>& fits);
