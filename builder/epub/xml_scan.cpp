/*
 * Reads markup leniently, one tag per call, building no tree and reporting no errors. ReadXmlTag
 * starts just behind a '<', moves `at` past what it read and returns false for comments, CDATA,
 * declarations and nameless tags. Names lose their namespace prefix and values pass through
 * DecodeXmlText, so Attribute matches local names and gives decoded text. Attribute names stay
 * views into the source, which must outlive the tag.
 */
#include "builder/epub/xml_scan.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view WithoutPrefix(std::string_view name) {
  std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// NUL, surrogates and values above U+10FFFF become U+FFFD, so the output stays valid UTF-8. U+20AC
// takes the three-byte branch: E2 82 AC.
void AppendUtf8(std::string& out, unsigned long c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Attribute returns a reference, so a miss needs a string that outlives the call. Callers cannot
// tell a missing attribute from an empty one.
const std::string kNone;

}  // namespace

const std::string& XmlTag::Attribute(std::string_view wanted) const {
  for (const XmlAttribute& a : attributes) {
    if (a.name == wanted) return a.value;
  }
  return kNone;
}

std::string DecodeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t semicolon;
    // A '&' with no ';' within 12 characters is plain text, as in "A & B". An unknown reference
    // such as "&nbsp;" also stays as written, because only its '&' is copied and the scan goes on
    // behind it.
    if (text[i] != '&' || (semicolon = text.find(';', i)) == std::string_view::npos || semicolon - i > 12) {
      out += text[i];
      continue;
    }
    std::string_view name = text.substr(i + 1, semicolon - i - 1);
    unsigned long value = 0;
    bool known = true;
    if (name == "amp") value = '&';
    else if (name == "lt") value = '<';
    else if (name == "gt") value = '>';
    else if (name == "quot") value = '"';
    else if (name == "apos") value = '\'';
    else if (name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      std::string_view digits = name.substr(hex ? 2 : 1);
      known = !digits.empty();
      for (char d : digits) {
        int v = d >= '0' && d <= '9'                            ? d - '0'
                : hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f' ? (d | 0x20) - 'a' + 10
                                                                : -1;
        // Growth stops once the value passes 0x10FFFF, so it cannot overflow, and AppendUtf8 then
        // writes U+FFFD. Later digits are still checked.
        if (v < 0) known = false;
        else if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + v;
      }
    } else {
      known = false;
    }
    if (!known) {
      out += text[i];
      continue;
    }
    AppendUtf8(out, value);
    i = semicolon;
  }
  return out;
}

bool ReadXmlTag(std::string_view xml, std::size_t& at, XmlTag& tag) {
  tag = XmlTag();
  if (xml.substr(at, 3) == "!--") {
    std::size_t end = xml.find("-->", at + 3);
    at = end == std::string_view::npos ? xml.size() : end + 3;
    return false;
  }
  if (xml.substr(at, 8) == "![CDATA[") {
    std::size_t end = xml.find("]]>", at + 8);
    at = end == std::string_view::npos ? xml.size() : end + 3;
    return false;
  }
  // Comes after the comment and CDATA tests, since those may contain a '>' that would end them too
  // early here.
  if (at < xml.size() && (xml[at] == '?' || xml[at] == '!')) {
    std::size_t end = xml.find('>', at);
    at = end == std::string_view::npos ? xml.size() : end + 1;
    return false;
  }
  if (at < xml.size() && xml[at] == '/') {
    tag.isEnd = true;
    ++at;
  }
  std::size_t start = at;
  while (at < xml.size() && !IsSpace(xml[at]) && xml[at] != '>' && xml[at] != '/') ++at;
  tag.name = WithoutPrefix(xml.substr(start, at - start));
  // Every pass consumes at least one character, so the loop ends on any input. `<item id="a"
  // linear>` gives id "a" and linear with an empty value.
  for (;;) {
    while (at < xml.size() && IsSpace(xml[at])) ++at;
    if (at >= xml.size()) return !tag.name.empty();
    if (xml[at] == '>') {
      ++at;
      return !tag.name.empty();
    }
    if (xml[at] == '/') {
      tag.isEmpty = true;
      ++at;
      continue;
    }
    start = at;
    while (at < xml.size() && !IsSpace(xml[at]) && xml[at] != '=' && xml[at] != '>' && xml[at] != '/') ++at;
    std::string_view name = WithoutPrefix(xml.substr(start, at - start));
    while (at < xml.size() && IsSpace(xml[at])) ++at;
    std::string value;
    if (at < xml.size() && xml[at] == '=') {
      ++at;
      while (at < xml.size() && IsSpace(xml[at])) ++at;
      if (at < xml.size() && (xml[at] == '"' || xml[at] == '\'')) {
        char quote = xml[at++];
        std::size_t end = xml.find(quote, at);
        if (end == std::string_view::npos) end = xml.size();
        value = DecodeXmlText(xml.substr(at, end - at));
        at = end < xml.size() ? end + 1 : end;
      } else {
        // A '/' does not end an unquoted value, so href=a/b is read whole.
        start = at;
        while (at < xml.size() && !IsSpace(xml[at]) && xml[at] != '>') ++at;
        value = DecodeXmlText(xml.substr(start, at - start));
      }
    } else if (name.empty()) {
      continue;  // a prefix alone ("dc:") names no attribute
    }
    tag.attributes.push_back({name, std::move(value)});
  }
}
