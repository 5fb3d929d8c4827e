// The first text stage of a build from a Unicode book: decodes the source
// and writes its characters in the console's own set (Windows-1252).
#pragma once

#include <cstdio>

#include "builder/build_flags.h"
#include "builder/byte_input.h"
#include "builder/charset/book_charset.h"

struct DecodeReport {
  BuildFlags encoding = EncodingAsIs;    // how the source was read, `auto` decided
  long long charactersWithoutGlyph = 0;  // each became one '?'
  long long bytesAfterCtrlZ = 0;         // source bytes behind the 0x1A that ended it
  BookCharset charset;                   // the set the text is written in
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
// all form valid UTF-8 sequences, and the console's own bytes in every other
// case (pure ASCII reads the same either way). Deciding needs the whole
// source: a stream that can be read twice (a file) is read once to decide
// and once to decode, so memory stays flat. A stream that cannot (a pipe)
// is held in memory while deciding, up to kDecodeLookAhead bytes; when that
// much has been read without a verdict, valid UTF-8 so far decides.
//
// Returns 0, or -1 without reading or writing when a stream is missing.
int DecodeText(ByteInput& input, std::FILE* output, BuildFlags encoding, DecodeReport& report);

// DecodeText for a book: with `chooseCharset`, the text is written in the
// set ChooseBookCharset makes from its characters (report.charset), which
// needs them counted before any is written. `auto` counts them while it
// decides; an explicit encoding or a byte order mark takes one more pass
// over a file, and a pipe keeps Windows-1252.
int DecodeText(ByteInput& input, std::FILE* output, BuildFlags encoding, DecodeReport& report,
               bool chooseCharset);

// How much of a stream that cannot be read twice `auto` looks at.
inline constexpr long kDecodeLookAhead = 1L << 20;

// The command line's names of the encodings ("auto", "utf-8", "utf-16le",
// "utf-16be", "windows-1252", "latin-1"; upper case and the forms without a
// hyphen too): the Encoding* value, or -1 for an unknown name.
BuildFlags EncodingFromName(const char* name);
// The name of an Encoding* value, "bytes as they are" for EncodingAsIs.
const char* EncodingName(BuildFlags encoding);
