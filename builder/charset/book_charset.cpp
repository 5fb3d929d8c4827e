#include "builder/charset/book_charset.h"

#include <algorithm>

#include "builder/charset/scripts.h"
#include "builder/charset/text_decoder.h"
#include "builder/charset/wide_charset.h"
#include "reader/font/font_repertoire.h"

// The result 0 means no code, which U+0000 gets too. U+00E9 keeps its value as 0xE9, while U+20AC
// is found at entry 0 of the table and gives 0x80.
int Windows1252Code(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    // The five unassigned codes read as C1 controls, which are no characters.
    if (kWindows1252High[i] == c && c >= 0x100) return 0x80 + i;
  }
  return 0;
}

bool HasGlyphArt(char32_t c) { return Windows1252Code(c) != 0 || RepertoireGlyph(c).rows != nullptr; }

BookCharset::BookCharset(const std::array<char32_t, kSetCodes>& characters)
    : characters_(characters), codes_(0x10000, 0) {
  // Codes start at 0x80, so 0 in the table is free to mean that a character is not in the set.
  // Empty slots and characters past U+FFFF are left out.
  for (int i = 0; i < kSetCodes; ++i) {
    if (characters[i] != 0 && characters[i] < 0x10000) codes_[characters[i]] = static_cast<std::uint8_t>(0x80 + i);
  }
}

// The table is filled with zeros rather than left empty, because Name takes an empty one for plain
// Windows-1252.
BookCharset::BookCharset(std::shared_ptr<const WideCharset> wide) : codes_(0x10000, 0), wide_(std::move(wide)) {}

ConsoleBytes BookCharset::MapOutside(char32_t c) const {
  if (wide_ != nullptr) return wide_->Map(c);
  const ConsoleBytes windows1252 = ToConsoleBytes(c);
  // A stand-in's Windows-1252 characters are in this set where it kept
  // them; the others read in ASCII (ê as e), or the whole is '?'.
  ConsoleBytes bytes{0, windows1252.noGlyph || HasGlyphArt(c), {}};
  for (int i = 0; i < windows1252.length; ++i) {
    const unsigned char byte = windows1252.bytes[i];
    const char32_t inSet = byte < 0x80    ? char32_t{byte}
                           : byte >= 0xA0 ? char32_t{byte}
                                          : char32_t{kWindows1252High[byte - 0x80]};
    AsciiStandIn part{1, {byte}};
    if (byte >= 0x80) part = codes_[inSet] != 0 ? AsciiStandIn{1, {codes_[inSet]}} : Windows1252AsciiStandIn(byte);
    if (part.length == 0 || bytes.length + part.length > kMaxConsoleBytes) return {1, true, {'?'}};
    for (int k = 0; k < part.length; ++k) bytes.bytes[bytes.length++] = part.bytes[k];
  }
  return bytes;
}

std::string BookCharset::Name() const {
  if (codes_.empty()) return "Windows-1252";
  if (wide_ != nullptr) return std::string(ScriptName(wide_->script())) + " (wide)";
  bool scripts[kScriptCount] = {};
  for (char32_t c : characters_) {
    // Characters that Windows-1252 has as well do not count, so the name tells only what the set
    // adds.
    if (c != 0 && Windows1252Code(c) == 0) scripts[static_cast<int>(ScriptOf(c))] = true;
  }
  std::string name;
  for (Script s : {Script::Cyrillic, Script::Greek, Script::Latin, Script::Symbols}) {
    if (!scripts[static_cast<int>(s)]) continue;
    if (!name.empty()) name += " and ";
    name += ScriptName(s);
  }
  return name;
}

BookCharset ChooseCharset(const CharacterCounts& counts, const std::function<bool(const BookCharset&)>& fits) {
  std::vector<char32_t> candidates;
  bool beyond1252 = false;
  const std::vector<std::uint32_t>& all = counts.all();
  // ASCII is passed over, since it takes none of the codes being shared out.
  for (char32_t c = 0x80; c < all.size(); ++c) {
    if (all[c] == 0 || !HasGlyphArt(c)) continue;
    candidates.push_back(c);
    beyond1252 |= Windows1252Code(c) == 0;
  }
  if (!beyond1252) return BookCharset();
  // Stable, so equally frequent characters stay in code point order and the same counts give the
  // same set.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&all](char32_t a, char32_t b) { return all[a] > all[b]; });

  // The set of the first `k` candidates that find a code.
  auto setOf = [&candidates](std::size_t k) {
    std::array<char32_t, kSetCodes> characters{};
    std::vector<char32_t> others;
    int taken = 0;
    for (std::size_t i = 0; i < k && taken < kSetCodes; ++i) {
      const int code = Windows1252Code(candidates[i]);
      if (code != 0) {
        // A Windows-1252 character keeps its usual code. The others wait until all of these are
        // placed, or one could occupy a slot that a later candidate needs.
        characters[code - 0x80] = candidates[i];
      } else {
        others.push_back(candidates[i]);
      }
      ++taken;
    }
    // The others take the free codes, from 128 up.
    std::size_t next = 0;
    // There is room for all of them, because `taken` counts both kinds and stops at the number of
    // slots.
    for (char32_t& slot : characters) {
      if (slot == 0 && next < others.size()) slot = others[next++];
    }
    return BookCharset(characters);
  };
  std::size_t most = std::min<std::size_t>(candidates.size(), kSetCodes);
  BookCharset full = setOf(most);
  if (fits(full)) return full;
  // The largest k that fits, by halving.
  std::size_t low = 0, high = most;  // fits(low) holds, fits(high) does not
  // Relies on smaller sets fitting whenever a larger one does. With 100 candidates that do not
  // fit, 50 is tried next, then 75 if it fits or 25 if not.
  while (high - low > 1) {
    const std::size_t middle = (low + high) / 2;
    (fits(setOf(middle)) ? low : high) = middle;
  }
  // The empty set is the last resort and is returned without having been tested.
  return setOf(low);
}
