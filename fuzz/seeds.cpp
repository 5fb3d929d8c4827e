#include "fuzz/seeds.h"

#include "builder/reader_image.h"

#include <fstream>
#include <iterator>

namespace {

using namespace std::string_literals;

std::string Repeat(const std::string& piece, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += piece;
  return bytes;
}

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
  return {
      "",
      EveryByteValue(),
      sample.substr(0, 4000),
      sample.substr(sample.size() / 2, 4000),
      "a\r\nb\n\rc\r\rd\n\n\ne\r",
      "ab\0cd\r\n\0\nef\r\0\n"s,
      "abc\x1A" "def",
  };
}

std::vector<std::string> WrapSeeds() {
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
  std::string utf8 = "\xEF\xBB\xBF\xE2\x80\x9CNa\xC3\xAFve,\xE2\x80\x9D said Zo\xC3\xAB\xE2\x80\x99s "
                     "cr\xC3\xA8me \xE2\x80\x94 \xC5\x81\xC3\xB3" "d\xC5\xBA \xEF\xAC\x81 \xCE\xB1 "
                     "\xF0\x9F\x98\x80\r\n\xE2\x80\xA8\xC2\xAD\xE2\x80\x8B";
  std::string utf16le = "\xFF\xFE"s + "\x1C\x20N\0a\0\xEF\0\r\0\n\0\x1A\x01\x0D\x0A\x3D\xD8\x00\xDE"s;
  std::string utf16be = "\xFE\xFF"s + "\x20\x1CN\0\0a\0\xEF\0\r\0\n\x01\x1A\xD8\x3D\xDE\x00\0\x1A"s;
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
  for (char encoding = 0; encoding < 7; ++encoding) {
    for (const std::string& source : sources) seeds.push_back(encoding + source);
  }
  return seeds;
}

std::vector<std::string> WithFlag(char flags, const std::vector<std::string>& sources) {
  std::vector<std::string> seeds;
  for (const std::string& source : sources) seeds.push_back(flags + source);
  return seeds;
}

void Append(std::vector<std::string>& seeds, const std::vector<std::string>& more) {
  seeds.insert(seeds.end(), more.begin(), more.end());
}

}  // namespace

std::vector<std::string> FuzzSeeds(std::string_view target, const std::string& sample) {
  std::vector<std::string> seeds = CommonSeeds(sample);
  if (target == "wrap_text") Append(seeds, WrapSeeds());
  if (target == "unwrap_text") Append(seeds, UnwrapSeeds());
  if (target == "html_to_text") Append(seeds, HtmlSeeds(sample));
  if (target == "decode_text") Append(seeds, DecodeSeeds(sample));
  if (target == "build_rom") {
    std::vector<std::string> text = seeds;
    Append(text, WrapSeeds());
    Append(text, UnwrapSeeds());
    // The source is read in blocks of 64 KiB: a CR LF pair and a 0x1A
    // where one block ends and the next begins.
    text.push_back(std::string(65535, 'a') + "\r\nb\r\n");
    text.push_back(std::string(65536, 'a') + "\x1A" "b");
    text.push_back(sample);
    seeds = WithFlag(0, text);
    Append(seeds, WithFlag(2, text));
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
    seeds = books;
  }
  return seeds;
}

std::vector<std::string> HtmlTokens() {
  return {"<br>", "<p>", "</p>", "<BR", "<b>", "</strong>", "<em>", "<u>", "&amp;", "&nbsp;",
          "&#", "&lt;", "&gt;", "&quot;", "&yuml;", "&eacute;", "\"", "'", "<!--", "-->",
          "\r\n", "\r\n\r\n", ">", ";"};
}

std::string SampleBook() {
  std::ifstream in(QUILLARK_SAMPLE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
