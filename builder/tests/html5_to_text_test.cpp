#include "builder/html5_to_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/html5_names.h"
#include "builder/tests/console_text.h"
#include "builder/tests/stage_runner.h"

namespace {

std::string Convert(const std::string& html) {
  return RunStage([](ByteInput& in, std::FILE* out) { return Html5ToText(in, out); }, html);
}

struct Case {
  std::string html;
  std::string text;
};

void ExpectConversions(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Convert(c.html), c.text) << "html: " << c.html;
}

TEST(Html5ToTextTest, LeavesOutWhatIsNotText) {
  ExpectConversions({
      {"<!DOCTYPE html><html><head><title>T</title><meta charset=utf-8>"
       "<style>body { margin-left: 2em }</style><script>if (a<b) x('</p>')</script>"
       "<link rel=stylesheet href=s.css></head><body><p>Hi</p></body></html>",
       "Hi\n"},
      {"<!-- a <p> comment -->A<!---->B<!-->C<!--->D", "ABCD\n"},
      {"<?xml version='1.0'?><?php echo 1 ?>A", "A\n"},
      {"<template><p>x</p></template>y<noscript><p>enable scripts</p></noscript>", "y\n"},
      {"<script src='a.js'/>Text<style/>More", "TextMore\n"},  // XHTML's empty elements
      {"<style>p{}</STYLE >x<script>a</scripty>b</script >y", "xy\n"},
      {"<foo-bar baz='<p>' qux=\"&lt;i>\">x</foo-bar>", "x\n"},
      {"<p unclosed", ""},
      // The hidden attribute, as EPUB writers use it for a landmarks list.
      {"a<nav hidden=\"hidden\"><ol><li>Title Page</li></ol><nav>in</nav></nav>b", "ab\n"},
      {"a<span hidden>x<br hidden>y<img hidden alt=z></span>b<img hidden alt=w>c", "abc\n"},
      {"<div hidden/>a<p hidden>b<p>c", "a\n\nb\n\nc\n"},  // no end tag to wait for
      {"", ""},
  });
}

TEST(Html5ToTextTest, BlocksLineBreaksAndWhiteSpace) {
  ExpectConversions({
      {"<p>One</p><p>Two</p>", "One\n\nTwo\n"},
      {"Line one<br>Line two<br/>Line three<BR />x</br>y", "Line one\nLine two\nLine three\nx\ny\n"},
      {"a<br><br>b", "a\n\nb\n"},
      {"<br><p>a<br></p><div>b</div><section><div><p>c</p></div></section>", "a\n\nb\n\nc\n"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>", "a b\n\nc\n"},
      {"  a \n\t b  ", "a b\n"},
      {"<p> a </p> <p> b </p>", "a\n\nb\n"},
      {"a<b> b</b>|a <b>b</b>|a<b>b</b>", "a b|a b|ab\n"},
      {"a<hr>b<blockquote>c</blockquote>", "a\n\nb\n\nc\n"},
      {"<pre>\n  a  b\n\n c</pre>d", "  a  b\n\n c\n\nd\n"},
      {"<pre>a\tb\r\nab\tc\rd</pre>", "a   b\nab  c\nd\n"},
      {"a < b, <3 &", "a < b, <3 &\n"},
  });
}

TEST(Html5ToTextTest, HeadingsListsAndImages) {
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

TEST(Html5ToTextTest, CharacterReferences) {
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

TEST(Html5ToTextTest, Charsets) {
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
      {"ex\xC2\xAD" "am\xE2\x80\x8Bple\x01", "example\n"},  // invisible characters
  });
}

TEST(Html5ToTextTest, DocumentsOfABookFollowEachOtherAsParagraphs) {
  std::FILE* out = std::tmpfile();
  {
    Html5Converter converter(out);
    const std::string first = "<h1>One</h1><p>a", second = "<meta charset=windows-1252>\xE9";
    converter.BeginDocument();
    converter.Write(reinterpret_cast<const unsigned char*>(first.data()), first.size());
    converter.EndDocument();
    converter.BeginDocument();
    converter.Write(reinterpret_cast<const unsigned char*>(second.data()), second.size());
    converter.EndDocument();
    converter.Finish();
    EXPECT_EQ(converter.chapters(), 1);
  }
  EXPECT_EQ(ContentOf(out), ConsoleText(U"~One\n\na\n\n\u00E9\n"));
  std::fclose(out);
}

TEST(Html5ToTextTest, SplitAnywhereGivesTheSameText) {
  const std::string html =
      "<h1>T&eacute;</h1><p>caf\xC3\xA9 &#x2014; a<br>b</p><!-- x --><script>y</script>"
      "<pre>\r\n p</pre><img alt='&amp;'>";
  const std::string whole = Convert(html);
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

TEST(Html5NamesTest, TableIsSortedAndFindsEveryName) {
  for (int i = 0; i < kHtml5NameCount; ++i) {
    const char* name = kHtml5Names[i].name;
    if (i > 0) {
      EXPECT_LT(std::string(kHtml5Names[i - 1].name), std::string(name));
    }
    EXPECT_EQ(FindHtml5Name(name, std::char_traits<char>::length(name)), &kHtml5Names[i]);
  }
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
