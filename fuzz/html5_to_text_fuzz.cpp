// Fuzz target: the HTML5 converter. For every input: its output is at most
// four bytes per input byte; text without markup comes out with its white
// space collapsed and nothing else changed (but a space in front of a
// leading '~', which would make it a chapter line). The input also drives a
// document of tags, comments, scripts and text whose markup holds the byte
// 'Z' and whose text never does: no 'Z' may reach the output.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "builder/charset/char_width_table.h"
#include "builder/html5/html5_to_text.h"
#include "builder/text/wrap_text.h"
#include "fuzz/properties.h"
#include "fuzz/stage_io.h"

namespace {

std::string Convert(std::string_view html) {
  return RunStageInMemory([](ByteInput& in, std::FILE* out) { return Html5ToText(in, out); }, html);
}

// Printable ASCII and blanks, without '<' and '&': text a browser shows as
// it is, white space collapsed.
bool IsPlainText(std::string_view input) {
  for (unsigned char c : input) {
    if (c == '<' || c == '&' || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c > 0x7E) return false;
  }
  return true;
}

std::string Collapsed(std::string_view input) {
  std::string text;
  bool space = false;
  for (char c : input) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      space = !text.empty();
      continue;
    }
    if (space || (text.empty() && c == '~')) text += ' ';
    space = false;
    text += c;
  }
  return text.empty() ? text : text + "\n";
}

// A paragraph of asterisks alone ("**", "* * *") is a scene break, which the
// converter writes as a centred "* * *": plain text made only of asterisks
// and blanks comes out that way rather than collapsed.
bool IsAsteriskParagraph(std::string_view text) {
  int asterisks = 0;
  for (char c : text) {
    if (c == '*') ++asterisks;
    else if (c != ' ' && c != '\n') return false;
  }
  return asterisks >= 2;
}

bool IsCentredSceneBreak(std::string_view output) {
  const std::size_t indent = output.find_first_not_of(' ');
  return indent != std::string_view::npos && indent > 0 && output.substr(indent) == "* * *\n";
}

// Pieces of markup, each holding 'Z' only where no text can come from.
// A piece that leaves markup open (an attribute value, a comment, an end
// tag) is closed by its closer before the next piece, since the next
// piece's quotes or '>' would end it in the middle: a browser would then
// show the rest of that piece as text.
struct Markup {
  const char* open;
  const char* closer = nullptr;  // none: the piece closes itself
};
const Markup kMarkup[] = {
    {"<p class=\"Z\">"},
    {"</p>"},
    {"<div id='Z>Z'>"},
    {"</div ZZ>"},
    {"<br Z/>"},
    {"<h1 title=Z>"},
    {"</h1>"},
    {"<h2>"},
    {"</h2>"},
    {"<li data-z=\"Z\">"},
    {"<pre Z>"},
    {"</pre>"},
    {"<td Z>"},
    {"<img src=Z.png>"},
    {"<img alt=\"a&amp;b\" src=\"Z\">"},
    {"<!-- Z -->"},
    {"<!--Z", "-->"},
    {"<!DOCTYPE Z>"},
    {"<?Z?>"},
    {"<script>Z</p>Z</script>"},
    {"<style>p{Z}</style>"},
    {"<script src=Z/>"},
    {"<title>Z</title>"},
    {"<template><p>Z</p></template>"},
    {"<noscript>Z</noscript>"},
    {"<ZZZ>"},
    {"</ZZZ>"},
    {"<a href=\"Z", "\">"},
    {"<b\tZ=Z\n>"},
    {"<meta charset=\"Zz\">"},
    {"&amp;"},
    {"&lt;"},
    {"&eacute;"},
    {"&#x41;"},
    {"&#66;"},
    {"&nbsp;"},
    {"&mdash;"},
    {"&"},
    {"< "},
    {"<![CDATA[x]]>"},
    {"</", ">"},
    {"<!Z>"},
};
constexpr std::size_t kMarkupCount = sizeof kMarkup / sizeof kMarkup[0];

// Bytes from 0x80 pick markup, the others text: ASCII without 'Z', 'z'
// (the charset label's letter), '<', '&' and '#' (a reference such as
// "&#90;" would make a 'Z' out of text), and without quotes while a piece
// is open (a quote there would open an attribute value that the closer
// does not end).
std::string DocumentOf(std::string_view input) {
  std::string html;
  const char* closer = nullptr;
  for (unsigned char c : input) {
    if (c >= 0x80) {
      if (closer != nullptr) html += closer;
      const Markup& piece = kMarkup[(c - 0x80) % kMarkupCount];
      html += piece.open;
      closer = piece.closer;
    } else if (c >= 0x20 && c < 0x7F && c != 'Z' && c != 'z' && c != '<' && c != '&' && c != '#' &&
               !(closer != nullptr && (c == '"' || c == '\''))) {
      html += static_cast<char>(c);
    } else {
      html += ' ';
    }
  }
  return html;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string output = Convert(input);
  // Lines may start with up to half the screen's worth of spaces of the
  // layout's own (a list's indent, a centred scene break); the rest grows
  // with the input.
  std::size_t leading = 0;
  for (std::size_t start = 0; start < output.size();) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    // (A <pre> line's own spaces come from the input, one for one.)
    const std::size_t most = kScreenLineLimit / 2 / CharWidthTable[' '];
    std::size_t spaces = 0;
    while (start + spaces < end && spaces < most && output[start + spaces] == ' ') ++spaces;
    leading += spaces;
    start = end + 1;
  }
  if (output.size() - leading > 4 * input.size() + 4) {
    ReportFault("Html5ToText", std::to_string(output.size()) + " bytes out of " + std::to_string(input.size()),
                size);
  }
  if (IsPlainText(input)) {
    const std::string collapsed = Collapsed(input);
    const bool kept = IsAsteriskParagraph(collapsed) ? IsCentredSceneBreak(output) : output == collapsed;
    if (!kept) ReportFault("Html5ToText", "plain text changed: \"" + output + "\"", size);
  }
  std::string document = DocumentOf(input);
  std::string text = Convert(document);
  if (text.find('Z') != std::string::npos) {
    ReportFault("Html5ToText", "markup in the text: \"" + text + "\" from \"" + document + "\"", size);
  }
  return 0;
}
