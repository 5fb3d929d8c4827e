#include "fuzz/properties.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "builder/charset/char_width_table.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBreak(char c) { return c == ' ' || c == '\t' || c == '-'; }
int Width(char c) { return CharWidthTable[static_cast<unsigned char>(c)]; }

int WidthOf(std::string_view line) {
  int width = 0;
  for (char c : line) width += Width(c);
  return width;
}

std::string LineFault(std::string_view line, int limit, int number) {
  const int width = WidthOf(line);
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
      case '\t':
      case '\n':
      case '\r': return;
      case ' ':
      case ';':
        if (state == kEntity) Pop();
        else if (state != kText) Append(c);
        return;
      case '"':
        if (state == kTag) Push(kDoubleQuoted);
        else if (state == kDoubleQuoted) Pop();
        return;
      case '\'':
        if (state == kTag) Push(kSingleQuoted);
        else if (state == kSingleQuoted) Pop();
        return;
      case '&':
      case '<':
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

  // The input as lines: NULs out (each still counts as the byte before an
  // LF, so CR NUL LF is two line ends), each line end one CR, and the final CR.
  std::string lines;
  char previous = 0;
  for (char c : input) {
    if (c == '\r' || (c == '\n' && previous != '\r')) lines += '\r';
    else if (c != '\n' && c != '\0') lines += c;
    previous = c;
  }
  lines += '\r';

  // The output must be those lines with CRs put in at cuts. A cut follows
  // the byte that brought the line to the limit, or the break before it,
  // so in a run of CRs only the first can be one, and the line it ends,
  // with the next line (which begins with the rest of the cut line), must
  // reach the limit.
  std::size_t in = 0;
  for (std::size_t out = 0; out < output.size();) {
    if (output[out] != '\r') {
      if (in == lines.size() || lines[in] != output[out]) {
        return "byte " + std::to_string(out) + " of the output is not the input's next byte";
      }
      ++out, ++in;
      continue;
    }
    std::size_t run = std::min(output.find_first_not_of('\r', out), output.size()) - out;
    std::size_t inputRun = std::min(lines.find_first_not_of('\r', in), lines.size()) - in;
    if (run == inputRun + 1 && out > 0) {
      std::size_t lineStart = output.rfind('\r', out - 1) + 1;  // npos + 1 = 0
      std::size_t next = inputRun == 0 ? output.find('\r', out + 1) - (out + 1) : 0;
      int widths = WidthOf(output.substr(lineStart, out - lineStart)) + WidthOf(output.substr(out + 1, next));
      if (widths < limit) {
        return "the line before byte " + std::to_string(out) +
               " was cut although with the next one it stays below the limit";
      }
    } else if (run != inputRun) {
      return "the CRs at byte " + std::to_string(out) + " do not match the input's line ends";
    }
    out += run;
    in += inputRun;
  }
  if (in != lines.size()) return "the output ends before the input's bytes do";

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
    return "the output holds " + std::to_string(lineFeeds) + " LFs for " + std::to_string(model.lineFeeds) +
           " BR and P tags";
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
