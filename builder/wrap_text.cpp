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

  // A CR LF pair is one line end: after a CR, an LF that follows directly
  // is skipped. `crEndedBlock` carries a CR at a block's end to the next.
  bool crEndedBlock = false;
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    const unsigned char* next = block.begin();
    const unsigned char* end = block.end();
    if (crEndedBlock && *next == '\n') ++next;
    crEndedBlock = false;
    while (next != end) {
      unsigned char c = *next++;
      ByteKind kind = kByteKinds[c];
      if (kind >= LineEnd) {
        if (kind == Dropped) continue;
        if (c == '\r') {
          if (next == end) {
            crEndedBlock = true;
          } else if (*next == '\n') {
            ++next;
          }
        }
        WriteLine(line, length, output);
        length = width = breakLength = breakWidth = 0;
        continue;
      }

      line[length++] = c;
      width += CharWidthTable[c];
      if (width < limit) {
        // At a break character, the break moves here. Spaces come too
        // irregularly for a branch to predict, so this selects with a mask
        // (all ones at a break character, else zero) instead of branching.
        int atBreak = -static_cast<int>(kind == BreakCharacter);
        breakLength ^= (breakLength ^ length) & atBreak;
        breakWidth ^= (breakWidth ^ width) & atBreak;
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
