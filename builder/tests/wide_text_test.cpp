#include "builder/text/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/charset/char_width_table.h"
#include "builder/tests/stage_runner.h"
#include "builder/text/wrap_wide_text.h"

namespace {

std::u32string Repeat(const std::u32string& s, int n) {
  std::u32string result;
  for (int i = 0; i < n; ++i) result += s;
  return result;
}

CharacterCounts CountsOf(const std::u32string& text) {
  CharacterCounts counts;
  for (char32_t c : text) {
    if (c >= 0x80) counts.Add(c);
  }
  return counts;
}

// `text` in the wide form of a charset made for it.
std::string WideBytes(const WideCharset& charset, const std::u32string& text) {
  std::string bytes;
  for (char32_t c : text) {
    const ConsoleBytes mapped = charset.Map(c);
    bytes.append(reinterpret_cast<const char*>(mapped.bytes), mapped.length);
  }
  return bytes;
}

// The widths of a font whose every glyph is full width, but for ｱ.
int FullWidth(char32_t c) { return c == U'ｱ' ? 6 : 12; }

struct Wrapped {
  std::string text;
  WrappedText figures;
};

// Wraps `lines`, joined by LF, and gives the wrapped text back in the same
// wide form, with the figures.
Wrapped Wrap(const std::u32string& text, const std::string& damage = "") {
  const WideCharset charset(CountsOf(text), FullWidth);
  Wrapped result;
  result.text =
      RunStage([&](ByteInput& in,
                   std::FILE* out) { return WrapWideText(in, out, 240, result.figures, CharWidthTable, charset); },
               WideBytes(charset, text) + damage);
  return result;
}

std::string Lines(const std::u32string& all, const std::vector<std::u32string>& lines) {
  const WideCharset charset(CountsOf(all), FullWidth);
  std::string result;
  for (const std::u32string& line : lines) result += WideBytes(charset, line) + '\r';
  return result;
}

struct WideWrapCase {
  const char* name;
  std::u32string input;
  std::vector<std::u32string> lines;
};

// Glyphs are 12 pixels, ｱ 6; ASCII widths: space 3, a 5, b 6, c 5, d 6.
TEST(WrapWideTextTest, Cases) {
  const std::u32string han19 = Repeat(U"一", 19), han20 = Repeat(U"一", 20);
  const WideWrapCase cases[] = {
      {"TwentyFullWidthFillALine", Repeat(U"一", 25), {han20, Repeat(U"一", 5)}},
      {"NoLineStartsWithClosing", han20 + U"。二", {han19, U"一。二"}},
      {"NoLineStartsWithSmallKana", han20 + U"ょ", {han19, U"一ょ"}},
      {"ClosingRunsMoveTogether", han19 + U"」。二", {Repeat(U"一", 18), U"一」。二"}},
      {"NoLineEndsWithOpening", han19 + U"「二」", {han19, U"「二」"}},
      {"LatinWordIsNotBroken", Repeat(U"一", 18) + U"abcdab", {Repeat(U"一", 18), U"abcdab"}},
      {"LatinBreaksAtSpaces", Repeat(U"abcd ", 12), {Repeat(U"abcd ", 9), Repeat(U"abcd ", 3)}},
      {"AsciiClosingStaysWithCjk", han20 + U").", {han19, U"一)."}},
      {"HalfWidthGlyphsUseTheirWidth", Repeat(U"ｱ", 41), {Repeat(U"ｱ", 40), U"ｱ"}},
      {"NoBreakAnywhereCutsInFront", Repeat(U"。", 21), {Repeat(U"。", 20), U"。"}},
      {"LineEnds", U"一\r\n二\n\r三", {U"一", U"二", U"", U"三"}},
  };
  for (const WideWrapCase& c : cases) {
    EXPECT_EQ(Wrap(c.input).text, Lines(c.input, c.lines)) << c.name;
  }
}

TEST(WrapWideTextTest, CountsLinesAndChapters) {
  const Wrapped wrapped = Wrap(U"~第一章\n" + Repeat(U"本", 30) + U"\n~二");
  EXPECT_EQ(wrapped.figures.lines, 4);
  EXPECT_EQ(wrapped.figures.bytes, static_cast<long long>(wrapped.text.size()));
  // "~" and three two-byte characters and a CR; 20 + 10 characters and two CRs.
  EXPECT_EQ(wrapped.figures.chapterLines, (std::vector<std::uint32_t>{0, 8 + 62}));
}

// What the text stages cannot have written is left out: a NUL, a lead byte
// whose next byte is ASCII, a glyph number beyond the book's glyphs.
TEST(WrapWideTextTest, DamagedBytesAreLeftOut) {
  using namespace std::string_literals;
  const std::u32string text = U"一二";
  EXPECT_EQ(Wrap(text,
                 "\0\x80"
                 "a\xFF\xFF"s)
                .text,
            Lines(text, {U"一二a"}));
}

TEST(WideTextTest, TwoByteFormKeepsTheReadersBytes) {
  std::u32string text;
  for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c) text += c;
  const WideCharset charset(CountsOf(text + U"é"), [](char32_t c) { return c == 0x4E01 ? 0 : 12; });
  ASSERT_EQ(charset.glyphs().size(), 300u);   // 0x4E01 has no glyph; é has one
  EXPECT_EQ(charset.glyphs()[0], U'\u00E9');  // code point order
  for (std::size_t number = 0; number < charset.glyphs().size(); ++number) {
    const ConsoleBytes bytes = charset.Map(charset.glyphs()[number]);
    ASSERT_EQ(bytes.length, 2);
    ASSERT_TRUE(IsWideLead(bytes.bytes[0]) && bytes.bytes[1] >= 0x80);
    EXPECT_EQ(WideGlyphNumber(bytes.bytes[0], bytes.bytes[1]), static_cast<int>(number));
  }
  const ConsoleBytes missing = charset.Map(0x4E01);
  EXPECT_TRUE(missing.noGlyph);
  EXPECT_EQ(charset.Map('~').bytes[0], '~');
}

// A vertical book read across: its vertical forms are drawn as the
// horizontal characters, full width, that they stand for.
TEST(WideTextTest, VerticalFormsAreTheirHorizontalCharacters) {
  const struct {
    char32_t vertical, horizontal;
  } forms[] = {
      {U'︐', U'，'}, {U'︑', U'、'}, {U'︒', U'。'}, {U'︓', U'：'}, {U'︖', U'？'}, {U'︙', U'…'},
      {U'︰', U'‥'},  {U'︱', U'—'},  {U'︲', U'–'},  {U'︴', U'＿'}, {U'︵', U'（'}, {U'︶', U'）'},
      {U'︹', U'〔'}, {U'︽', U'《'}, {U'﹁', U'「'}, {U'﹄', U'』'}, {U'﹇', U'［'}, {U'﹈', U'］'},
      {U'﹅', U'﹅'}, {U'﹏', U'﹏'}, {U'、', U'、'}, {U',', U','},  // no vertical forms
  };
  for (const auto& form : forms) {
    EXPECT_EQ(HorizontalFormOf(form.vertical), form.horizontal) << std::hex << form.vertical;
  }
  // ﹁ and ︑ take the glyphs of 「 and 、 (so no line starts with ︑);
  // ︲ keeps its own where the font has no –.
  const std::u32string text = U"﹁猫﹂︑「猫」︲";
  const WideCharset charset(CountsOf(text), [](char32_t c) { return c == U'–' ? 0 : 12; });
  EXPECT_EQ(charset.glyphs(), (std::vector<char32_t>{U'、', U'「', U'」', U'猫', U'︲'}));
  EXPECT_EQ(WideBytes(charset, U"﹁猫﹂︑"), WideBytes(charset, U"「猫」、"));
  EXPECT_EQ(Wrap(Repeat(U"一", 20) + U"︑").text, Wrap(Repeat(U"一", 20) + U"、").text);
  EXPECT_TRUE(IsWideCharacter(U'︑'));
}

TEST(WideTextTest, Classes) {
  EXPECT_EQ(WideBreakOf(U'漢'), WideBreak::Ideographic);
  EXPECT_EQ(WideBreakOf(U'한'), WideBreak::Ideographic);
  EXPECT_EQ(WideBreakOf(U'、'), WideBreak::Closing);
  EXPECT_EQ(WideBreakOf(U'ッ'), WideBreak::Closing);
  EXPECT_EQ(WideBreakOf(U'『'), WideBreak::Opening);
  EXPECT_EQ(WideBreakOf(U'a'), WideBreak::Other);
  EXPECT_EQ(WideBreakOf(U'ｱ'), WideBreak::Ideographic);
  EXPECT_TRUE(IsWideCharacter(U'！'));
  EXPECT_FALSE(IsWideCharacter(U'ｱ'));
}

TEST(WideTextTest, MostlyCjkBooksAreWide) {
  const struct {
    std::u32string text;
    bool wide;
  } cases[] = {
      {U"吾輩は猫である。名前はまだ無い。", true},
      {U"나는 고양이로소이다", true},
      {U"A Latin text with one 漢字 in it", false},
  };
  for (const auto& c : cases) {
    CharacterTally tally;
    tally.counts = CountsOf(c.text);
    tally.characters = static_cast<long long>(c.text.size());
    EXPECT_EQ(IsWideBook(tally), c.wide) << c.text.size();
  }
}

}  // namespace
