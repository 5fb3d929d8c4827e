#include "builder/unwrap_text.h"

int UnwrapText(ByteInput& input, std::FILE* output) {
  if (input.file() == nullptr || output == nullptr) return -1;

  // Line ends read since the last other byte. Only 0, 1 and "2 or more"
  // matter, so it stops counting at 2.
  int pendingLineEnds = 0;
  int previous = EOF;
  for (int c; (c = input.Next()) != EOF; previous = c) {
    if (c == '\r' || c == '\n') {
      bool endsLine = !(c == '\n' && previous == '\r');  // CR LF is one line end
      if (endsLine && pendingLineEnds < 2) ++pendingLineEnds;
      continue;
    }
    if (pendingLineEnds == 2) {
      WriteByte('\n', output);
      WriteByte('\n', output);
    } else if (pendingLineEnds == 1) {
      WriteByte(' ', output);
    }
    pendingLineEnds = 0;
    WriteByte(c, output);
  }
  return 0;
}

int UnwrapText(std::FILE* input, std::FILE* output) {
  ByteInput bytes = ByteInput::Binary(input);
  return UnwrapText(bytes, output);
}
