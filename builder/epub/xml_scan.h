// Just enough XML for an EPUB's container and package documents: elements
// with their attributes and the text that follows a start tag. Namespace
// prefixes are dropped ("dc:title" is "title"); comments, processing
// instructions and the doctype are skipped. Nothing is validated.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct XmlAttribute {
  std::string_view name;  // without its prefix
  std::string value;      // with references decoded, as UTF-8
};

struct XmlTag {
  std::string_view name;  // without its prefix
  bool isEnd = false;     // </name>
  bool isEmpty = false;   // <name/>
  std::vector<XmlAttribute> attributes;
  std::string_view textAfter;  // the raw text up to the next '<'

  // The value of the attribute named `name`, or "" if it has none.
  const std::string& Attribute(std::string_view name) const;
};

// Calls visit(const XmlTag&) for each tag of `xml` in order.
template <typename Visit>
void ScanXml(std::string_view xml, Visit&& visit);

// XML text with its references (&amp;, &#233;, &#xE9; ...) decoded, as UTF-8.
std::string DecodeXmlText(std::string_view text);

// Reads one tag at `at` (just after its '<'); moves `at` past its '>'.
// False for markup that is not a tag (a comment, ...), which is skipped.
bool ReadXmlTag(std::string_view xml, std::size_t& at, XmlTag& tag);

template <typename Visit>
void ScanXml(std::string_view xml, Visit&& visit) {
  std::size_t at = xml.find('<');
  XmlTag tag;
  while (at != std::string_view::npos && at < xml.size()) {
    ++at;
    bool isTag = ReadXmlTag(xml, at, tag);
    std::size_t next = xml.find('<', at);
    if (isTag) {
      tag.textAfter = xml.substr(at, next == std::string_view::npos ? xml.size() - at : next - at);
      visit(static_cast<const XmlTag&>(tag));
    }
    at = next;
  }
}
