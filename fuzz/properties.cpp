#include "fuzz/properties.h"

#include <cstdio>
#include <cstdlib>

#include "builder/char_width_table.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBreak(char c) { return c == ' ' || c == '\t' || c == '-'; }
int Width(char c) { return CharWidthTable[static_cast<unsigned char>(c)]; }

std::string Removed(std::string_view bytes, std::string_view unwanted) {
  std::string kept;
  for (char c : bytes) {
    if (unwanted.find(c) == std::string_view::npos) kept += c;
  }
  return kept;
}

// Line ends as the stages count them: CR, or LF not straight after a CR.
int CountLineEnds(std::string_view bytes) {
  int count = 0;
  char previous = 0;
  for (char c : bytes) {
    if (c == '\r' || (c == '\n' && previous != '\r')) ++count;
    previous = c;
  }
  return count;
}

std::string LineFault(std::string_view line, int limit, int number) {
  int width = 0;
  for (char c : line) width += Width(c);
  if (width < limit) return {};
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    if (IsBreak(line[i])) {
      return "line " + std::to_string(number) + " is " + std::to_string(width) +
             " pixels wide although it has a break at byte " + std::to_string(i);
    }
  }
  if (width - Width(line.back()) >= limit) {
    return "line " + std::to_string(number) + " is " + std::to_string(width) +
           " pixels wide: it reached the limit before its last byte";
  }
  return {};
}

// The name buffer and state stack of the HTML stage, only as far as they
// decide which tag closings stand for a line feed.
class TagModel {
 public:
  int lineFeeds = 0;

  void Take(unsigned char c) {
    State state = depth_ == 0 ? kText : stack_[depth_ - 1];
    bool quoted = state == kDoubleQuoted || state == kSingleQuoted;
    switch (c) {
      case '\t': case '\n': case '\r': return;
      case ' ': case ';':
        if (state == kEntity) Pop(); else if (state != kText) Append(c);
        return;
      case '"':
        if (state == kTag) Push(kDoubleQuoted); else if (state == kDoubleQuoted) Pop();
        return;
      case '\'':
        if (state == kTag) Push(kSingleQuoted); else if (state == kSingleQuoted) Pop();
        return;
      case '&': case '<':
        if (quoted) {
          Append(c);
        } else {
          Push(c == '<' ? kTag : kEntity);
          length_ = 0;
        }
        return;
      case '>':
        if (state == kTag) {
          if (StandsForLineFeed()) ++lineFeeds;
          Pop();
        }
        return;
      default:
        if (state != kText) Append(c);
    }
  }

 private:
  enum State { kText, kTag, kEntity, kDoubleQuoted, kSingleQuoted };
  static constexpr int kDepth = 7;     // a deeper push forgets the outermost state
  static constexpr int kLength = 255;  // further bytes of a name are dropped

  void Push(State state) {
    if (depth_ == kDepth) {
      for (int i = 1; i < kDepth; ++i) stack_[i - 1] = stack_[i];
      --depth_;
    }
    stack_[depth_++] = state;
  }
  void Pop() {
    if (depth_ > 0) --depth_;
  }
  void Append(unsigned char c) {
    if (length_ < kLength) name_[length_++] = static_cast<char>(c);
  }
  // "br" or "p", in any case, with one '/' in front or none; the text ends
  // at its first NUL.
  bool StandsForLineFeed() const {
    std::string text(name_, length_);
    text = text.substr(0, text.find('\0'));
    if (!text.empty() && text[0] == '/') text.erase(0, 1);
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text == "br" || text == "p";
  }

  State stack_[kDepth] = {};
  int depth_ = 0;
  char name_[kLength] = {};
  int length_ = 0;
};

}  // namespace

std::string WrappedTextFault(std::string_view input, std::string_view output, int limit) {
  if (output.empty() || output.back() != '\r') return "the output does not end with CR";
  if (output.find('\n') != std::string_view::npos) return "the output holds an LF";
  if (output.find('\0') != std::string_view::npos) return "the output holds a NUL";
  if (Removed(output, "\r") != Removed(input, std::string_view("\r\n\0", 3))) {
    return "the output's bytes other than CR are not the input's other than CR, LF and NUL";
  }
  // A NUL is left out only after it counted as the byte before an LF, so
  // CR NUL LF is two line ends: count them in the input as it came.
  if (CountLineEnds(output) < CountLineEnds(input) + 1) {
    return "the output has fewer lines than the input has line ends, plus one";
  }
  int number = 0;
  for (std::size_t start = 0; start < output.size(); ++number) {
    std::size_t end = output.find('\r', start);
    if (std::string fault = LineFault(output.substr(start, end - start), limit, number); !fault.empty()) {
      return fault;
    }
    start = end + 1;
  }
  return {};
}

std::string UnwrappedTextFault(std::string_view input, std::string_view output) {
  if (output.find('\r') != std::string_view::npos) return "the output holds a CR";
  std::string expected;
  int pending = 0;
  char previous = 0;
  for (char c : input) {
    if (IsLineEnd(c)) {
      if (!(c == '\n' && previous == '\r')) ++pending;
    } else {
      expected += pending == 0 ? "" : pending == 1 ? " " : "\n\n";
      expected += c;
      pending = 0;
    }
    previous = c;
  }
  if (output != expected) return "the output is not the input with its line-end runs replaced";
  return {};
}

std::string HtmlTextFault(std::string_view input, std::string_view output) {
  TagModel model;
  for (char c : input) model.Take(static_cast<unsigned char>(c));
  long lineFeeds = 0;
  for (char c : output) lineFeeds += c == '\n';
  if (lineFeeds != model.lineFeeds) {
    return "the output holds " + std::to_string(lineFeeds) + " LFs for " +
           std::to_string(model.lineFeeds) + " BR and P tags";
  }
  if (input.find_first_of("<&") == std::string_view::npos) {
    std::string expected;
    for (char c : input) expected += (IsLineEnd(c) || c == '\t' || c == ' ') ? ' ' : c;
    if (!input.empty() && expected.back() == ' ') expected.pop_back();
    if (output != expected) return "plain text without markup did not pass unchanged";
  }
  return {};
}

std::string TextModeBytes(std::string_view source) {
  source = source.substr(0, source.find('\x1A'));
  std::string bytes;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (!(source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n')) bytes += source[i];
  }
  return bytes;
}

void ReportFault(const char* target, const std::string& fault, std::size_t inputSize) {
  std::fprintf(stderr, "%s: %s (input of %zu bytes)\n", target, fault.c_str(), inputSize);
  std::abort();
}
