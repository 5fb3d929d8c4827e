/*
 * Checks how ToConsoleBytes turns one code point into zero or more console bytes and a flag for
 * characters that have no glyph. The first test walks a table with examples of each kind of
 * result: the character's own byte, a similar letter, a spelled-out sequence, nothing at all, or a
 * flagged question mark. The second goes the other way, from each Windows-1252 byte to its code
 * point, and expects the same byte back.
 */
#include "builder/charset/console_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string BytesOf(char32_t codePoint) {
  ConsoleBytes c = ToConsoleBytes(codePoint);
  // Built from the length, not up to a terminator, so code point 0 gives a string of one NUL byte
  // and a dropped character gives an empty one.
  return std::string(reinterpret_cast<const char*>(c.bytes), c.length);
}

struct CharCase {
  const char* what;
  char32_t codePoint;
  std::string bytes;
  // True only where the '?' replaces a character that could not be shown; a dropped character has
  // empty bytes and false here.
  bool noGlyph;
};

TEST(ConsoleCharsetTest, EveryClassOfCharacter) {
  const CharCase cases[] = {
      {"ASCII letter", U'A', "A", false},
      {"control code stays", 0x09, "\t", false},
      {"Latin-1 letter", 0x00E9, "\xE9", false},
      {"no-break space keeps its byte", 0x00A0, "\xA0", false},
      {"Windows-1252 curly quote", 0x201D, "\x94", false},
      {"Windows-1252 euro", 0x20AC, "\x80", false},
      {"Windows-1252 ellipsis", 0x2026, "\x85", false},
      {"Windows-1252 letter above Latin-1", 0x0161, "\x9A", false},
      {"decomposable letter", 0x0159, "r", false},                      // r with caron
      {"decomposable capital", 0x0150, "O", false},                     // O with double acute
      {"two marks, nearest letter of the set", 0x01D6, "\xFC", false},  // u diaeresis macron
      {"letter with stroke, by its name", 0x0142, "l", false},
      {"dotless i", 0x0131, "i", false},
      {"figure dash", 0x2012, "-", false},
      {"minus sign", 0x2212, "-", false},
      {"horizontal bar", 0x2015, "\x97", false},
      {"prime", 0x2032, "'", false},
      {"double prime", 0x2033, "\"", false},
      {"thin space", 0x2009, " ", false},
      {"narrow no-break space", 0x202F, " ", false},
      {"ideographic space", 0x3000, " ", false},
      {"soft hyphen dropped", 0x00AD, "", false},
      {"zero width space dropped", 0x200B, "", false},
      {"byte order mark dropped", 0xFEFF, "", false},
      {"combining mark dropped", 0x0301, "", false},
      {"ligature spelled out", 0xFB01, "fi", false},
      {"three-letter ligature", 0xFB03, "ffi", false},
      {"full-width letter", 0xFF21, "A", false},
      {"mathematical letter beyond the BMP", 0x1D400, "A", false},
      {"fraction", 0x2153, "1/3", false},
      {"small capital as its capital", 0x1D07, "E", false},
      {"small capital AE", 0x1D01, "\xC6", false},
      {"rightwards arrow", 0x2192, "->", false},
      {"leftwards arrow", 0x2190, "<-", false},
      {"left right arrow", 0x2194, "<->", false},
      {"rightwards double arrow", 0x21D2, "=>", false},
      {"long leftwards arrow", 0x27F5, "<-", false},
      {"upwards arrow has no stand-in", 0x2191, "?", true},
      {"less-than or equal to", 0x2264, "<=", false},
      {"greater-than or equal to", 0x2265, ">=", false},
      {"not equal to", 0x2260, "!=", false},
      {"element of", 0x2208, "in", false},
      {"infinity", 0x221E, "inf", false},
      {"Greek letter", 0x03B1, "?", true},
      {"Cyrillic letter", 0x0416, "?", true},
      {"CJK ideograph", 0x4E2D, "?", true},
      {"emoji", 0x1F600, "?", true},
      {"C1 control code", 0x0081, "?", true},
      {"spacing accent alone", 0x02D8, "?", true},  // breve: not a space
      {"replacement character", kReplacementCharacter, "?", true},
      {"surrogate value", 0xD800, "?", true},
      {"beyond Unicode", 0x110000, "?", true},
  };
  for (const CharCase& c : cases) {
    EXPECT_EQ(BytesOf(c.codePoint), c.bytes) << c.what;
    // The bytes alone can't tell a replacement from a real question mark, which also maps to "?",
    // so the flag is compared separately.
    EXPECT_EQ(ToConsoleBytes(c.codePoint).noGlyph, c.noGlyph) << c.what;
  }
}

// Every character of Windows-1252 becomes its own byte (the soft hyphen
// aside), so that text decoded from it comes back as the same bytes.
TEST(ConsoleCharsetTest, Windows1252RepertoireMapsToItsBytes) {
  // Code points for bytes 0x80 to 0x9F, the range where Windows-1252 differs from Latin-1; 0 marks
  // the five bytes without a character: 0x81, 0x8D, 0x8F, 0x90 and 0x9D.
  const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                             0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int byte = 0; byte < 256; ++byte) {
    // Byte 0x80 reads high[0], U+20AC, and 0x9F reads high[31], U+0178; outside that range the
    // byte value is the code point, as 0xE9 is U+00E9.
    char32_t codePoint = byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : char32_t(byte);
    // Byte 0 is let through because its code point really is 0, not a gap in the table.
    if (codePoint == 0 && byte != 0) continue;  // unassigned in Windows-1252
    // U+00AD gives no bytes, as the table above expects, so it can't come back as itself.
    if (byte == 0xAD) continue;
    EXPECT_EQ(BytesOf(codePoint), std::string(1, static_cast<char>(byte))) << byte;
  }
}

}  // namespace
