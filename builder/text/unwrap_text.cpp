#include "builder/text/unwrap_text.h"

#include <algorithm>
#include <vector>

namespace {

bool IsLineEndByte(unsigned char c) { return c == '\r' || c == '\n'; }

// The unwrapping, a block at a time.
class Unwrapper {
 public:
  explicit Unwrapper(std::FILE* output) : output_(output) {}

  void Feed(const unsigned char* next, const unsigned char* end) {
    while (next != end) {
      if (IsLineEndByte(*next)) {
        bool secondHalfOfCrLf = *next == '\n' && previous_ == '\r';
        if (!secondHalfOfCrLf && pendingLineEnds_ < 2) ++pendingLineEnds_;
        previous_ = *next++;
        continue;
      }
      if (pendingLineEnds_ == 2) {
        WriteByte('\n', output_);
        WriteByte('\n', output_);
      } else if (pendingLineEnds_ == 1) {
        WriteByte(' ', output_);
      }
      pendingLineEnds_ = 0;
      // Everything up to the next line end passes unchanged.
      const unsigned char* run = next;
      while (next != end && !IsLineEndByte(*next)) ++next;
      WriteBytes(run, next - run, output_);
      previous_ = next[-1];
    }
  }

 private:
  std::FILE* output_;
  // Line ends read since the last other byte. Only 0, 1 and "2 or more"
  // matter, so it stops counting at 2.
  int pendingLineEnds_ = 0;
  int previous_ = EOF;  // consulted only to join CR LF into one line end
};

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

}  // namespace

int UnwrapText(ByteInput& input, std::FILE* output) {
  if (input.file() == nullptr || output == nullptr) return -1;
  Unwrapper unwrapper(output);
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    unwrapper.Feed(block.begin(), block.end());
  }
  return 0;
}

UnwrapDecision DecideUnwrap(std::string_view text) {
  // The lines, without their trailing blanks; an empty line is 0 long.
  struct Line {
    int length;
    int firstWord;  // the length of its first word
  };
  std::vector<Line> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    while (end < text.size() && !IsLineEndByte(static_cast<unsigned char>(text[end]))) ++end;
    std::size_t last = end;
    while (last > at && IsBlank(static_cast<unsigned char>(text[last - 1]))) --last;
    std::size_t word = at;
    while (word < last && IsBlank(static_cast<unsigned char>(text[word]))) ++word;
    std::size_t wordEnd = word;
    while (wordEnd < last && !IsBlank(static_cast<unsigned char>(text[wordEnd]))) ++wordEnd;
    lines.push_back({static_cast<int>(last - at), static_cast<int>(wordEnd - word)});
    at = end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2
                                                                                                  : end + 1;
  }
  UnwrapDecision decision;
  std::vector<int> lengths;
  for (const Line& line : lines) {
    if (line.length > 0) lengths.push_back(line.length);
  }
  if (lengths.size() < 20) {
    decision.reason = "too few lines to tell how they were broken";
    return decision;
  }
  // The width the lines were broken at: what all but the longest few stay
  // within (a long line here and there, a wide table row, is no width).
  std::sort(lengths.begin(), lengths.end());
  const int width = lengths[lengths.size() * 98 / 100];
  decision.width = width;
  if (width > 200) {
    decision.reason = "its lines are paragraphs already";
    return decision;
  }
  if (width < 45) {
    decision.reason = "its lines are too short to have been broken at a width";
    return decision;
  }
  // A line of wrapped prose ends because the next word would not have
  // fitted; a verse line ends where the verse does, with room to spare.
  int pairs = 0, nextWordFitted = 0, nearWidth = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].length == 0 || lines[i + 1].length == 0) continue;
    ++pairs;
    if (lines[i].length + 1 + lines[i + 1].firstWord <= width) ++nextWordFitted;
    if (lines[i].length >= width * 3 / 4) ++nearWidth;
  }
  if (pairs < 10) {
    decision.reason = "its paragraphs are one line each";
    return decision;
  }
  if (nextWordFitted * 5 > pairs || nearWidth * 2 < pairs) {
    decision.reason = "its lines end where their sense does (verse or set lines)";
    return decision;
  }
  decision.unwrap = true;
  decision.reason = "lines were broken at " + std::to_string(width) + " characters";
  return decision;
}

int UnwrapTextIfWrapped(ByteInput& input, std::FILE* output, UnwrapDecision& decision) {
  if (input.file() == nullptr || output == nullptr) return -1;
  std::string start;
  ByteBlock block = input.NextBlock();
  for (; !block.empty() && start.size() < kUnwrapSampleBytes; block = input.NextBlock()) {
    start.append(reinterpret_cast<const char*>(block.begin()), block.end() - block.begin());
  }
  decision = DecideUnwrap(std::string_view(start).substr(0, kUnwrapSampleBytes));
  const auto* bytes = reinterpret_cast<const unsigned char*>(start.data());
  if (!decision.unwrap) {
    WriteBytes(bytes, start.size(), output);
    for (; !block.empty(); block = input.NextBlock()) {
      WriteBytes(block.begin(), block.end() - block.begin(), output);
    }
    return 0;
  }
  Unwrapper unwrapper(output);
  unwrapper.Feed(bytes, bytes + start.size());
  for (; !block.empty(); block = input.NextBlock()) unwrapper.Feed(block.begin(), block.end());
  return 0;
}

int UnwrapText(std::FILE* input, std::FILE* output) {
  ByteInput bytes = ByteInput::Binary(input);
  return UnwrapText(bytes, output);
}
