#include "builder/unwrap_text.h"

namespace {
bool IsLineEndByte(unsigned char c) { return c == '\r' || c == '\n'; }
}  // namespace

int UnwrapText(ByteInput& input, std::FILE* output) {
  if (input.file() == nullptr || output == nullptr) return -1;

  // Line ends read since the last other byte. Only 0, 1 and "2 or more"
  // matter, so it stops counting at 2.
  int pendingLineEnds = 0;
  int previous = EOF;  // consulted only to join CR LF into one line end
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    const unsigned char* next = block.begin();
    while (next != block.end()) {
      if (IsLineEndByte(*next)) {
        bool secondHalfOfCrLf = *next == '\n' && previous == '\r';
        if (!secondHalfOfCrLf && pendingLineEnds < 2) ++pendingLineEnds;
        previous = *next++;
        continue;
      }
      if (pendingLineEnds == 2) {
        WriteByte('\n', output);
        WriteByte('\n', output);
      } else if (pendingLineEnds == 1) {
        WriteByte(' ', output);
      }
      pendingLineEnds = 0;
      // Everything up to the next line end passes unchanged.
      const unsigned char* run = next;
      while (next != block.end() && !IsLineEndByte(*next)) ++next;
      WriteBytes(run, next - run, output);
      previous = next[-1];
    }
  }
  return 0;
}

int UnwrapText(std::FILE* input, std::FILE* output) {
  ByteInput bytes = ByteInput::Binary(input);
  return UnwrapText(bytes, output);
}
