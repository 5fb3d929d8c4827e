// The optimal LZ77 parse of the reader's encoder against a greedy parse
// (longest match at each position) and a greedy parse with one step of
// lookahead, on the reader font strip and on text. Prints stream sizes and
// the optimal encoder's time.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reader/font/glyph_strip.h"
#include "reader/image/lz77.h"

namespace {

std::size_t LongestMatch(const std::vector<std::uint8_t>& data, std::size_t i) {
  std::size_t best = 0;
  const std::size_t limit = std::min(kLz77MaxLength, data.size() - i);
  for (std::size_t d = 1; d <= std::min(i, kLz77MaxDistance) && best < limit; ++d) {
    std::size_t length = 0;
    while (length < limit && data[i + length] == data[i + length - d]) ++length;
    best = std::max(best, length);
  }
  return best >= kLz77MinLength ? best : 0;
}

// Stream size of a greedy parse; with `lookahead`, a match is put off by a
// literal when the next position has a longer one.
std::size_t GreedySize(const std::vector<std::uint8_t>& data, bool lookahead) {
  std::size_t literals = 0, copies = 0;
  for (std::size_t i = 0; i < data.size();) {
    const std::size_t here = LongestMatch(data, i);
    if (here == 0 || (lookahead && i + 1 < data.size() && LongestMatch(data, i + 1) > here)) {
      ++literals, ++i;
    } else {
      ++copies, i += here;
    }
  }
  return kLz77HeaderSize + literals + 2 * copies + (literals + copies + 7) / 8;
}

void Report(const char* name, const std::vector<std::uint8_t>& data) {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t optimal = Lz77Compress(data).size();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const std::size_t greedy = GreedySize(data, false), lookahead = GreedySize(data, true);
  std::printf("%-22s %7zu bytes -> optimal %6zu (%.1f ms), greedy %6zu (+%zu), lookahead %6zu (+%zu)\n", name,
              data.size(), optimal, ms, greedy, greedy - optimal, lookahead, lookahead - optimal);
}

}  // namespace

int main(int argc, char** argv) {
  Report("reader font strip", MakeGlyphStrip());
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> text{std::istreambuf_iterator<char>(in), {}};
    text.resize(std::min<std::size_t>(text.size(), 65536));
    Report("sample book, 64 KiB", text);
  }
  return 0;
}
