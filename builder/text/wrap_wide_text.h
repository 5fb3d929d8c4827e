// The last text stage of a wide book (wide_text.h): reflows its text into
// lines for the console's screen, where a line may also break between
// Chinese, Japanese and Korean characters.
#pragma once

#include <array>
#include <cstdio>

#include "builder/decode/byte_input.h"
#include "builder/text/wide_text.h"
#include "builder/text/wrap_text.h"

// Reads wide text from `input` to its end and writes it to `output` as
// lines, each ended by one CR, the output always ending with a CR, as
// WrapText does. An ASCII byte is as wide as `asciiWidths` says, a
// two-byte character as `charset` says of its glyph.
// A line takes characters while its width stays at most `limit` (twenty
// full-width characters fill the screen); the character that does not fit
// cuts it at the last break opportunity:
//   - behind a space, tab or hyphen, as in Latin text;
//   - between two characters of which one is CJK (WideBreakOf not Other),
//     unless the second is Closing or the first is Opening;
// or, with none on the line, in front of that character. Line ends (LF, CR,
// CR LF) end lines; NUL bytes, a lead byte without its trail byte and a
// glyph number outside `charset` are left out.
// Returns 0, or -1 without reading or writing when a stream is missing,
// `limit` is not within 1..kMaxLineLimit or an ASCII width is below 2.
int WrapWideText(ByteInput& input, std::FILE* output, int limit, WrappedText& figures,
                 const std::array<int, 256>& asciiWidths, const WideCharset& charset);
