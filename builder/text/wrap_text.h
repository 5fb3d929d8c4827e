// The last text stage of every build: reflows text into lines for the
// console's 240-pixel screen, measured with the reader font's widths.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "builder/decode/byte_input.h"
#include "reader/page_layout.h"

// The screen width every build wraps to.
inline constexpr int kScreenLineLimit = kScreenWidth;

// The largest limit the fixed line buffer allows, the screen's width: every
// byte that enters a line is at least 2 pixels wide, so a line never holds
// more than limit / 2 bytes before it is cut.
inline constexpr int kMaxLineLimit = kScreenLineLimit;

// Reads `input` to its end and writes it to `output` as lines, each ended by
// one CR; the output always ends with a CR, even for an empty input. A line
// is cut before its width reaches `limit` pixels at the last space, tab or
// hyphen, or, without such a break, just after the byte that reached the
// limit. Input line ends (LF, CR or CR LF) each end a line. NUL bytes, which
// would end the text for the reader, are left out: they take no width and are
// not written, but still stand between a CR and an LF, which then stay two
// line ends.
// Returns 0, or -1 without reading or writing when a stream is missing or
// `limit` is not within 1..kMaxLineLimit.
int WrapText(ByteInput& input, std::FILE* output, int limit);
int WrapText(std::FILE* input, std::FILE* output, int limit);

// What WrapText wrote, counted while it writes, so that nobody needs to
// read the output again.
struct WrappedText {
  long long bytes = 0;  // handed to the output stream so far
  long long lines = 0;  // CRs written
  // Where each line that starts with '~' (a chapter on the console) starts,
  // counted in bytes from the first byte this call wrote.
  std::vector<std::uint32_t> chapterLines;
  // For each block of the book index (BOOK_INDEX_BLOCK bytes) up to the one
  // with the last CR: how many CRs lie before it.
  std::vector<std::uint32_t> linesBeforeBlock;
};

// Counts into `figures` a line of `count` bytes that starts `start` bytes
// into the output; `chapter` when its first byte is '~'. Every wrapper
// counts its lines this way.
void CountWrappedLine(WrappedText& figures, long long start, int count, bool chapter);

// WrapText that also fills `figures`; `bytes` grows while it runs, a few
// KiB at a time, so that a caller watching it can stop the input early.
int WrapText(ByteInput& input, std::FILE* output, int limit, WrappedText& figures);

// WrapText measuring with `widths` (a book's own font, see book_font.h)
// in place of CharWidthTable; -1 as well when a byte that may enter a line
// is narrower than 2 pixels.
int WrapText(ByteInput& input, std::FILE* output, int limit, WrappedText& figures,
             const std::array<int, 256>& widths);

// Widths that may change while WrapText runs: a build that learns the
// book's set only at the text's first character beyond ASCII gives the
// set's widths then, before any code above 0x7F reaches the wrap (the
// codes below have the same widths in every set).
class WrapWidths {
 public:
  WrapWidths();  // CharWidthTable's
  // False, keeping the widths so far, when a byte that may enter a line
  // is narrower than 2 pixels.
  bool Set(const std::array<int, 256>& widths);
  // As measured: line ends stop a line's sum.
  const std::array<int, 256>& measured() const { return measured_; }

 private:
  std::array<int, 256> measured_;
};

int WrapText(ByteInput& input, std::FILE* output, int limit, WrappedText& figures, const WrapWidths& widths);
