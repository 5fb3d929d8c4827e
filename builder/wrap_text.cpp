#include "builder/wrap_text.h"

#include <array>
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

// What the main loop must tell apart, looked up once per byte.
enum ByteKind : unsigned char {
  Glyph,           // goes into the line
  BreakCharacter,  // goes into the line and offers a break: space, tab, hyphen
  LineEnd,         // CR or LF
  Dropped,         // NUL: it would end the book early on the console
};

constexpr std::array<ByteKind, 256> MakeByteKinds() {
  std::array<ByteKind, 256> kinds{};
  kinds[' '] = kinds['\t'] = kinds['-'] = BreakCharacter;
  kinds['\r'] = kinds['\n'] = LineEnd;
  kinds['\0'] = Dropped;
  return kinds;
}

constexpr std::array<ByteKind, 256> kByteKinds = MakeByteKinds();

// Writes `count` bytes of the line, then the CR that ends it.
void WriteLine(const unsigned char* bytes, int count, std::FILE* output) {
  WriteBytes(bytes, count, output);
  WriteByte('\r', output);
}

}  // namespace

int WrapText(ByteInput& input, std::FILE* output, int limit) {
  if (input.file() == nullptr || output == nullptr) return -1;
  if (limit < 1 || limit > kMaxLineLimit) return -1;

  // The line being built: its bytes not yet written, their width, and the
  // bytes up to its last break opportunity (breakLength 0: none). These are
  // plain locals so that they stay in registers while bytes are stored.
  unsigned char line[kMaxLineLimit / 2];
  int length = 0;
  int width = 0;
  int breakLength = 0;
  int breakWidth = 0;

  int previous = EOF;  // consulted only to join CR LF into one line end
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    for (unsigned char c : block) {
      bool secondHalfOfCrLf = c == '\n' && previous == '\r';
      previous = c;
      ByteKind kind = kByteKinds[c];
      if (kind == Dropped || secondHalfOfCrLf) continue;
      if (kind == LineEnd) {
        WriteLine(line, length, output);
        length = width = breakLength = breakWidth = 0;
        continue;
      }

      line[length++] = c;
      width += CharWidthTable[c];
      if (width < limit) {
        // Without a branch: spaces come too irregularly to predict.
        bool isBreak = kind == BreakCharacter;
        breakLength = isBreak ? length : breakLength;
        breakWidth = isBreak ? width : breakWidth;
      } else if (breakLength != 0) {
        // Cut at the last break. The rest starts the next line, and its end
        // counts as a break opportunity although it need not be a break
        // character.
        WriteLine(line, breakLength, output);
        length -= breakLength;
        std::memmove(line, line + breakLength, length);
        width -= breakWidth;
        breakLength = length;
        breakWidth = width;
      } else {
        // No break on the line: cut behind the byte that reached the limit.
        WriteLine(line, length, output);
        length = width = breakLength = breakWidth = 0;
      }
    }
  }
  WriteLine(line, length, output);
  return 0;
}

int WrapText(std::FILE* input, std::FILE* output, int limit) {
  ByteInput bytes = ByteInput::Binary(input);
  return WrapText(bytes, output, limit);
}
