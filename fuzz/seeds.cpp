/*
 * Builds the lists of starting inputs for the fuzz targets and the fragments for the dictionary.
 * FuzzSeeds begins with the common seeds whatever the target, then appends the lists that belong
 * to its name, so an unknown name still gets the common ones. Two targets replace the list at the
 * end: build_rom puts a flag byte before each source, and preview_book sets each text behind the
 * reader image. Inputs are binary strings, so literals with a NUL inside carry the s suffix,
 * without which they would end at that NUL.
 */
#include "fuzz/seeds.h"

#include "reader/image/reader_image.h"

#include <fstream>
#include <iterator>

#include "builder/book/wide_font_block.h"
#include "builder/tests/zip_writer.h"
#include "reader/reader_layout.h"
#include "tests/support/book_bytes.h"

namespace {

using namespace std::string_literals;

std::string Repeat(const std::string& piece, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += piece;
  return bytes;
}

// All 256 values in ascending order, then each value three times with CR LF behind it, descending:
// 256 + 256 * 5 = 1536 bytes.
std::string EveryByteValue() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  for (int c = 255; c >= 0; --c) bytes += std::string(3, static_cast<char>(c)) + "\r\n";
  return bytes;
}

// The sample's paragraphs as HTML: P at blank lines, BR at line ends,
// references for the characters markup takes.
std::string SampleAsHtml(const std::string& sample) {
  std::string html = "<html><head><title>Alice</title></head>\r\n<body><h1>Alice</h1><p>";
  // Paragraphs are found in CR LF text: in CR LF CR LF the second LF has another LF two bytes
  // before it and starts a new P, while the first becomes a BR. The bound of 6000 counts sample
  // bytes, not the longer HTML.
  for (std::size_t i = 0; i < sample.size() && i < 6000; ++i) {
    char c = sample[i];
    if (c == '&') html += "&amp;";
    else if (c == '<') html += "&lt;";
    else if (c == '\n' && i >= 2 && sample[i - 2] == '\n') html += "</p>\n<p class=\"x\">";
    else if (c == '\n') html += "<br>\n";
    else html += c;
  }
  return html + "</p><i>the end</i></body></html>\r\n";
}

std::vector<std::string> CommonSeeds(const std::string& sample) {
  // Half the size is never past the end, so substr does not throw even for an empty sample. The
  // last seed is split in two literals because a hex escape takes in all hex digits after it, and
  // "def" is made of them.
  return {
      "",
      EveryByteValue(),
      sample.substr(0, 4000),
      sample.substr(sample.size() / 2, 4000),
      "a\r\nb\n\rc\r\rd\n\n\ne\r",
      "ab\0cd\r\n\0\nef\r\0\n"s,
      "abc\x1A"
      "def",
  };
}

std::vector<std::string> WrapSeeds() {
  // Lines that are hard to break: words of 100 and 200 letters, spaces alone, a hyphen as the only
  // break within a word, and headings without text between them.
  return {
      Repeat("m", 100),
      "ab " + Repeat("m", 100),
      " " + Repeat("m", 29) + "Wa",
      Repeat(" ", 80),
      Repeat("l", 118) + " lllll",
      Repeat("l", 200),
      Repeat("abcd ", 24),
      Repeat("a", 40) + " well-known",
      Repeat("\t", 30) + Repeat("-", 70),
      Repeat("\x89", 40) + " " + Repeat("\x89", 40),
      Repeat("~Chapter\r", 20),
  };
}

std::vector<std::string> UnwrapSeeds() {
  return {"one\r\ntwo", "one\n\ntwo", "four\n  \nfive", "\n\nabc\n\n", "one\n\r\r\ntwo\r"};
}

std::vector<std::string> HtmlSeeds(const std::string& sample) {
  // The repeats of 300 and more stretch one tag name, number, comment or attribute far beyond
  // common lengths. The 300 zeros before 65 leave the value at 65, whereas 999999999999 does not
  // fit in 32 bits.
  return {
      SampleAsHtml(sample),
      Repeat("<", 20) + Repeat("br>", 20),
      Repeat("&", 20) + ";x",
      "<a '<b \"<p>\"'>x<<<<<<<<<p>>>>>>>>>",
      "<a href=\"x>y\" title='<br>'>link</a><!-- a > b -->",
      "<" + Repeat("x", 300) + ">after<p>",
      "&#" + Repeat("0", 300) + "65;",
      "<p" + Repeat(" ", 300) + ">",
      "<!--" + Repeat("-", 500) + "-->",
      "&" + Repeat("a", 1000) + " <br>",
      "<img alt=\"" + Repeat("y", 400) + "\"><b>x</b>",
      "&copy; &Eacute; &eacute; &nbsp;&nbsp;x &#160; &#65; &#x41; &#999999999999; &AMP; &&amp;;",
      "<b\0x><p\nclass=x>y<br\n>z"s,
  };
}

// Unicode text in its encodings, malformed pieces, and sequences split by
// the 64 KiB reading block.
std::vector<std::string> DecodeSeeds(const std::string& sample) {
  std::string utf8 =
      "\xEF\xBB\xBF\xE2\x80\x9CNa\xC3\xAFve,\xE2\x80\x9D said Zo\xC3\xAB\xE2\x80\x99s "
      "cr\xC3\xA8me \xE2\x80\x94 \xC5\x81\xC3\xB3"
      "d\xC5\xBA \xEF\xAC\x81 \xCE\xB1 "
      "\xF0\x9F\x98\x80\r\n\xE2\x80\xA8\xC2\xAD\xE2\x80\x8B";
  // The units 0x011A and 0x0A0D contain the bytes 1A, 0D and 0A without being control characters,
  // which catches byte-wise handling. D83D DE00 is a surrogate pair.
  std::string utf16le = "\xFF\xFE"s + "\x1C\x20N\0a\0\xEF\0\r\0\n\0\x1A\x01\x0D\x0A\x3D\xD8\x00\xDE"s;
  std::string utf16be = "\xFE\xFF"s + "\x20\x1CN\0\0a\0\xEF\0\r\0\n\x01\x1A\xD8\x3D\xDE\x00\0\x1A"s;
  // In order: a stray continuation byte, a sequence cut short by z, an overlong form, a surrogate,
  // a value above U+10FFFF, a byte UTF-8 never uses, and a sequence cut off by the end.
  std::string malformed = "a\x80\xE2\x82z\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xFE\xF0\x9F\x98";
  std::vector<std::string> sources = {
      utf8,
      utf16le,
      utf16be,
      malformed,
      "caf\xE9 na\xEFve \xC3\xA9",
      sample.substr(0, 3000) + utf8,
      std::string(65535, 'a') + "\xE2\x80\x9C\r\n",
      std::string(65534, 'a') + "\xF0\x9F\x98\x80",
      std::string(65533, 'b') + "\xC3\xA9\x1A\xE9",
  };
  std::vector<std::string> seeds;
  // The counter is a char so that the addition prepends one byte. Each source runs under all seven
  // selectors, mostly ones that do not match it: 7 * 9 = 63 seeds.
  for (char encoding = 0; encoding < 7; ++encoding) {
    for (const std::string& source : sources) seeds.push_back(encoding + source);
  }
  return seeds;
}

// Pages and book documents as they come: head matter, scripts, entities,
// charsets, lists, tables, headings, preformatted text.
std::vector<std::string> Html5Seeds(const std::string& sample) {
  return {
      "<!DOCTYPE html><html><head><meta charset=utf-8><title>T</title><style>b{}</style>"
      "<script>if(a<b)x('</p>')</script></head><body>" +
          SampleAsHtml(sample) + "</body></html>",
      "<?xml version='1.0' encoding='ISO-8859-1'?><h1>Chapter \xE9</h1><p>a<br/>b</p>",
      "\xEF\xBB\xBF<ul><li>one<li>two</ul><table><tr><td>a<td>b</table><pre>\n x\ty</pre>",
      "\xFF\xFEh\0i\0<\0p\0>\0\x3D\xD8\x00\xDE"s,
      "&mdash;&ldquo;&hellip;&#8212;&#x2014;&nGt;&notit;&copy2024&CounterClockwiseContourIntegral;",
      "<img alt='a &amp; b' src=x><!-- c --><![CDATA[d]]><template>e</template><noscript>f</noscript>",
      "<meta http-equiv=Content-Type content='text/html; charset=windows-1252'>\x93q\x94",
      "<h1>" + Repeat("<h2>x", 50) + Repeat("<li>", 50) + Repeat("<pre>", 50) + Repeat("</pre>", 60),
  };
}

std::vector<std::string> EpubSeeds() {
  std::vector<ZipFile> files =
      EpubFiles("T &amp; U", "A", {"<h1>One</h1><p>\xE2\x80\x9Cq\xE2\x80\x9D</p>", "<h2>Two</h2><p>b</p>"});
  // The leading NUL is made with a count, since the literal "\0" would convert to an empty string.
  std::vector<std::string> seeds = {std::string(1, '\0') + MakeZip(files)};
  for (ZipFile& f : files) f.dataDescriptor = true;
  seeds.push_back(std::string(1, '\0') + MakeZip(files));
  // The same files as the target's second reading takes them.
  std::string pieces;
  // Pieces follow the order of the file list, each ended by a NUL.
  for (const ZipFile& f : files) {
    if (f.name == "META-INF/container.xml" || f.name == "OEBPS/content.opf" ||
        f.name.find(".xhtml") != std::string::npos)
      pieces += f.data + '\0';
  }
  seeds.push_back("\x01" + pieces);
  seeds.push_back("\x03" + pieces);
  return seeds;
}

std::vector<std::string> WithFlag(char flags, const std::vector<std::string>& sources) {
  std::vector<std::string> seeds;
  for (const std::string& source : sources) seeds.push_back(flags + source);
  return seeds;
}

// `more` must not be `seeds` itself, as a vector cannot insert a range of its own.
void Append(std::vector<std::string>& seeds, const std::vector<std::string>& more) {
  seeds.insert(seeds.end(), more.begin(), more.end());
}

}  // namespace

std::vector<std::string> FuzzSeeds(std::string_view target, const std::string& sample) {
  std::vector<std::string> seeds = CommonSeeds(sample);
  if (target == "wrap_text") Append(seeds, WrapSeeds());
  if (target == "unwrap_text") Append(seeds, UnwrapSeeds());
  if (target == "html_to_text") Append(seeds, HtmlSeeds(sample));
  // The common seeds get no selector here, so their own first byte serves as one.
  if (target == "decode_text") Append(seeds, DecodeSeeds(sample));
  if (target == "html5_to_text") {
    Append(seeds, HtmlSeeds(sample));
    Append(seeds, Html5Seeds(sample));
  }
  if (target == "epub_container") Append(seeds, EpubSeeds());
  if (target == "build_rom") {
    // Copied before `seeds` is replaced below, so the common seeds reach the build only with a
    // flag byte in front.
    std::vector<std::string> text = seeds;
    Append(text, WrapSeeds());
    Append(text, UnwrapSeeds());
    // The source is read in blocks of 64 KiB: a CR LF pair and a 0x1A
    // where one block ends and the next begins.
    text.push_back(std::string(65535, 'a') + "\r\nb\r\n");
    text.push_back(std::string(65536, 'a') +
                   "\x1A"
                   "b");
    text.push_back(sample);
    seeds = WithFlag(0, text);
    Append(seeds, WithFlag(2, text));
    // Markup runs with flag 4 set, and like the plain text both with and without flag 2.
    Append(seeds, WithFlag(4, HtmlSeeds(sample)));
    Append(seeds, WithFlag(6, HtmlSeeds(sample)));
  }
  if (target == "preview_book") {
    // The reader draws any bytes, wrapped or not; the text ends at its NUL.
    const std::string image(reinterpret_cast<const char*>(ReaderImage), kReaderImageSize);
    std::vector<std::string> books;
    for (const std::string& text : seeds) books.push_back(image + text + '\0');
    books.push_back(image + Repeat(Repeat("W", 30) + "\r", 20) + '\0');
    books.push_back(image + Repeat("\r", 40) + '\0');
    // Books with the reading aids behind their index, for the aids' parse.
    const std::string chapters = Repeat("~Chapter\r" + Repeat("line\r", 20), 6);
    for (std::uint32_t aids : {1u, 2u, 3u}) books.push_back(image + chapters + '\0' + AidsBehind(chapters, aids));
    // Wide books, for the wide font's parse and its drawing: glyphs of every
    // width, numbers beyond the font, a lead byte alone, ASCII between.
    std::vector<std::uint8_t> widths;
    std::vector<std::uint16_t> columns;
    // Glyph g has width 1 + g % WIDE_GLYPH_COLUMNS and fills just that many columns; the rest are
    // 0. Each glyph adds WIDE_GLYPH_COLUMNS entries whatever its width, so glyph g starts at g *
    // WIDE_GLYPH_COLUMNS.
    for (int g = 0; g < 200; ++g) {
      widths.push_back(static_cast<std::uint8_t>(1 + g % WIDE_GLYPH_COLUMNS));
      for (int c = 0; c < WIDE_GLYPH_COLUMNS; ++c) {
        columns.push_back(c <= g % WIDE_GLYPH_COLUMNS ? static_cast<std::uint16_t>((g * 7 + c * 5) & 0xFFF) : 0);
      }
    }
    const std::vector<unsigned char> font = WideFontBlockOf(widths, columns, "Notice");
    // The last 0x80 of each line stands directly before the CR, where its second byte would be.
    const std::string wide =
        Repeat("~\x80\x81 1\r" + Repeat("\x80\x85\x81\x8D\x80\xFE a \x81\xC7\xFF\xFF\x80\r", 20), 4);
    for (std::uint32_t aids : {0u, 3u}) books.push_back(image + wide + '\0' + WideBehind(wide, font, aids));
    seeds = books;
  }
  return seeds;
}

// Many fragments are left open, such as "href=", so that the bytes placed after them become the
// value. The PK entries are the ZIP signatures of a local header, a central directory entry and
// the directory's end.
std::vector<std::string> HtmlTokens() {
  return {"<br>",
          "<p>",
          "</p>",
          "<h1>",
          "</h2>",
          "<li>",
          "<pre>",
          "<script>",
          "</script>",
          "<style>",
          "<img alt=",
          "<meta charset=",
          "<?xml",
          "<![CDATA[",
          "]]>",
          "&#x",
          "<itemref idref=",
          "<item id=",
          "href=",
          "<rootfile full-path=",
          "linear=\"no\"",
          "<dc:title>",
          "<dc:creator>",
          "PK\x03\x04",
          "PK\x01\x02",
          "PK\x05\x06",
          "<BR",
          "<b>",
          "</strong>",
          "<em>",
          "<u>",
          "&amp;",
          "&nbsp;",
          "&#",
          "&lt;",
          "&gt;",
          "&quot;",
          "&yuml;",
          "&eacute;",
          "\"",
          "'",
          "<!--",
          "-->",
          "\r\n",
          "\r\n\r\n",
          ">",
          ";"};
}

// Binary mode keeps the CR LF pairs that SampleAsHtml looks for. A file that cannot be opened
// gives an empty string.
std::string SampleBook() {
  std::ifstream in(QUILLARK_SAMPLE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
