/*
 * Feeds small HTML documents to the converter and compares the console text that comes out byte
 * for byte. The table tests go from ExpectConversions through Convert and RunStage to Html5ToText,
 * one whole document per row. Tests about several documents, split input or runs of words drive an
 * Html5Converter directly, where the order is BeginDocument, Write and EndDocument for each
 * document, then one Finish. Expected indents and the centred scene break are computed from
 * CharWidthTable and kScreenLineLimit, so they follow the character widths instead of fixed
 * columns.
 */
#include "builder/html5/html5_to_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/build_flags.h"
#include "builder/charset/char_width_table.h"
#include "builder/html5/html5_names.h"
#include "builder/tests/console_text.h"
#include "builder/tests/stage_runner.h"
#include "builder/text/wrap_text.h"

namespace {

// RunStage drops the stage's return value, so a row compares nothing but the text written.
// Charset, tally and ruby handling are left to Html5ToText here; the test that needs others calls
// RunStage itself.
std::string Convert(const std::string& html) {
  return RunStage([](ByteInput& in, std::FILE* out) { return Html5ToText(in, out); }, html);
}

struct Case {
  std::string html;
  std::string text;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run shows all failing rows. A failure is
// reported at this shared line, so the HTML is printed to tell which row it was.
void ExpectConversions(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Convert(c.html), c.text) << "html: " << c.html;
}

// Measured as the wrapper measures: a line of the layout must reach it
// narrower than the screen, so that it is not broken again.
int WidthOf(const std::string& line) {
  int width = 0;
  // The byte is taken as unsigned because it indexes the table: where char is signed, console
  // bytes from 0x80 up would become negative indexes.
  for (unsigned char c : line) width += CharWidthTable[c];
  return width;
}

std::string Spaces(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// The line a scene break is: "* * *" in the middle of the screen.
std::string SceneBreakLine() {
  // Half of the width left over becomes the left margin, in whole spaces and rounded down. Were
  // the limit 240, the asterisks 40 wide and a space 8, (240 - 40) / 2 / 8 would give 12 spaces.
  return Spaces((kScreenLineLimit - WidthOf("* * *")) / 2 / CharWidthTable[' ']) + "* * *";
}

// The indent of a list item's text behind `marker` (console bytes) and a
// space.
int MarkerIndent(const std::string& marker) {
  const int space = CharWidthTable[' '];
  // Rounds up to whole spaces, so that continued text starts no further left than the text behind
  // the marker. Were the marker 13 wide and a space 8, (13 + 8 + 7) / 8 would give 3 spaces, 24
  // wide for the 21 needed.
  return (WidthOf(marker) + space + space - 1) / space;
}

// Splits at LF and keeps empty lines. A tail without an LF is not returned: "a\n\nb" gives "a" and
// "". Converted text ends in LF, so its last line is included.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Left-out elements take their content with them. Script and style content ends at the element's
// own end tag, in either case and with a space before the bracket, so a paragraph end tag quoted
// in a script or a longer name such as "scripty" does not end it. A tag still unfinished at the
// end of the input yields no text.
TEST(Html5ToTextTest, LeavesOutWhatIsNotText) {
  ExpectConversions({
      {"<!DOCTYPE html><html><head><title>T</title><meta charset=utf-8>"
       "<style>body { margin-left: 2em }</style><script>if (a<b) x('</p>')</script>"
       "<link rel=stylesheet href=s.css></head><body><p>Hi</p></body></html>",
       "Hi\n"},
      {"<!-- a <p> comment -->A<!---->B<!-->C<!--->D", "ABCD\n"},
      {"<?xml version='1.0'?><?php echo 1 ?>A", "A\n"},
      // An XHTML document's internal subset is skipped, its entities not
      // expanded: a reference to one stays as written.
      {"<!DOCTYPE html [\n<!ENTITY author \"Lewis Carroll\">\n<!ENTITY % p SYSTEM \"x\">\n]>"
       "<p>By &author;.</p>",
       "By &author;.\n"},
      {"<!doctype html[]>A<!DOCTYPE x [<!ELEMENT p ANY>]>B", "AB\n"},
      {"<template><p>x</p></template>y<noscript><p>enable scripts</p></noscript>", "y\n"},
      {"<script src='a.js'/>Text<style/>More", "TextMore\n"},  // XHTML's empty elements
      {"<style>p{}</STYLE >x<script>a</scripty>b</script >y", "xy\n"},
      {"<foo-bar baz='<p>' qux=\"&lt;i>\">x</foo-bar>", "x\n"},
      {"<p unclosed", ""},
      // The hidden attribute, as EPUB writers use it for a landmarks list.
      {"a<nav hidden=\"hidden\"><ol><li>Title Page</li></ol><nav>in</nav></nav>b", "ab\n"},
      {"a<span hidden>x<br hidden>y<img hidden alt=z></span>b<img hidden alt=w>c", "abc\n"},
      {"<div hidden/>a<p hidden>b<p>c", "a\n\nb\n\nc\n"},  // no end tag to wait for
      // A ruby's reading and its parentheses: the base text stands alone,
      // also where the end tags are left unwritten.
      {"<ruby>Kan<rp>(</rp><rt>kan</rt><rp>)</rp>ji<rt>ji</rt></ruby>!", "Kanji!\n"},
      {"<ruby><rb>A<rt>a<rb>B<rp>(<rt>b<rp>)</ruby>C", "ABC\n"},
      {"<ruby>A<rtc><rt>a</rt></rtc></ruby>B", "AB\n"},
      {"A<rt>a</rt><rp>b", "Aab\n"},  // outside a ruby, nothing to leave out
      {"", ""},
  });
}

// With RubyReadings each reading follows its base in parentheses, once:
// the document's own <rp> parentheses are left out.
TEST(Html5ToTextTest, RubyReadingsInParentheses) {
  // The second row leaves end tags unwritten, so a reading has to be closed by the next base or by
  // the end of the ruby. In the last row the second reading stands outside a ruby and gets no
  // parentheses: "Bb", not "B(b)".
  const Case cases[] = {
      {"<ruby>Kan<rp>(</rp><rt>kan</rt><rp>)</rp>ji<rt>ji</rt></ruby>!", "Kan(kan)ji(ji)!\n"},
      {"<ruby><rb>A<rt>a<rb>B<rp>(<rt>b<rp>)</ruby>C", "A(a)B(b)C\n"},
      {"<ruby>A<rt>a</ruby>B<rt>b", "A(a)Bb\n"},
  };
  for (const Case& c : cases) {
    const std::string text = RunStage(
        [](ByteInput& in, std::FILE* out) {
          // Charset and tally are made inside the lambda, so each row starts with a fresh tally.
          const BookCharset windows1252;
          CharacterTally tally;
          return Html5ToText(in, out, windows1252, tally, RubyReadings);
        },
        c.html);
    EXPECT_EQ(text, c.text) << "html: " << c.html;
  }
}

// Margins collapse: a paragraph inside a div inside a section is still set off by one blank line,
// and a line break just before a paragraph's end adds none. White space folds to a single space
// even across tags, and is dropped at the edges of a block. A "<" that is followed by a space or a
// digit is plain text.
TEST(Html5ToTextTest, BlocksLineBreaksAndWhiteSpace) {
  // In preformatted text the first line end after the tag is dropped, and LF, CR LF and a lone CR
  // each end a line. Tabs fill up to the next multiple of four columns: after "a" a tab becomes
  // three spaces, after "ab" two.
  ExpectConversions({
      {"<p>One</p><p>Two</p>", "One\n\nTwo\n"},
      {"Line one<br>Line two<br/>Line three<BR />x</br>y", "Line one\nLine two\nLine three\nx\ny\n"},
      {"a<br><br>b", "a\n\nb\n"},
      {"<br><p>a<br></p><div>b</div><section><div><p>c</p></div></section>", "a\n\nb\n\nc\n"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>", "a b\nc\n"},
      {"  a \n\t b  ", "a b\n"},
      {"<p> a </p> <p> b </p>", "a\n\nb\n"},
      {"a<b> b</b>|a <b>b</b>|a<b>b</b>", "a b|a b|ab\n"},
      {"a<hr>b<blockquote>c</blockquote>", "a\n\n" + SceneBreakLine() + "\n\nb\n\nc\n"},
      {"<pre>\n  a  b\n\n c</pre>d", "  a  b\n\n c\n\nd\n"},
      {"<pre>a\tb\r\nab\tc\rd</pre>", "a   b\nab  c\nd\n"},
      {"a < b, <3 &", "a < b, <3 &\n"},
  });
}

// Headings of levels one to three become one line starting with "~", with a line break inside them
// turned into a space; deeper levels are plain blocks and empty headings vanish. Because "~" at a
// line's start marks a heading, ordinary text that begins with it gets a space in front, while "~"
// further along the line stays as it is. A heading whose own text starts with "~" shows two.
TEST(Html5ToTextTest, HeadingsListsAndImages) {
  // References in attribute values are read more strictly than in text: without a semicolon, one
  // followed by "=" or a letter stays as written. So "&copy=x" and "&notit" survive in the alt
  // text here, while in running text "&notit;" starts with a not sign.
  ExpectConversions({
      {"<h1>Chapter 1</h1><p>Text</p><h2>  Part\n<br>Two </h2>after",
       "~Chapter 1\n\nText\n\n~Part Two\n\nafter\n"},
      {"intro<h3 class=x><span>The</span> <em>End</em></h3>", "intro\n\n~The End\n"},
      {"<h1></h1>x<h2> <img src=a.png> </h2>y", "x\n\ny\n"},
      {"<h1>A<h2>B</h2>", "~A\n\n~B\n"},
      {"<h4>Sub</h4>x<h6>y</h6>", "Sub\n\nx\n\ny\n"},
      {"~a<p>~~~</p>b ~c<br>~d<pre>~/e</pre><h2>~f</h2>", " ~a\n\n ~~~\n\nb ~c\n ~d\n\n ~/e\n\n~~f\n"},
      {"<ul><li>one<li><p>two</p></li></ul>", ConsoleText(U"\u2022 one\n\n\u2022 two\n")},
      {"a<img src=x alt=' A  cat '>b<img src=y><img alt=''>", "a[A cat]b\n"},
      {"<img alt=\"&copy=x &amp; &notit &quot;\">", "[&copy=x & &notit \"]\n"},
  });
}

// Letters run on past z like spreadsheet columns: start 4 gives d, the value 26 gives z, and the
// next item is aa. Zero has no letter, so a lettered list starting at 0 shows the digit. A
// reversed list without a start needs the number of its items before its first marker can be
// written, so later input decides the first line.
TEST(Html5ToTextTest, ListsAreNumberedAsABrowserNumbersThem) {
  const std::string bullet = ConsoleText(U"\u2022");
  // A nested list is indented by the width of its parent's marker, so this indent fits items
  // inside a bulleted list only; those inside numbered items compute their own from "3." or "2.".
  const std::string nested = Spaces(MarkerIndent(bullet));
  ExpectConversions({
      {"<ol><li>a<li>b</ol>", "1. a\n2. b\n"},
      {"<ol start=4 type=a><li>x<li value=26>y<li>z</ol>", "d. x\nz. y\naa. z\n"},
      {"<ol type=I start=3><li>x<li>y</ol><ol type=i start=9><li>z</ol>", "III. x\nIV. y\n\nix. z\n"},
      {"<ol reversed start=3><li>c<li>b<li>a</ol>", "3. c\n2. b\n1. a\n"},
      // Without a start, a reversed list counts down from its own items;
      // those of a list inside it, or in a comment or script, are not its.
      {"<ol reversed><li>c<!-- <li> --><li title='>'>b<ul><li>x<li>y</ul><script>'<li>'</script><li>a</ol>"
       "<OL Reversed><li>b<ol reversed><li>z</ol><li>a</ol>",
       "3. c\n2. b\n" + Spaces(MarkerIndent("3.")) + bullet + " x\n" + Spaces(MarkerIndent("3.")) + bullet +
           " y\n1. a\n\n2. b\n" + Spaces(MarkerIndent("2.")) + "1. z\n1. a\n"},
      {"<ol reversed><li>b<li>a", "2. b\n1. a\n"},
      {"<ol type=A start=0><li>x</ol><ol start=' -2'><li>y</ol>", "0. x\n\n-2. y\n"},
      {"p<ul><li>a<ol><li>b</li></ol></li><li>c</li></ul>q",
       "p\n\n" + bullet + " a\n" + nested + "1. b\n" + bullet + " c\n\nq\n"},
      {"<li>loose</li>", bullet + " loose\n"},
      // A note's link back to where it was called is left out.
      {"<ol><li>One.<a href='#r1' role='doc-backlink'>back</a></li>"
       "<li>Two. <a href='#r2' epub:type='backlink'>\xE2\x86\xA9\xEF\xB8\x8E</a></li>"
       "<li>Three. <a href='#r3'> \xE2\x86\xA9 </a></li><li>Four <a href='#x'>\xE2\x86\x91 up</a></li></ol>",
       "1. One.\n2. Two.\n3. Three.\n4. Four " + ConsoleText(U"\u2191") + " up\n"},
  });
}

// An element counts as a scene break by its asterisks, or by its class when it holds no text:
// "break" around an "x" stays a paragraph, and an empty "pagebreak" leaves nothing. A rule before
// the first text is dropped, since there is no scene for it to end, but one after a heading is
// kept.
TEST(Html5ToTextTest, SceneBreaksAreCentredAsterisks) {
  const std::string scene = "a\n\n" + SceneBreakLine() + "\n\nb\n";
  ExpectConversions({
      {"<p>a</p><hr/><p>b</p>", scene},
      {"<p>a</p><p class='centered'>* * *</p><p>b</p>", scene},
      {"<p>a</p><p>***</p>b", scene},
      {"<p>a</p><div class='section-break'></div><p>b</p>", scene},
      {"<p>a</p><p class='scene-break'/><p>b</p>", scene},
      {"<p>a</p><div class='transition'><span></span></div>b", scene},
      {"<p>a</p><div class='pagebreak'></div><p>b</p>", "a\n\nb\n"},
      {"<p>a</p><p class='break'>x</p>", "a\n\nx\n"},
      {"<hr><h1>T</h1><hr>b", "~T\n\n" + SceneBreakLine() + "\n\nb\n"},
  });
}

// Divs, definition terms and address lines follow each other without a blank line, while
// paragraphs, figures and stanzas are set apart. A span of class "line" gets a line of its own.
// Line numbers, note references and neighbouring SVG texts are separated by a space, since their
// markup may hold none: "word" and the note "1" would otherwise run together.
TEST(Html5ToTextTest, BlankLinesOnlyWhereABrowserPutsMargins) {
  ExpectConversions({
      {"<div>a</div><div>b</div><p>c</p>", "a\nb\n\nc\n"},
      {"<dl><dt>term<dd>meaning</dl>x", "term\nmeaning\n\nx\n"},
      {"<address>1 Street<br>Town</address><figure>f</figure>", "1 Street\nTown\n\nf\n"},
      {"<div class='stanza'><span class='line'>one</span><span class='line'>two</span></div>"
       "<div class='stanza'><div>three</div><div>four</div></div>",
       "one\ntwo\n\nthree\nfour\n"},
      {"<p><span>Standing</span><br/><span class='i1'>verse</span></p><p>next</p>", "Standing\nverse\n\nnext\n"},
      {"<span class='line'>the verse<span class='linenum'>10</span></span>", "the verse 10\n"},
      {"a word<a href='#n1' epub:type='noteref'>1</a>. More<a role='doc-noteref'>2</a>", "a word 1. More 2\n"},
      {"<svg><text>Pouy</text><text>Joe G. <tspan>Pinelli</tspan></text><text>SOUS LE VENT</text></svg>",
       "Pouy Joe G. Pinelli SOUS LE VENT\n"},
  });
}

// A line that stands on its own (a verse line, a list item, a line of
// <pre>) is broken here when it is too wide, each continuation indented;
// prose is left to the wrapper.
TEST(Html5ToTextTest, LongLinesOfVerseListsAndPreContinueIndented) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += (i ? " " : "") + std::string("word") + std::to_string(i);
  // A token without spaces leaves no place to break at a word, so it has to be cut in the middle.
  const std::string token(150, 'x');
  struct LongCase {
    std::string html;
    std::string line;  // the long line as the layout would write it unbroken
    int hang;          // the spaces each continuation starts with
  };
  // Verse hangs by two spaces and preformatted lines by two more than their own indent, so 8 gives
  // 10 and 2 gives 4. A list item's continuation lines up behind its marker.
  const std::vector<LongCase> cases = {
      // a line "x" before or after is dropped below
      {"<div>" + words + "</div><div>x</div>", words, 2},
      {"<p>" + words + "<br>x</p>", words, 2},
      {"<p>x<br>" + words + "</p>", words, 2},
      {"<ol><li>" + words + "</li></ol>", "1. " + words, MarkerIndent("1.")},
      {"<pre>        " + token + "</pre>", Spaces(8) + token, 10},
      {"<pre>  if (" + words + ")</pre>", "  if (" + words + ")", 4},
  };
  for (const LongCase& c : cases) {
    std::vector<std::string> lines = LinesOf(Convert(c.html));
    if (lines.front() == "x") lines.erase(lines.begin());
    if (lines.back() == "x") lines.pop_back();
    // Fatal, because a line that was not broken at all would pass the checks below without testing
    // a continuation.
    ASSERT_GT(lines.size(), 1u) << c.html;
    // Putting the pieces together again shows that breaking neither loses nor adds a character,
    // such as a hyphen. Continuations must start with a non-space right after the indent, so a
    // space at the break has to stay at the end of the line before.
    std::string joined = lines[0];
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      EXPECT_LT(WidthOf(line), kScreenLineLimit) << line;
      // Guards the indented token above all: breaking at the last space before it would leave the
      // eight leading spaces as a line of their own.
      EXPECT_NE(line.find_first_not_of(' '), std::string::npos) << "a line of spaces in " << c.html;
      if (i == 0) continue;
      EXPECT_EQ(line.find_first_not_of(' '), static_cast<std::size_t>(c.hang)) << line;
      joined += line.substr(static_cast<std::size_t>(c.hang));
    }
    EXPECT_EQ(joined, c.line) << c.html;
  }
  // Prose goes to the wrapper as one line.
  EXPECT_EQ(Convert("<p>" + words + "</p>"), words + "\n");
}

// Some names work without a semicolon, and the longest such beginning counts: "&notit;" is the not
// sign and "it;", while "&notin;" is a name in full. One name can stand for two code points, as
// "&nGt;" does.
TEST(Html5ToTextTest, CharacterReferences) {
  // Numbers 128 to 159 are read as Windows-1252 bytes, so 128 is the euro sign. Zero, surrogates
  // and numbers beyond 0x10FFFF, even those too long for an integer, become U+FFFD; a reference
  // without digits stays as text.
  ExpectConversions({
      {"&amp;&lt;&gt;&quot;&apos;&AMP", "&<>\"'&\n"},
      {"&eacute;&#233;&#xE9;&#XE9 &eacute", ConsoleText(U"\u00E9\u00E9\u00E9\u00E9 \u00E9\n")},
      {"&mdash;&ldquo;&hellip;&rdquo;&#8212;&#x2014;&nbsp;",
       ConsoleText(U"\u2014\u201C\u2026\u201D\u2014\u2014\u00A0\n")},
      {"&copy2024 &notit; &notin;", ConsoleText(U"\u00A92024 \u00ACit; \u2209\n")},
      {"&nGt;&CounterClockwiseContourIntegral;", ConsoleText(U"\u226B\u20D2\u2233\n")},
      {"&foo; &#; &#x; &;x &#128; &#x9F;", ConsoleText(U"&foo; &#; &#x; &;x \u20AC \u0178\n")},
      {"&#0;&#x110000;&#xD800;&#99999999999999999999;", ConsoleText(U"\uFFFD\uFFFD\uFFFD\uFFFD\n")},
      {"&lt;p&gt; is text", "<p> is text\n"},
  });
}

// A byte order mark outranks the charset a page declares, and a declared UTF-8 turns a broken byte
// into U+FFFD instead of reading it as Windows-1252.
TEST(Html5ToTextTest, Charsets) {
  // The UTF-16 rows pass a length because their NUL bytes would otherwise end the string: two
  // bytes of mark and eight units of two bytes make 18. Some literals are split so that a
  // following letter is not read as part of the hex escape.
  ExpectConversions({
      {"caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D", ConsoleText(U"caf\u00E9 \u201Cq\u201D\n")},
      // Undeclared and not UTF-8: the bytes are windows-1252.
      {"\xE9t\xE9 \x93q\x94", ConsoleText(U"\u00E9t\u00E9 \u201Cq\u201D\n")},
      {"<meta charset=\"ISO-8859-1\">\xC3\xA9", ConsoleText(U"\u00C3\u00A9\n")},
      {"<meta http-equiv='Content-Type' content='text/html; charset=windows-1252'>\xC3\xA9",
       ConsoleText(U"\u00C3\u00A9\n")},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><p>\xC3\xA9</p>", ConsoleText(U"\u00C3\u00A9\n")},
      {"<meta charset=utf-8>\xE9t\xC3\xA9", ConsoleText(U"\uFFFDt\u00E9\n")},
      {"\xEF\xBB\xBF<meta charset=iso-8859-1>\xC3\xA9", ConsoleText(U"\u00E9\n")},
      {std::string("\xFF\xFEh\0i\0<\0b\0r\0>\0\x3D\xD8\x00\xDE", 18), ConsoleText(U"hi\n\U0001F600\n")},
      {std::string("\xFE\xFF\0h\0\xE9", 6), ConsoleText(U"h\u00E9\n")},
      {"ex\xC2\xAD"
       "am\xE2\x80\x8Bple\x01",
       "example\n"},  // invisible characters
  });
}

TEST(Html5ToTextTest, DocumentsOfABookFollowEachOtherAsParagraphs) {
  std::FILE* out = std::tmpfile();
  {
    // The inner scope ends the converter's life before the stream is read back and closed.
    Html5Converter converter(out);
    // The first document leaves its paragraph open and the second declares a charset of its own,
    // so EndDocument has to close the one and BeginDocument has to start the charset choice
    // afresh.
    const std::string first = "<h1>One</h1><p>a", second = "<meta charset=windows-1252>\xE9";
    converter.BeginDocument();
    converter.Write(reinterpret_cast<const unsigned char*>(first.data()), first.size());
    converter.EndDocument();
    converter.BeginDocument();
    converter.Write(reinterpret_cast<const unsigned char*>(second.data()), second.size());
    converter.EndDocument();
    converter.Finish();
    // Counts the single heading; starting a second document does not count as a chapter.
    EXPECT_EQ(converter.chapters(), 1);
  }
  EXPECT_EQ(ContentOf(out), ConsoleText(U"~One\n\na\n\n\u00E9\n"));
  std::fclose(out);
}

TEST(Html5ToTextTest, SplitAnywhereGivesTheSameText) {
  // Holds constructs that a cut can fall into: references, a two-byte character, a comment, a
  // script's end tag, and the CR LF that opens preformatted text.
  const std::string html =
      "<h1>T&eacute;</h1><p>caf\xC3\xA9 &#x2014; a<br>b</p><!-- x --><script>y</script>"
      "<pre>\r\n p</pre><img alt='&amp;'>";
  const std::string whole = Convert(html);
  // Runs from 1 to size - 1, so neither piece is empty.
  for (std::size_t cut = 1; cut < html.size(); ++cut) {
    std::FILE* out = std::tmpfile();
    {
      Html5Converter converter(out);
      converter.BeginDocument();
      converter.Write(reinterpret_cast<const unsigned char*>(html.data()), cut);
      converter.Write(reinterpret_cast<const unsigned char*>(html.data()) + cut, html.size() - cut);
      converter.EndDocument();
      converter.Finish();
    }
    EXPECT_EQ(ContentOf(out), whole) << "cut at " << cut;
    std::fclose(out);
  }
}

// Words go to the layout in runs with the single spaces between them; fed a
// byte at a time, the converter sees each word and space on its own. Both
// give the same text and count the same characters.
TEST(Html5ToTextTest, RunsOfWordsLayOutAsWordsAndSpaces) {
  std::string longParagraph = "<p>";
  // Each seventh word, beginning with word0, is followed by two spaces, so the long paragraph
  // mixes single spaces with gaps that must be folded.
  for (int i = 0; i < 400; ++i) longParagraph += "word" + std::to_string(i) + (i % 7 == 0 ? "  " : " ");
  const std::string documents[] = {
      "<p>one two  three\nfour \tfive </p><p> six</p>",
      "<h2>A  title of  words </h2><p>~~~ then text ~x</p>",
      "<p>a &amp; b &lsquo;c&rsquo; d<b> e </b>f <i>g</i> h</p>",
      "<ol><li>first item text</li><li> second  item</li></ol>",
      "<p>see <a href='#n1'>note 1</a> and <a href='#r'>\xE2\x86\xA9 back</a> end</p>",
      "<pre>  keep  these   spaces </pre>after it",
      longParagraph + "</p>",
  };
  for (const std::string& html : documents) {
    std::string texts[2];
    long long characters[2] = {};
    for (int byteAtATime = 0; byteAtATime < 2; ++byteAtATime) {
      std::FILE* out = std::tmpfile();
      {
        Html5Converter converter(out);
        converter.BeginDocument();
        const auto* bytes = reinterpret_cast<const unsigned char*>(html.data());
        // With the whole size as step the loop runs once; with a step of 1 each byte is a call of
        // its own.
        for (std::size_t at = 0, step = byteAtATime ? 1 : html.size(); at < html.size(); at += step) {
          converter.Write(bytes + at, std::min(step, html.size() - at));
        }
        converter.EndDocument();
        converter.Finish();
        // Read after Finish, so that text held back until the end is in the count, and before the
        // converter goes out of scope.
        characters[byteAtATime] = converter.textCharacters();
      }
      texts[byteAtATime] = ContentOf(out);
      std::fclose(out);
    }
    EXPECT_EQ(texts[0], texts[1]) << html;
    EXPECT_EQ(characters[0], characters[1]) << html;
  }
}

// The strict order also rules out duplicate names. It is the byte order of std::string, in which
// capitals come before small letters, so entries added to the table have to follow it.
TEST(Html5NamesTest, TableIsSortedAndFindsEveryName) {
  for (int i = 0; i < kHtml5NameCount; ++i) {
    const char* name = kHtml5Names[i].name;
    if (i > 0) {
      EXPECT_LT(std::string(kHtml5Names[i - 1].name), std::string(name));
    }
    // Compares addresses: the lookup has to return the table's own entry, not merely an equal
    // name.
    EXPECT_EQ(FindHtml5Name(name, std::char_traits<char>::length(name)), &kHtml5Names[i]);
  }
  // A name has to match over its whole length: neither "amp" with a letter added nor its beginning
  // is found.
  EXPECT_EQ(FindHtml5Name("ampx", 4), nullptr);
  EXPECT_EQ(FindHtml5Name("am", 2), nullptr);
}

TEST(Html5ToTextTest, MissingStreamsAreReported) {
  std::FILE* out = std::tmpfile();
  ByteInput none = ByteInput::Binary(nullptr);
  EXPECT_EQ(Html5ToText(none, out), -1);
  std::fclose(out);
}

}  // namespace
