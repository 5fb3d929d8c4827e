#include "builder/text/wrap_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "builder/charset/char_width_table.h"

#include "builder/tests/stage_runner.h"

namespace {

std::string Wrap(const std::string& input) {
  return RunStage([](ByteInput& in, std::FILE* out) { return WrapText(in, out, 240); }, input);
}

std::string Repeat(const std::string& s, int n) {
  std::string result;
  for (int i = 0; i < n; ++i) result += s;
  return result;
}

// The expected output: each line followed by its CR.
std::string Lines(const std::vector<std::string>& lines) {
  std::string result;
  for (const std::string& line : lines) result += line + '\r';
  return result;
}

struct WrapCase {
  const char* name;
  std::string input;
  std::string output;
};

// Widths: space 3, a 5, b 6, c 5, d 6, l 2, m 8, W 10, hyphen 4, tab 12.
TEST(WrapTextTest, Cases) {
  const std::string m29 = Repeat("m", 29);
  const WrapCase cases[] = {
      {"EmptyInputIsOneLine", "", Lines({""})},
      {"LineEndThenFinalEnd", "abc\n", Lines({"abc", ""})},
      {"CrLfIsOneLineEnd", "a\r\nb", Lines({"a", "b"})},
      {"LfCrIsTwo", "a\n\rb", Lines({"a", "", "b"})},
      {"LoneCr", "a\rb", Lines({"a", "b"})},
      {"CutsAtSpaces", Repeat("abcd ", 24), Lines({Repeat("abcd ", 9), Repeat("abcd ", 9), Repeat("abcd ", 6)})},
      {"CutsBehindHyphen", Repeat("a", 40) + " well-known", Lines({Repeat("a", 40) + " well-", "known"})},
      {"ForcedCutsAtExactlyTheLimit", Repeat("m", 100),
       Lines({Repeat("m", 30), Repeat("m", 30), Repeat("m", 30), Repeat("m", 10)})},
      {"LongWordAfterABreakAlternates", "ab " + Repeat("m", 100),
       Lines({"ab ", m29, "m", m29, "m", m29, Repeat("m", 11)})},
      {"RemainderCutAtItsOwnEnd", " " + m29 + "Wa", Lines({" ", m29 + "W", "a"})},
      {"SpaceReachingTheLimitIsCarried", Repeat(" ", 80), Lines({Repeat(" ", 79), " "})},
      {"FullBuffer", Repeat("l", 118) + " lllll", Lines({Repeat("l", 118) + " ", "lllll"})},
      {"NarrowestGlyphsFillTheBuffer", Repeat("l", 200), Lines({Repeat("l", 120), Repeat("l", 80)})},
      {"TabIsTwelvePixelsAndABreak", Repeat("\t", 19) + "aaa", Lines({Repeat("\t", 19), "aaa"})},
      {"HighBytesUseReaderWidths", Repeat("\x89", 17), Lines({Repeat("\x89", 17)})},
      {"HighBytesForcedCut", Repeat("\x89", 20), Lines({Repeat("\x89", 18), "\x89\x89"})},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(Wrap(c.input), c.output) << c.name;
  }
}

// A NUL would end the book on the console, so the wrapper leaves it out:
// it takes no width and is not written, but still separates CR from LF.
TEST(WrapTextTest, NulBytesAreLeftOut) {
  using namespace std::string_literals;
  EXPECT_EQ(Wrap("a\0b"s), Lines({"ab"}));
  EXPECT_EQ(Wrap(Repeat("l\0"s, 120)), Lines({Repeat("l", 120), ""}));
  EXPECT_EQ(Wrap("a\r\0\nb"s), Lines({"a", "", "b"}));
  EXPECT_EQ(Wrap(std::string(200000, '\0')), Lines({""}));
}

// The wrapping rule stated the plain way: append each byte, remember the
// last break opportunity, cut when the line reaches the limit. The stage
// must give the same lines for any input, also across its 64 KiB blocks.
std::string ReferenceWrap(const std::string& input, int limit) {
  std::string out, line;
  int width = 0, breakLength = 0, breakWidth = 0;
  char previous = 0;
  auto endLine = [&] {
    out += line + '\r';
    line.clear();
    width = breakLength = breakWidth = 0;
  };
  for (char ch : input) {
    unsigned char c = static_cast<unsigned char>(ch);
    bool crLf = c == '\n' && previous == '\r';
    previous = ch;
    if (c == 0) continue;
    if (c == '\n' || c == '\r') {
      if (!crLf) endLine();
      continue;
    }
    line += ch;
    width += CharWidthTable[c];
    if (width < limit) {
      if (c == ' ' || c == '\t' || c == '-') {
        breakLength = static_cast<int>(line.size());
        breakWidth = width;
      }
    } else if (breakLength != 0) {
      out += line.substr(0, breakLength) + '\r';
      line.erase(0, breakLength);
      width -= breakWidth;
      breakLength = static_cast<int>(line.size());
      breakWidth = width;
    } else {
      endLine();
    }
  }
  endLine();
  return out;
}

TEST(WrapTextTest, SameAsThePlainRuleOnRandomInput) {
  const std::string alphabet = "aaaammmlllW  -\t\r\n\x89x";
  std::mt19937 random(20261222);
  for (int round = 0; round < 300; ++round) {
    int size = round < 290 ? static_cast<int>(random() % 3000) : 150000 + static_cast<int>(random() % 1000);
    std::string input;
    for (int i = 0; i < size; ++i) {
      input += random() % 200 == 0 ? '\0' : alphabet[random() % alphabet.size()];
    }
    int limit = round % 3 == 0 ? 1 + static_cast<int>(random() % 240) : 240;
    std::string wrapped =
        RunStage([limit](ByteInput& in, std::FILE* out) { return WrapText(in, out, limit); }, input);
    ASSERT_EQ(wrapped, ReferenceWrap(input, limit)) << "round " << round << ", limit " << limit;
  }
}

// Missing streams: stage_contract_test.cpp.
TEST(WrapTextTest, BadLimitReadsAndWritesNothing) {
  std::FILE* in = StreamOf("abc");
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(WrapText(in, out, 0), -1);
  EXPECT_EQ(WrapText(in, out, 241), -1);
  EXPECT_EQ(std::ftell(in), 0);
  EXPECT_EQ(ContentOf(out), "");
  EXPECT_EQ(WrapText(in, out, 240), 0);
  EXPECT_EQ(ContentOf(out), "abc\r");
  std::fclose(in);
  std::fclose(out);
}

}  // namespace

// The figures counted while writing are those of the text written: its
// size, its CRs and where its lines that start with '~' start, also when a
// cut line goes on with a '~' and across the stream's blocks.
TEST(WrapTextTest, FiguresAreThoseOfTheTextWritten) {
  std::mt19937 random(7);
  std::string randomText;
  const char alphabet[] = "ab ~-\n\r\t";
  for (int i = 0; i < 300000; ++i) randomText += alphabet[random() % (sizeof alphabet - 1)];
  const std::string inputs[] = {
      "",
      "~One\n~Two\nthree\n",
      Repeat("m", 100) + "~cut\n",
      Repeat("a ", 60) + "~after a cut at a space\n~\n",
      randomText,
  };
  for (const std::string& input : inputs) {
    WrappedText figures;
    std::string out =
        RunStage([&](ByteInput& in, std::FILE* output) { return WrapText(in, output, 240, figures); }, input);
    std::vector<std::uint32_t> chapters;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '~' && (i == 0 || out[i - 1] == '\r')) chapters.push_back(i);
    }
    EXPECT_EQ(figures.bytes, static_cast<long long>(out.size())) << input.substr(0, 40);
    EXPECT_EQ(figures.lines, std::count(out.begin(), out.end(), '\r')) << input.substr(0, 40);
    EXPECT_EQ(figures.chapterLines, chapters) << input.substr(0, 40);
  }
}
