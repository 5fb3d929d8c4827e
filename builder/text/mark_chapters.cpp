#include "builder/text/mark_chapters.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLongestHeading = 72;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// `word` spelled as `expected` (capitalised) or in capitals.
bool IsWordAs(std::string_view word, std::string_view expected) {
  if (word.size() != expected.size()) return false;
  bool capitals = word.size() > 1 && IsUpper(word[1]);
  for (std::size_t i = 0; i < word.size(); ++i) {
    char want = expected[i];
    if (i == 0 || capitals) want = static_cast<char>(want - 'a' + 'A');
    if (word[i] != want) return false;
  }
  return true;
}

bool IsRoman(std::string_view word) {
  // Canonical numerals only: the value written back must give the word.
  auto value = [](char c) {
    switch (c) {
      case 'I': return 1;
      case 'V': return 5;
      case 'X': return 10;
      case 'L': return 50;
      case 'C': return 100;
      case 'D': return 500;
      case 'M': return 1000;
      default: return 0;
    }
  };
  if (word.empty() || word.size() > 12) return false;
  int total = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    int v = value(word[i]);
    if (v == 0) return false;
    int next = i + 1 < word.size() ? value(word[i + 1]) : 0;
    total += v < next ? -v : v;
  }
  if (total <= 0 || total >= 4000) return false;
  static const char* const kThousands[] = {"", "M", "MM", "MMM"};
  static const char* const kHundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
  static const char* const kTens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
  static const char* const kOnes[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  std::string canonical = std::string(kThousands[total / 1000]) + kHundreds[total / 100 % 10] +
                          kTens[total / 10 % 10] + kOnes[total % 10];
  return canonical == word;
}

bool IsNumberWord(std::string_view word) {
  static const char* const kWords[] = {
      "one",        "two",       "three",     "four",        "five",       "six",        "seven",     "eight",
      "nine",       "ten",       "eleven",    "twelve",      "thirteen",   "fourteen",   "fifteen",   "sixteen",
      "seventeen",  "eighteen",  "nineteen",  "twenty",      "thirty",     "forty",      "fifty",     "sixty",
      "seventy",    "eighty",    "ninety",    "first",       "second",     "third",      "fourth",    "fifth",
      "sixth",      "seventh",   "eighth",    "ninth",       "tenth",      "eleventh",   "twelfth",   "thirteenth",
      "fourteenth", "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth", "twentieth", "thirtieth",
      "last",       "final"};
  // "Twenty-One": each part a number word.
  std::size_t dash = word.find('-');
  if (dash != std::string_view::npos) {
    return IsNumberWord(word.substr(0, dash)) && IsNumberWord(word.substr(dash + 1));
  }
  std::string lower;
  for (char c : word) lower += IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
  for (const char* known : kWords) {
    if (lower == known && (IsWordAs(word, known) || word == lower)) return true;
  }
  return false;
}

bool IsNumber(std::string_view word) {
  if (word.empty()) return false;
  bool digits = word.size() <= 4;
  for (char c : word) digits = digits && IsDigit(c);
  return digits || IsRoman(word) || IsNumberWord(word);
}

// What may follow a heading's number (or PROLOGUE): nothing, or a title
// that starts like one, with punctuation before it or not. A lower-case
// word goes on a sentence ("Part 2, the last one, was worse.").
bool IsTitleAfter(std::string_view rest) {
  if (rest.empty()) return true;
  if (rest[0] == '.' || rest[0] == ':' || rest[0] == ',' || rest[0] == ')') {
    rest.remove_prefix(1);
    if (rest.empty()) return true;
  }
  if (!IsBlank(rest[0])) return false;
  rest = Trimmed(rest);
  if (rest.empty()) return true;
  char first = rest[0];
  return IsUpper(first) || IsDigit(first) || first == '-' || first == '"' || first == '\'' || first == '(' ||
         first == '[' || static_cast<unsigned char>(first) >= 0x80;
}

std::string_view FirstWord(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && (IsLetter(text[end]) || IsDigit(text[end]) || text[end] == '-')) ++end;
  return text.substr(0, end);
}

// The heading's text after its Markdown '#'s, or empty if it is not one.
std::string_view MarkdownHeading(std::string_view line) {
  std::size_t hashes = 0;
  while (hashes < line.size() && line[hashes] == '#') ++hashes;
  if (hashes == 0 || hashes > 6 || hashes == line.size() || !IsBlank(line[hashes])) return {};
  std::string_view text = Trimmed(line.substr(hashes));
  while (!text.empty() && text.back() == '#') text.remove_suffix(1);  // "## Title ##"
  return Trimmed(text);
}

}  // namespace

bool LooksLikeHeading(std::string_view line) {
  line = Trimmed(line);
  if (line.empty() || line.size() > kLongestHeading) return false;
  if (!MarkdownHeading(line).empty()) return true;
  std::string_view keyword = FirstWord(line);
  std::string_view rest = line.substr(keyword.size());
  if (IsWordAs(keyword, "prologue") || IsWordAs(keyword, "epilogue")) return IsTitleAfter(rest);
  static const char* const kNumbered[] = {"chapter", "book", "part", "act", "scene"};
  bool numbered = false;
  for (const char* k : kNumbered) numbered = numbered || IsWordAs(keyword, k);
  if (!numbered || rest.empty() || !IsBlank(rest[0])) return false;
  rest = Trimmed(rest);
  std::string_view number = FirstWord(rest);
  if (number == "the" || number == "The" || number == "THE") {  // "Chapter the First"
    rest = Trimmed(rest.substr(number.size()));
    number = FirstWord(rest);
    if (IsRoman(number) || (!number.empty() && IsDigit(number[0]))) return false;
  }
  if (!IsNumber(number)) return false;
  return IsTitleAfter(rest.substr(number.size()));
}

namespace {

// The most of a line the stage holds: a heading with blanks around it fits
// many times over. A longer line is text, whatever its bytes; its start is
// taken as one and the rest flows straight to the output, so that a book of
// one endless line needs no more memory than one of short lines.
constexpr std::size_t kLongestHeldLine = 1024;

// A line as the stage holds it: its bytes, whether an LF ended it, and
// whether it is only the start of a longer one (neither ended nor blank).
struct Line {
  std::string bytes;
  bool ended = false;
  bool cut = false;

  bool blank() const { return !cut && Trimmed(bytes).empty(); }
  bool shortLine() const { return !cut && Trimmed(bytes).size() <= kLongestHeading; }
};

class ChapterMarker {
 public:
  explicit ChapterMarker(std::FILE* output) : output_(output) {}

  void Take(const Line& line) {
    if (pending_ == 0) {
      Consider(line);
    } else if (pending_ == 3) {
      // A heading stands apart; the next line of text says whether it
      // starts a chapter or is an entry of a table of contents whose
      // entries blank lines separate (CHAPTER 1, blank, CHAPTER 2, ...).
      if (line.blank() && gap_.size() < kLongestGap) {
        gap_.push_back(line);
        return;
      }
      WritePending(line.blank() || line.cut || !IsSameKind(candidate_.bytes, line.bytes));
      previousBlank_ = true;
      Consider(line);
    } else if (line.blank()) {
      pending_ = 3;
      gap_.push_back(line);
    } else if (pending_ == 1 && line.shortLine()) {
      under_ = line;
      hasUnder_ = true;
      pending_ = 2;
    } else {
      WritePending(false);
      Write(line);
      previousBlank_ = false;
    }
  }

  void End() { WritePending(true); }

 private:
  void Consider(const Line& line) {
    std::string_view text = line.bytes;
    bool marked = !text.empty() && text[0] == '~';
    if (previousBlank_ && !marked && !line.cut && LooksLikeHeading(text)) {
      std::string_view markdown = MarkdownHeading(Trimmed(text));
      if (!markdown.empty()) {
        WriteMarked(markdown, line.ended);
      } else {
        candidate_ = line;
        pending_ = 1;
      }
      previousBlank_ = false;
      return;
    }
    Write(line);
    previousBlank_ = line.blank();
  }

  // Another heading of the candidate's kind (its first word) follows it.
  static bool IsSameKind(std::string_view candidate, std::string_view next) {
    if (!LooksLikeHeading(next)) return false;
    std::string_view a = FirstWord(Trimmed(candidate)), b = FirstWord(Trimmed(next));
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
  }

  void WritePending(bool asHeading) {
    if (pending_ == 0) return;
    if (asHeading) WriteMarked(Trimmed(candidate_.bytes), candidate_.ended);
    else Write(candidate_);
    if (hasUnder_) Write(under_);
    for (const Line& blank : gap_) Write(blank);
    gap_.clear();
    hasUnder_ = false;
    pending_ = 0;
  }

  void WriteMarked(std::string_view text, bool ended) {
    WriteByte('~', output_);
    WriteBytes(text.data(), text.size(), output_);
    if (ended) WriteByte('\n', output_);
  }

  void Write(const Line& line) {
    WriteBytes(line.bytes.data(), line.bytes.size(), output_);
    if (line.ended) WriteByte('\n', output_);
  }

  // Blank lines held behind a heading before it counts as one anyway.
  static constexpr std::size_t kLongestGap = 8;

  std::FILE* output_;
  bool previousBlank_ = true;  // the start counts as a blank line
  // 1: a candidate heading, 2: and a line under it, 3: and blank lines
  // after them (in gap_).
  int pending_ = 0;
  bool hasUnder_ = false;
  Line candidate_, under_;
  std::vector<Line> gap_;
};

}  // namespace

int MarkChapterHeadings(ByteInput& input, std::FILE* output) {
  if (input.file() == nullptr || output == nullptr) return -1;
  ChapterMarker marker(output);
  Line line;
  bool passing = false;  // within a line too long to hold, whose start is written
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    for (const unsigned char* p = block.begin(); p != block.end();) {
      const unsigned char* lf =
          static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(block.end() - p)));
      const unsigned char* stop = lf != nullptr ? lf : block.end();
      if (passing) {
        WriteBytes(p, static_cast<std::size_t>(stop - p), output);
        if (lf == nullptr) break;
        WriteByte('\n', output);
        passing = false;
        p = lf + 1;
        continue;
      }
      const std::size_t room = kLongestHeldLine + 1 - line.bytes.size();
      const std::size_t taken = std::min(room, static_cast<std::size_t>(stop - p));
      line.bytes.append(reinterpret_cast<const char*>(p), taken);
      if (line.bytes.size() > kLongestHeldLine) {
        line.cut = true;
        marker.Take(line);  // text: written at once, nothing held after it
        line.bytes.clear();
        line.cut = false;
        passing = true;
        p += taken;
        continue;
      }
      if (lf == nullptr) break;
      line.ended = true;
      marker.Take(line);
      line.bytes.clear();
      line.ended = false;
      p = lf + 1;
    }
  }
  if (!line.bytes.empty()) marker.Take(line);
  marker.End();
  return 0;
}
