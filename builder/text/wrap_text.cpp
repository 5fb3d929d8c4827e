#include "builder/text/wrap_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "builder/charset/char_width_table.h"
#include "reader/reader_layout.h"

// How the wrapper is built. The rule of record is the plain one: append the
// bytes of a line one by one, remember the last break opportunity, and cut
// the line when a byte brings its width to the limit (WrapText in
// wrap_text.h; ReferenceWrap in the tests follows it step by step). What
// follows is an optimisation of that rule, and only that: the tests compare
// the two on random input, and the wrapper's fuzz target checks every output
// against the rule's properties. Following the rule literally costs a
// handful of branches per byte, one of them on spaces, which come too
// irregularly to predict. Instead:
//
//   - the inner loop only adds widths until the line reaches the limit, four
//     bytes at a time. CR, LF and NUL count as very wide, and so does a
//     sentinel behind each block, so that the one comparison with the limit
//     also stops the loop there;
//   - only then does it look back for the last break character, back to
//     the end of a remainder that the line may have started with. Every
//     byte between there and the one that reached the limit kept the line
//     below the limit, so every break character found there offered a break;
//   - a line is copied straight from the input block to the output; only
//     the part of a line that a block end interrupts is kept in the line
//     buffer until the next block.
//
// Positions count bytes from the start of the line: the buffered part
// (`carried`) first, then the bytes from `lineStart` in the current block.

namespace {

// Larger than any line can get, and small enough that sums stay far from
// overflow.
constexpr int kStopWidth = 1 << 16;

constexpr std::array<int, 256> MakeLoopWidths(const std::array<int, 256>& table) {
  std::array<int, 256> widths{};
  for (int c = 0; c < 256; ++c) widths[c] = table[c];
  widths['\r'] = widths['\n'] = widths['\0'] = kStopWidth;
  return widths;
}

constexpr std::array<int, 256> kLoopWidths = MakeLoopWidths(CharWidthTable);

// The line buffer holds kMaxLineLimit / 2 bytes only because no byte that
// enters a line is narrower than 2 pixels (NUL never enters one).
constexpr bool EveryLineByteIsAtLeastTwoPixelsWide() {
  for (int c = 1; c < 256; ++c) {
    if (c != '\n' && c != '\r' && CharWidthTable[c] < 2) return false;
  }
  return true;
}
static_assert(EveryLineByteIsAtLeastTwoPixelsWide());

constexpr unsigned char kSentinel = '\n';

bool IsBreakCharacter(unsigned char c) { return c == ' ' || c == '\t' || c == '-'; }

class Wrapper {
 public:
  Wrapper(std::FILE* output, int limit, WrappedText* figures, const std::array<int, 256>& loopWidths)
      : output_(output), limit_(limit), figures_(figures), widths_(loopWidths) {}

  // Wraps one block of input. The line that its end interrupts is kept.
  void Wrap(unsigned char* next, unsigned char* end) {
    if (crEndedLastBlock_ && *next == '\n') ++next;  // the LF of a CR LF pair
    crEndedLastBlock_ = false;

    *end = kSentinel;
    unsigned char* lineStart = next;
    for (;;) {
      int width = width_;
      unsigned char* at = next;
      for (;;) {
        // Four bytes at a time while together they stay below the limit,
        // then one at a time to find the byte that reached it. The sentinel
        // stops the four-byte step in time; what lies behind it is scratch.
        int four = width + widths_[at[0]] + widths_[at[1]] + widths_[at[2]] + widths_[at[3]];
        if (four < limit_) {
          width = four;
          at += 4;
          continue;
        }
        do {
          width += widths_[*at++];
        } while (width < limit_);
        break;
      }
      unsigned char* stop = at - 1;  // the byte that stopped the loop
      next = at;

      if (stop == end) {
        width_ = width - kStopWidth;
        Carry(lineStart, end);
        return;
      }
      if (*stop == '\0') {
        // A NUL would end the book early on the console: it is left out,
        // and the line goes on behind it as behind a block end.
        width_ = width - kStopWidth;
        Carry(lineStart, stop);
        lineStart = next;
        continue;
      }
      if (*stop == '\r' || *stop == '\n') {
        EndLine(LengthBefore(stop, lineStart), lineStart);
        if (*stop == '\r') {
          if (next == end) {
            crEndedLastBlock_ = true;
          } else if (*next == '\n') {
            ++next;
          }
        }
        lineStart = next;
        continue;
      }
      lineStart = Cut(LengthBefore(stop, lineStart) + 1, lineStart);
    }
  }

  // Ends the last line, at the end of the input, and writes what is left.
  void Finish() {
    EndLine(carried_, line_);
    Flush();
  }

 private:
  int LengthBefore(const unsigned char* at, const unsigned char* lineStart) const {
    return carried_ + static_cast<int>(at - lineStart);
  }

  unsigned char ByteAt(int position, const unsigned char* lineStart) const {
    return position < carried_ ? line_[position] : lineStart[position - carried_];
  }

  // Writes the first `count` bytes of the line and a CR.
  void WriteLine(int count, const unsigned char* lineStart) {
    if (pendingLength_ + count + 1 > kPendingSize) Flush();
    if (figures_ != nullptr) Count(count, lineStart);
    int fromBuffer = std::min(count, carried_);
    std::memcpy(pending_ + pendingLength_, line_, fromBuffer);
    std::memcpy(pending_ + pendingLength_ + fromBuffer, lineStart, count - fromBuffer);
    pendingLength_ += count;
    pending_[pendingLength_++] = '\r';
  }

  // Writes the line's `length` bytes and a CR; the next line starts empty.
  void EndLine(int length, const unsigned char* lineStart) {
    WriteLine(length, lineStart);
    carried_ = width_ = remainderEnd_ = 0;
  }

  // The byte at position `length` - 1 brought the line of `length` bytes to
  // the limit. Cuts at the last break opportunity: behind the last break
  // character, or at the end of a carried remainder if none follows it; the
  // rest (the remainder) starts the next line. Without one, cuts behind that
  // byte. Returns where the next line starts in the block.
  unsigned char* Cut(int length, unsigned char* lineStart);

  void Flush() {
    WriteBytes(pending_, pendingLength_, output_);
    if (figures_ != nullptr) figures_->bytes += pendingLength_;
    pendingLength_ = 0;
  }

  // Counts the line of `count` bytes about to be written.
  void Count(int count, const unsigned char* lineStart) {
    CountWrappedLine(*figures_, figures_->bytes + pendingLength_, count,
                     count > 0 && (carried_ > 0 ? line_[0] : lineStart[0]) == '~');
  }

  // Moves bytes of the unfinished line from the block into the buffer.
  void Carry(const unsigned char* lineStart, const unsigned char* end) {
    std::memcpy(line_ + carried_, lineStart, end - lineStart);
    carried_ += static_cast<int>(end - lineStart);
  }

  std::FILE* output_;
  int limit_;
  WrappedText* figures_;                // null when nobody counts
  const std::array<int, 256>& widths_;  // the font's widths, line ends as kStopWidth
  unsigned char line_[kMaxLineLimit / 2];
  int carried_ = 0;  // bytes of the line in line_
  int width_ = 0;    // width of the line so far, at block ends
  // Length of the remainder that the last cut carried to this line: its end
  // is a break opportunity, although it need not be a break character. 0
  // when the line did not start with one.
  int remainderEnd_ = 0;
  bool crEndedLastBlock_ = false;
  // Finished lines not yet handed to the stream: one call per few thousand
  // bytes costs less than two calls per line.
  static constexpr int kPendingSize = 16 * 1024;
  unsigned char pending_[kPendingSize];
  int pendingLength_ = 0;
};

unsigned char* Wrapper::Cut(int length, unsigned char* lineStart) {
  int remainderWidth = widths_[ByteAt(length - 1, lineStart)];
  int breakLength = remainderEnd_;
  for (int position = length - 2; position >= remainderEnd_; --position) {
    unsigned char c = ByteAt(position, lineStart);
    if (IsBreakCharacter(c)) {
      breakLength = position + 1;
      break;
    }
    remainderWidth += widths_[c];
  }

  if (breakLength == 0) {
    // No break on the line: cut behind the byte that reached the limit.
    unsigned char* next = lineStart + (length - carried_);
    EndLine(length, lineStart);
    return next;
  }

  WriteLine(breakLength, lineStart);
  width_ = remainderWidth;
  remainderEnd_ = length - breakLength;
  if (breakLength >= carried_) {
    lineStart += breakLength - carried_;
    carried_ = 0;
  } else {
    std::memmove(line_, line_ + breakLength, carried_ - breakLength);
    carried_ -= breakLength;
  }
  return lineStart;
}

}  // namespace

void CountWrappedLine(WrappedText& figures, long long start, int count, bool chapter) {
  // Every block that starts at or before this CR and has no count yet has
  // the CRs before this one before it.
  std::vector<std::uint32_t>& blocks = figures.linesBeforeBlock;
  while (static_cast<long long>(blocks.size()) * BOOK_INDEX_BLOCK <= start + count) {
    blocks.push_back(static_cast<std::uint32_t>(figures.lines));
  }
  ++figures.lines;
  if (chapter) figures.chapterLines.push_back(static_cast<std::uint32_t>(start));
}

namespace {

int Wrap(ByteInput& input, std::FILE* output, int limit, WrappedText* figures,
         const std::array<int, 256>& loopWidths) {
  if (input.file() == nullptr || output == nullptr) return -1;
  if (limit < 1 || limit > kMaxLineLimit) return -1;
  Wrapper wrapper(output, limit, figures, loopWidths);
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    wrapper.Wrap(block.begin(), block.end());
  }
  wrapper.Finish();
  return 0;
}

}  // namespace

WrapWidths::WrapWidths() : measured_(kLoopWidths) {}

bool WrapWidths::Set(const std::array<int, 256>& widths) {
  for (int c = 1; c < 256; ++c) {
    if (c != '\n' && c != '\r' && widths[c] < 2) return false;
  }
  measured_ = MakeLoopWidths(widths);
  return true;
}

int WrapText(ByteInput& input, std::FILE* output, int limit) {
  return Wrap(input, output, limit, nullptr, kLoopWidths);
}

int WrapText(ByteInput& input, std::FILE* output, int limit, WrappedText& figures) {
  return Wrap(input, output, limit, &figures, kLoopWidths);
}

int WrapText(ByteInput& input, std::FILE* output, int limit, WrappedText& figures,
             const std::array<int, 256>& widths) {
  WrapWidths measured;
  if (!measured.Set(widths)) return -1;
  return Wrap(input, output, limit, &figures, measured.measured());
}

int WrapText(ByteInput& input, std::FILE* output, int limit, WrappedText& figures, const WrapWidths& widths) {
  return Wrap(input, output, limit, &figures, widths.measured());
}

int WrapText(std::FILE* input, std::FILE* output, int limit) {
  ByteInput bytes = ByteInput::Binary(input);
  return WrapText(bytes, output, limit);
}
