#include "builder/wrap_text.h"

#include <cstring>

#include "builder/char_width_table.h"

namespace {

// The line buffer holds kMaxLineLimit / 2 bytes only because no byte that
// enters a line is narrower than 2 pixels.
constexpr bool EveryLineByteIsAtLeastTwoPixelsWide() {
  for (int c = 1; c < 256; ++c) {
    if (c != '\n' && c != '\r' && CharWidthTable[c] < 2) return false;
  }
  return true;
}
static_assert(EveryLineByteIsAtLeastTwoPixelsWide());

bool IsBreakCharacter(int c) { return c == ' ' || c == '\t' || c == '-'; }

// One line being built. Bytes stay here until the line is cut or ended.
struct Line {
  unsigned char bytes[kMaxLineLimit / 2];
  int length = 0;
  int width = 0;
  // Bytes up to the last break opportunity; 0 when the line has none.
  int breakLength = 0;
  int breakWidth = 0;

  void WriteAndEnd(std::FILE* output, int count) {
    std::fwrite(bytes, 1, count, output);
    WriteByte('\r', output);
  }

  void End(std::FILE* output) {
    WriteAndEnd(output, length);
    length = width = breakLength = breakWidth = 0;
  }

  // Writes the line up to its last break and keeps the rest, which starts
  // the next line and counts as a break opportunity at its own end.
  void CutAtBreak(std::FILE* output) {
    WriteAndEnd(output, breakLength);
    length -= breakLength;
    std::memmove(bytes, bytes + breakLength, length);
    width -= breakWidth;
    breakLength = length;
    breakWidth = width;
  }
};

}  // namespace

int WrapText(ByteInput& input, std::FILE* output, int limit) {
  if (input.file() == nullptr || output == nullptr) return -1;
  if (limit < 1 || limit > kMaxLineLimit) return -1;

  Line line;
  int previous = EOF;
  for (int c; (c = input.Next()) != EOF; previous = c) {
    if (c == '\n') {
      if (previous != '\r') line.End(output);  // CR LF is one line end
      continue;
    }
    if (c == '\r') {
      line.End(output);
      continue;
    }
    if (c == '\0') continue;  // it would end the book early on the console

    line.bytes[line.length++] = static_cast<unsigned char>(c);
    line.width += CharWidthTable[c];
    if (line.width < limit) {
      if (IsBreakCharacter(c)) {
        line.breakLength = line.length;
        line.breakWidth = line.width;
      }
    } else if (line.breakLength != 0) {
      line.CutAtBreak(output);
    } else {
      line.End(output);  // no break on the line: cut behind this byte
    }
  }
  line.End(output);
  return 0;
}

int WrapText(std::FILE* input, std::FILE* output, int limit) {
  ByteInput bytes = ByteInput::Binary(input);
  return WrapText(bytes, output, limit);
}
