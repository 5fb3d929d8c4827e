#include "builder/html/html_to_text.h"

#include <gtest/gtest.h>

#include "builder/html/html_names.h"
#include "builder/tests/stage_runner.h"

namespace {

using namespace std::string_literals;

std::string Convert(const std::string& html) {
  return RunStage([](ByteInput& in, std::FILE* out) { return HtmlToText(in, out); }, html);
}

struct HtmlCase {
  std::string source;
  std::string output;
};

void ExpectConversions(const std::vector<HtmlCase>& cases) {
  for (const HtmlCase& c : cases) {
    EXPECT_EQ(Convert(c.source), c.output) << "source: " << c.source;
  }
}

TEST(HtmlToTextTest, WhiteSpaceAndPlainText) {
  ExpectConversions({
      {"a  b", "a  b"},
      {"a\n\nb", "a  b"},
      {"a b ", "a b"},
      {"x;y a>b \"q\" 's'", "x;y a>b \"q\" 's'"},
      {"a\n<b>c", "a *c"},
      {"a<b>\n\nc", "a*  c"},
      {"<b\t\t>x", "* x"},
      {"<p\nclass=x>y", " y"},
      {"", ""},
  });
}

TEST(HtmlToTextTest, Tags) {
  ExpectConversions({
      {"<b>bold</b>", "*bold*"},
      {"<STRONG>s</Strong>", "*s*"},
      {"<I>x</I><em>x</em>", "/x//x/"},
      {"<u>x</u>", "_x_"},
      {"<p>x</p>", "\nx\n"},
      {"<Br></br>", "\n\n"},
      {"a<br\n>b", "a\n b"},
      {"<br/><br ></ p><p class=x><>", ""},
      {"<a href=\"x\">link</a>", "link"},
      {"<img alt=\"it's\">", "'"},
      {"<a title=\"a>b\">c", ">c"},
      {"<!-- a > b -->", " b -->"},
      {"<<b>>", "**"},
      {"<b\0x>"s, "*"},
  });
}

TEST(HtmlToTextTest, References) {
  ExpectConversions({
      {"&lt;b&gt;", "<b>"},
      {"x &amp y", "x &y"},
      {"fish&chips now", "fishnow"},
      {"&AMP;", ""},
      {"&copy;&Eacute;&eacute;", "\xa9\xc9\xe9"},
      {"&nbsp;&nbsp;x", "  x"},
      {"a&nbsp;", "a"},
      {"&#160;", "\xa0"},
      {"&#65;&#0065;&#65x;", "AAA"},
      {"&#32;x", " x"},
      {"&#x41;&#;&#31;&#256;&#999999999999;", ""},
      {"&#255;", "\xff"},
      {"abc &amp", "abc "},
      {"&&amp;;", "&&"},
      {"<p &amp; x>", "&"},
      {"&<b>x y", "*y"},
  });
}

TEST(HtmlToTextTest, Latin1EntityNames) {
  const std::pair<const char*, int> names[] = {
      {"iexcl", 161},  {"copy", 169},  {"shy", 173},    {"frac34", 190}, {"iquest", 191}, {"Agrave", 192},
      {"times", 215},  {"szlig", 223}, {"agrave", 224}, {"divide", 247}, {"yuml", 255},   {"Eacute", 201},
      {"eacute", 233}, {"quot", '"'},  {"nbsp", ' '},   {"Yuml", 0},
  };
  for (const auto& [name, value] : names) EXPECT_EQ(DecodeEntity(name), value) << name;
}

// Running text is copied a run at a time; the owed space at a run's end must
// survive the next tag, a block end and a 4 KiB chunk end alike.
TEST(HtmlToTextTest, LongRunningText) {
  const std::string words = std::string(70000, 'w');
  ExpectConversions({
      {words + " \n<b>x", words + "  *x"},
      {words + "\t", words},
      {std::string(4095, 'a') + " b", std::string(4095, 'a') + " b"},
      {std::string(4096, ' ') + "&amp;", std::string(4096, ' ') + "&"},
      {"\r\n" + std::string(100000, '\n') + "z", std::string(100002, ' ') + "z"},
  });
}

TEST(HtmlToTextTest, NothingSurvivesAConversion) {
  EXPECT_EQ(Convert("<a title=\"x>"), ">");
  EXPECT_EQ(Convert("plain text"), "plain text");
}

// Names longer than the 255-byte buffer keep their first 255 bytes: they
// match no name, and the stage stays in bounds.
TEST(HtmlToTextTest, OverlongNamesMatchNothing) {
  ExpectConversions({
      {"&" + std::string(300, 'a') + ";x", "x"},
      {"<" + std::string(1000, 'b') + ">y", "y"},
      {"<b\0"s + std::string(400, 'x') + ">", "*"},
      {"<a title=\"" + std::string(5000, '>') + "\">z", std::string(5000, '>') + "z"},
  });
}

// Seven nested states behave exactly; an eighth push forgets the outermost,
// so the eighth '>' is read in running text.
TEST(HtmlToTextTest, NestingBeyondSevenForgetsTheOutermostState) {
  ExpectConversions({
      {"<<<<<<<b>>>>>>>x", "*******x"},
      {"<<<<<<<<b>>>>>>>>x", "*******>x"},
      {std::string(10000, '<') + "x", ""},
  });
}

}  // namespace
