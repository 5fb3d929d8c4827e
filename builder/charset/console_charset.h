// What a Unicode character becomes in the console's character set. The
// reader's font has a glyph for every Windows-1252 byte from 32 to 255; a
// character outside that set becomes its nearest stand-in (a base letter, a
// spelled-out ligature, a plain dash or space), nothing (invisible
// characters and combining marks), or one '?'.
#pragma once

#include <cstddef>

// The longest stand-in, in bytes.
inline constexpr int kMaxConsoleBytes = 7;

// What the decoders give for each malformed piece of their input; it has no
// glyph, so it becomes '?' too.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct ConsoleBytes {
  unsigned char length;  // 0: the character is dropped
  bool noGlyph;          // neither a glyph nor a stand-in: the bytes are "?"
  unsigned char bytes[kMaxConsoleBytes];
};

// The console bytes of one code point. ASCII (control codes included) stays
// as it is; so does every other character of Windows-1252, as its byte,
// except the soft hyphen, which is dropped. Any value, a surrogate or one
// beyond 0x10FFFF included, gives a result.
ConsoleBytes ToConsoleBytes(char32_t codePoint);

// The ASCII stand-in of a Windows-1252 byte from 0x80 to 0xFF (a letter
// with marks reads as its base letter, ™ as TM), for a book's own set that
// gave the byte's code away; length 0 when there is none.
struct AsciiStandIn {
  unsigned char length;
  unsigned char bytes[3];
};
AsciiStandIn Windows1252AsciiStandIn(unsigned char byte);
