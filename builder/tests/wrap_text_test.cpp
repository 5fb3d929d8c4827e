#include "builder/wrap_text.h"

#include <gtest/gtest.h>

#include <vector>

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
      {"CutsAtSpaces", Repeat("abcd ", 24),
       Lines({Repeat("abcd ", 9), Repeat("abcd ", 9), Repeat("abcd ", 6)})},
      {"CutsBehindHyphen", Repeat("a", 40) + " well-known",
       Lines({Repeat("a", 40) + " well-", "known"})},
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
}

TEST(WrapTextTest, MissingStreamOrBadLimitReadsAndWritesNothing) {
  std::FILE* in = StreamOf("abc");
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(WrapText(nullptr, out, 240), -1);
  EXPECT_EQ(WrapText(in, nullptr, 240), -1);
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
