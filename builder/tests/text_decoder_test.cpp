/*
 * Checks the decoding of bytes into code points, and the recognition of byte order marks. Decoded
 * drives a TextDecoder with pieces of a chosen size and ends with Finish. The table tests run each
 * row twice, whole and byte by byte, so the decoder must carry an unfinished sequence from one
 * call to the next. Three treatments of malformed input are compared: a replacement per byte, one
 * per broken sequence, and reading the bytes as Windows-1252.
 */
#include "builder/charset/text_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char32_t R = kReplacementCharacter;

// Decodes `bytes` handed over in pieces of `piece` bytes.
std::u32string Decoded(TextEncoding encoding, const std::string& bytes, std::size_t piece,
                       MalformedInput malformed = MalformedInput::ReplacedByteByByte) {
  TextDecoder decoder(encoding, malformed);
  std::u32string out;
  auto emit = [&out](char32_t c) { out += c; };
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    // The last piece may be shorter, so its length is capped at what is left.
    decoder.Decode(data + at, std::min(piece, bytes.size() - at), emit);
  }
  // An unfinished sequence can be judged only once no more bytes can come, so the replacements for
  // a truncated end appear here. Without this call "a\xF0\x9F\x98" would give just the "a".
  decoder.Finish(emit);
  return out;
}

struct DecodeCase {
  const char* what;
  TextEncoding encoding;
  std::string bytes;
  std::u32string chars;
};

TEST(TextDecoderTest, Cases) {
  using E = TextEncoding;
  // In UTF-8 each byte of a broken sequence gives one replacement, so a surrogate's three bytes
  // give three; in UTF-16 a lone surrogate gives one for its two bytes. The units D83D and DE00
  // combine to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. When a high surrogate follows another,
  // the first is replaced and the second can still pair.
  const DecodeCase cases[] = {
      {"ASCII", E::Utf8, "abc\n", U"abc\n"},
      {"two-byte", E::Utf8, "caf\xC3\xA9", U"caf\u00E9"},
      {"three-byte", E::Utf8, "\xE2\x80\x9Cq\xE2\x80\x9D", U"\u201Cq\u201D"},
      {"four-byte", E::Utf8, "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"highest code point", E::Utf8, "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"stray continuation byte",
       E::Utf8,
       "a\x80"
       "b",
       {U'a', R, U'b'}},
      {"sequence broken by ASCII: one per byte",
       E::Utf8,
       "\xE2\x82"
       "A",
       {R, R, U'A'}},
      {"sequence broken by a lead byte", E::Utf8, "\xE2\xC3\xA9", {R, 0xE9}},
      {"lone lead byte (Windows-1252 e acute)", E::Utf8, "caf\xE9 x", {U'c', U'a', U'f', R, U' ', U'x'}},
      {"truncated at the end", E::Utf8, "a\xF0\x9F\x98", {U'a', R, R, R}},
      {"overlong", E::Utf8, "\xC0\xAF\xE0\x80\xAF", {R, R, R, R, R}},
      {"surrogate", E::Utf8, "\xED\xA0\x80", {R, R, R}},
      {"beyond 0x10FFFF", E::Utf8, "\xF4\x90\x80\x80", {R, R, R, R}},
      {"invalid bytes", E::Utf8, "\xFE\xFF", {R, R}},
      {"UTF-16LE", E::Utf16Le, std::string("h\0\xE9\0\x1C\x20", 6), U"h\u00E9\u201C"},
      {"UTF-16BE", E::Utf16Be, std::string("\0h\0\xE9\x20\x1C", 6), U"h\u00E9\u201C"},
      {"UTF-16 pair", E::Utf16Le, std::string("\x3D\xD8\x00\xDE", 4), U"\U0001F600"},
      {"UTF-16 lone high surrogate",
       E::Utf16Le,
       std::string("\x3D\xD8"
                   "a\0",
                   4),
       {R, U'a'}},
      {"UTF-16 high then high", E::Utf16Le, std::string("\x3D\xD8\x3D\xD8\x00\xDE", 6), {R, 0x1F600}},
      {"UTF-16 lone low surrogate", E::Utf16Be, std::string("\xDE\x00\0a", 4), {R, U'a'}},
      {"UTF-16 high surrogate at the end", E::Utf16Le, std::string("a\0\x3D\xD8", 4), {U'a', R}},
      {"UTF-16 odd byte at the end", E::Utf16Le, std::string("a\0b", 3), {U'a', R}},
      {"Windows-1252", E::Windows1252, "\x80\x81\x93\xE9", U"\u20AC\u0081\u201C\u00E9"},
      {"Latin-1", E::Latin1, "\x80\x93\xE9", U"\u0080\u0093\u00E9"},
  };
  for (const DecodeCase& c : cases) {
    // A piece longer than the input hands everything over in a single call.
    EXPECT_EQ(Decoded(c.encoding, c.bytes, c.bytes.size() + 1), c.chars) << c.what;
    // Handed over a byte at a time, the result is the same.
    EXPECT_EQ(Decoded(c.encoding, c.bytes, 1), c.chars) << c.what << ", byte by byte";
  }
}

// A web page's decoding: a broken sequence is one replacement as a whole,
// or, before the page declares its charset, its bytes read as Windows-1252.
TEST(TextDecoderTest, BrowserReplacements) {
  using E = TextEncoding;
  using M = MalformedInput;
  // Reading as Windows-1252 touches broken sequences only: the valid pair C3 A9 stays one e acute,
  // while E2 80 cut off by an "a" becomes U+00E2 and the euro sign. In the UTF-16 row the lone
  // surrogate and the odd byte after it share a single replacement.
  const struct {
    const char* what;
    E encoding;
    M malformed;
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"sequence broken by ASCII",
       E::Utf8,
       M::ReplacedAsAWhole,
       "\xE2\x82"
       "A",
       {R, U'A'}},
      {"truncated at the end", E::Utf8, M::ReplacedAsAWhole, "a\xF0\x9F\x98", {U'a', R}},
      {"stray continuation byte", E::Utf8, M::ReplacedAsAWhole, "a\x80", {U'a', R}},
      {"UTF-16 high surrogate and an odd byte at the end",
       E::Utf16Le,
       M::ReplacedAsAWhole,
       std::string("\x3D\xD8"
                   "a",
                   3),
       {R}},
      {"valid UTF-8 as it is", E::Utf8, M::Windows1252Bytes, "caf\xC3\xA9", U"caf\u00E9"},
      {"a lone e acute", E::Utf8, M::Windows1252Bytes, "caf\xE9 x", U"caf\u00E9 x"},
      {"quotes broken off", E::Utf8, M::Windows1252Bytes,
       "\x93q\xE2\x80"
       "a",
       U"\u201Cq\u00E2\u20ACa"},
      {"truncated at the end", E::Utf8, M::Windows1252Bytes, "\xE2\x80", U"\u00E2\u20AC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decoded(c.encoding, c.bytes, c.bytes.size() + 1, c.malformed), c.chars) << c.what;
    EXPECT_EQ(Decoded(c.encoding, c.bytes, 1, c.malformed), c.chars) << c.what << ", byte by byte";
  }
}

// The result is the length of the mark, 0 if the bytes cannot begin one, or -1 while they are
// still the beginning of one and more input is needed. That is why empty input gives -1, and why
// EF BB is undecided until a "t" follows and makes it 0.
TEST(TextDecoderTest, ByteOrderMarks) {
  const struct {
    std::string bytes;
    int length;
    TextEncoding encoding;
  } cases[] = {
      {"\xEF\xBB\xBFtext", 3, TextEncoding::Utf8},
      {"\xFF\xFEt", 2, TextEncoding::Utf16Le},
      {"\xFE\xFF\0t", 2, TextEncoding::Utf16Be},
      {"\xEF\xBB", -1, TextEncoding::Utf8},
      {"\xFE", -1, TextEncoding::Utf8},
      {"", -1, TextEncoding::Utf8},
      {"\xEF\xBBtext", 0, TextEncoding::Utf8},
      {"text", 0, TextEncoding::Utf8},
  };
  for (const auto& c : cases) {
    TextEncoding encoding = TextEncoding::Utf8;
    EXPECT_EQ(ByteOrderMark(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), encoding),
              c.length)
        << c.bytes;
    // The encoding is compared only where a mark was found; in the other rows the table's value is
    // a filler.
    if (c.length > 0) {
      EXPECT_EQ(encoding, c.encoding) << c.bytes;
    }
  }
}

}  // namespace
