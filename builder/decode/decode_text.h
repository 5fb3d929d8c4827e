// The first text stage of a build from a Unicode book: decodes the source
// and writes its characters in the console's own set (Windows-1252).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>

#include "builder/build_flags.h"
#include "builder/charset/book_charset.h"
#include "builder/decode/byte_input.h"

struct DecodeReport {
  BuildFlags encoding = EncodingAsIs;    // how the source was read, `auto` decided
  long long charactersWithoutGlyph = 0;  // each became one '?'
  long long bytesAfterCtrlZ = 0;         // source bytes behind the 0x1A that ended it
  long long invalidBytes = 0;            // read as UTF-8: bytes of no valid sequence, each one '?'
  ScriptCounts missing{};                // the characters without a glyph, by script
  long long characters = 0;              // of the text
};

// Reads `input` to its end in `encoding` (bits of EncodingMask) and writes
// its text to `output` in the console's set, character by character as
// ToConsoleBytes gives it; every malformed piece of the source is one '?'.
// The stream is read as it is, byte for byte; the text-mode rules apply to
// the decoded characters: CR LF becomes LF, and U+001A ends the text. (In
// UTF-16 the bytes 0x0D and 0x1A occur inside other characters.) The
// encodings that mean the console's own bytes, EncodingAsIs and
// EncodingWindows1252, copy the bytes under the same rules.
//
// EncodingAuto decides from the source itself: a UTF-8 BOM (EF BB BF) or a
// UTF-16 BOM (FF FE little-endian, FE FF big-endian) says so; otherwise the
// source is UTF-8 when its non-ASCII bytes, up to the 0x1A that may end it,
// form valid UTF-8 sequences, all of them or all but a few stray bytes
// (fewer than one invalid byte for every 100 valid sequences; each invalid
// byte is then one '?', counted in invalidBytes), and
// the console's own bytes in every other case (pure ASCII reads the same
// either way). Deciding needs the source from its first byte above 0x7F to
// its end: a stream that can be read twice (a file) is read once more from
// there to decide, so memory stays flat. A stream that cannot (a pipe) is
// held in memory while deciding, up to kDecodeLookAhead bytes; when that
// much has been read without a verdict, what it held decides.
//
// Returns 0, or -1 without reading or writing when a stream is missing.
int DecodeText(ByteInput& input, std::FILE* output, BuildFlags encoding, DecodeReport& report);

// DecodeText on the way into the next stage, without a file between: the
// bytes() of this input are the text DecodeText would write, a block at a
// time as the stage reads them. `raw`, read as it is from now on, keeps
// the stream's figures (bytes read, a read error, the stop condition, the
// bytes behind a 0x1A); report() is complete once bytes() has ended.
class DecodedInput {
 public:
  DecodedInput(ByteInput& raw, BuildFlags encoding);
  ~DecodedInput();
  DecodedInput(const DecodedInput&) = delete;
  DecodedInput& operator=(const DecodedInput&) = delete;

  ByteInput& bytes() { return bytes_; }
  const DecodeReport& report() const;

  // For a book: before bytes() is read, writes the text in the set that
  // ChooseBookCharset makes from its characters, and returns that set.
  // Counting them takes a pass over the source ahead of the text (`auto`
  // counts while it decides); a stream that cannot be read twice (a pipe)
  // keeps Windows-1252.
  const BookCharset& ChooseCharset();
  // Sets chosen from now on come from `choose`, given the counts of the
  // characters beyond ASCII and, when they may be wide text
  // (wide_charset.h), the number of all characters (else -1); without it
  // they are ChooseBookCharset's.
  void ChooseSetsWith(std::function<BookCharset(const CharacterCounts&, long long)> choose);
  // The same set, chosen without that pass when `auto` reads a stream
  // that can be read twice: the text's ASCII reads the same in every set,
  // so the set is chosen when the guess meets the first byte above 0x7F,
  // counting as it judges, before the text goes on. `chosen` hears of a
  // set of the book's own then (a reader of bytes() sees its codes above
  // 0x7F only after that). Other encodings choose at once, as
  // ChooseCharset does, and tell `chosen` so.
  void ChooseCharsetOnTheWay(std::function<void(const BookCharset&)> chosen);

 private:
  class Decoding;
  std::unique_ptr<Decoding> decoding_;
  ByteInput bytes_;
};

// How much of a stream that cannot be read twice `auto` looks at.
inline constexpr long kDecodeLookAhead = 1L << 20;

// The command line's names of the encodings ("auto", "utf-8", "utf-16le",
// "utf-16be", "windows-1252", "latin-1"; upper case and the forms without a
// hyphen too): the Encoding* value, or -1 for an unknown name.
BuildFlags EncodingFromName(const char* name);
// The name of an Encoding* value, "bytes as they are" for EncodingAsIs.
const char* EncodingName(BuildFlags encoding);
