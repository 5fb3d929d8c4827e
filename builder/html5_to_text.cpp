#include "builder/html5_to_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "builder/html5_charset.h"
#include "builder/html5_names.h"
#include "builder/text_layout.h"

namespace {

// What an element does to the text.
enum class Kind : unsigned char {
  Inline,    // nothing: <b>, <span>, <a>, unknown names
  Block,     // a paragraph boundary where it starts and where it ends
  Heading,   // h1-h3: a chapter line
  Break,     // <br>
  ListItem,
  Image,     // its alt text
  Cell,      // td, th: a space between cells
  Pre,       // a block whose white space is kept
  Hidden,    // parsed, but nothing inside is shown
  RawHidden, // its content is not markup (script, style) and is not shown
  Meta,      // may declare the charset
};

struct Element {
  const char* name;
  Kind kind;
};

// Sorted by name for the binary search.
constexpr Element kElements[] = {
    {"address", Kind::Block},    {"article", Kind::Block},   {"aside", Kind::Block},
    {"blockquote", Kind::Block}, {"body", Kind::Block},      {"br", Kind::Break},
    {"caption", Kind::Block},    {"center", Kind::Block},    {"dd", Kind::Block},
    {"details", Kind::Block},    {"dialog", Kind::Block},    {"dir", Kind::Block},
    {"div", Kind::Block},        {"dl", Kind::Block},        {"dt", Kind::Block},
    {"fieldset", Kind::Block},   {"figcaption", Kind::Block}, {"figure", Kind::Block},
    {"footer", Kind::Block},     {"form", Kind::Block},      {"h1", Kind::Heading},
    {"h2", Kind::Heading},       {"h3", Kind::Heading},      {"h4", Kind::Block},
    {"h5", Kind::Block},         {"h6", Kind::Block},        {"header", Kind::Block},
    {"hgroup", Kind::Block},     {"hr", Kind::Block},        {"html", Kind::Block},
    {"iframe", Kind::RawHidden}, {"img", Kind::Image},       {"legend", Kind::Block},
    {"li", Kind::ListItem},      {"listing", Kind::Pre},     {"main", Kind::Block},
    {"menu", Kind::Block},       {"meta", Kind::Meta},       {"nav", Kind::Block},
    {"noembed", Kind::RawHidden}, {"noframes", Kind::RawHidden}, {"noscript", Kind::Hidden},
    {"ol", Kind::Block},         {"p", Kind::Block},         {"pre", Kind::Pre},
    {"script", Kind::RawHidden}, {"section", Kind::Block},   {"style", Kind::RawHidden},
    {"summary", Kind::Block},    {"table", Kind::Block},     {"td", Kind::Cell},
    {"template", Kind::Hidden},  {"th", Kind::Cell},         {"title", Kind::RawHidden},
    {"tr", Kind::Block},         {"ul", Kind::Block},
};

Kind KindOf(std::string_view name) {
  auto it = std::lower_bound(std::begin(kElements), std::end(kElements), name,
                             [](const Element& e, std::string_view n) { return e.name < n; });
  return it != std::end(kElements) && it->name == name ? it->kind : Kind::Inline;
}

// Elements that have no end tag, and so no content.
bool IsVoid(std::string_view name) {
  static const char* const kVoid[] = {"area", "base",  "br",   "col",   "embed", "hr",  "img",
                                      "input", "link", "meta", "source", "track", "wbr"};
  for (const char* v : kVoid) {
    if (name == v) return true;
  }
  return false;
}

// Elements whose end tag the next of their kind (or their parent's end)
// implies, as <p> and <li>: counting their tags would not find their end.
bool EndsUnwritten(std::string_view name) {
  static const char* const kImplied[] = {
      "body", "caption", "colgroup", "dd", "dt", "head", "html", "li", "optgroup", "option",
      "p", "rb", "rp", "rt", "rtc", "tbody", "td", "tfoot", "th", "thead", "tr"};
  for (const char* v : kImplied) {
    if (name == v) return true;
  }
  return false;
}

bool IsWhiteSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsAsciiAlpha(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char32_t c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
char32_t AsciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

// Characters that take no room in text: controls, the soft hyphen, the
// zero-width spaces and joiners, a byte order mark inside the text.
bool IsInvisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         c == 0x2060 || c == 0xFEFF;
}

// The code point a numeric reference gives, as browsers read it.
char32_t NumericReference(unsigned long value) {
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  if (value >= 0x80 && value < 0xA0) return Windows1252CodePoint(static_cast<unsigned char>(value));
  return static_cast<char32_t>(value);
}

// A bounded piece of text from inside a tag (a name, an attribute value).
template <typename Char, std::size_t kCapacity>
struct ShortText {
  Char chars[kCapacity];
  std::size_t size = 0;
  bool overflowed = false;

  void Clear() { size = 0, overflowed = false; }
  void Append(char32_t c) {
    if (size < kCapacity) chars[size++] = static_cast<Char>(c);
    else overflowed = true;
  }
  std::string_view Ascii() const {
    if constexpr (sizeof(Char) == 1) return {chars, size};
    else return {};
  }
};

enum State : unsigned char {
  Data,
  TagOpen,             // after '<'
  EndTagOpen,          // after "</"
  TagName,
  BeforeAttributeName,
  AttributeName,
  AfterAttributeName,
  BeforeAttributeValue,
  AttributeValueDouble,
  AttributeValueSingle,
  AttributeValueUnquoted,
  SelfClosingStartTag, // after '/' inside a tag
  MarkupDeclarationOpen,  // after "<!"
  Comment,
  BogusComment,        // <!DOCTYPE ...>, <?...?> and other "<!" forms, up to '>'
  CData,               // <![CDATA[ ... ]]>: text
  RawText,             // inside script, style, ...: up to the matching end tag
  CharacterReference,  // after '&'
};

}  // namespace

struct Html5Converter::Parser {
  Parser(std::FILE* output, const BookCharset* charset) : layout(output, charset) {}

  TextLayout layout;
  Html5Decoder decoder;
  State state = Data;
  bool lastWasCr = false;

  // The tag being read.
  ShortText<char, 16> tagName;
  bool endTag = false;
  bool selfClosing = false;
  ShortText<char, 16> attributeName;
  ShortText<char32_t, 1024> attributeValue;
  bool keepValue = false;  // the value belongs to an attribute this converter reads
  ShortText<char32_t, 1024> alt;
  bool hasAlt = false;
  bool hasHidden = false;           // the hidden attribute
  ShortText<char, 64> charset;     // <meta charset>
  ShortText<char, 256> content;    // <meta content>
  bool contentType = false;        // <meta http-equiv="content-type">

  // "<!" forms and processing instructions.
  ShortText<char, 256> markup;
  bool processingInstruction = false;
  int dashes = 0;    // '-' just read in a comment
  int brackets = 0;  // ']' just read in a CDATA section

  // Raw text: the element's name, and how much of "</name" has been read.
  ShortText<char, 16> rawName;
  std::size_t rawMatched = 0;

  // A character reference: where it started, what it has read.
  State returnState = Data;
  ShortText<char, 40> reference;  // "#", "#x", digits or a name
  unsigned long numericValue = 0;

  // Rendering.
  int hiddenDepth = 0;
  // An element with the hidden attribute, left out with what it holds:
  // its name, and how many elements of that name are open from it on.
  ShortText<char, 16> hiddenName;
  int hiddenNesting = 0;
  int preDepth = 0;
  bool preStart = false;  // a LF right after <pre> is not content

  void BeginDocument() {
    decoder.Reset();
    state = Data;
    lastWasCr = false;
    hiddenDepth = 0;
    hiddenNesting = 0;
    preDepth = 0;
    preStart = false;
    layout.EndHeading();
    layout.ParagraphBreak();
  }

  void EndDocument() {
    // The decoder's last incomplete sequence, then an open reference is
    // still text; an open tag is dropped.
    decoder.Finish(*this);
    if (state == CharacterReference) EndReference(0, false);
    if (state == CData) FlushBrackets();
    state = Data;
    layout.EndHeading();
    layout.ParagraphBreak();
    layout.ChapterAtNextText(false);  // a document without text owes no chapter
  }

  // The decoder's sink: one code point of the document.
  void operator()(char32_t c) {
    // CR LF and a lone CR are LF, before any state sees them.
    if (c == '\r') {
      lastWasCr = true;
      c = '\n';
    } else if (c == '\n' && lastWasCr) {
      lastWasCr = false;
      return;
    } else {
      lastWasCr = false;
    }
    Put(c);
  }

  // Whether a visible ASCII character other than '<' and '&' would go
  // straight to the layout as it is (Data, Text and Character below).
  bool InPlainText() const {
    return state == Data && hiddenDepth == 0 && preDepth == 0 && decoder.AsciiIsItself();
  }

  // --- Text --------------------------------------------------------------

  void Text(char32_t c) {
    if (hiddenDepth > 0) return;
    if (preDepth > 0 && !layout.inHeading()) {
      bool atStart = preStart;
      preStart = false;
      if (c == '\n') {
        if (!atStart) layout.LineBreak();
      } else if (c == ' ' || c == '\t') {
        layout.Preformatted(c);
      } else if (!IsInvisible(c)) {
        layout.Preformatted(c);
      }
      return;
    }
    if (IsWhiteSpace(c)) layout.Space();
    else if (!IsInvisible(c)) layout.Character(c);
  }

  // --- Tags --------------------------------------------------------------

  void StartTag(bool isEnd) {
    tagName.Clear();
    endTag = isEnd;
    selfClosing = false;
    hasAlt = false;
    hasHidden = false;
    alt.Clear();
    charset.Clear();
    content.Clear();
    contentType = false;
  }

  void StartAttribute() {
    attributeName.Clear();
    attributeValue.Clear();
    keepValue = false;
  }

  void AttributeNameDone() {
    std::string_view name = attributeName.overflowed ? std::string_view() : attributeName.Ascii();
    keepValue = name == "alt" || name == "charset" || name == "content" || name == "http-equiv";
    if (name == "alt") hasAlt = true;
    if (name == "hidden") hasHidden = true;
  }

  void AttributeValueDone() {
    if (!keepValue) return;
    std::string_view name = attributeName.Ascii();
    if (name == "alt") {
      alt = attributeValue;
      return;
    }
    std::string ascii;
    for (std::size_t i = 0; i < attributeValue.size; ++i) {
      char32_t c = attributeValue.chars[i];
      ascii += c < 0x80 ? static_cast<char>(AsciiLower(c)) : '?';
    }
    if (name == "charset") {
      charset.Clear();
      for (char c : ascii) charset.Append(static_cast<unsigned char>(c));
    } else if (name == "content") {
      content.Clear();
      for (char c : ascii) content.Append(static_cast<unsigned char>(c));
    } else if (name == "http-equiv") {
      contentType = ascii == "content-type";
    }
    keepValue = false;
  }

  void EmitTag() {
    state = Data;
    if (tagName.overflowed) return;
    std::string_view name = tagName.Ascii();
    Kind kind = KindOf(name);
    if (kind == Kind::Meta) {
      DeclareFromMeta();
      return;
    }
    if (kind == Kind::RawHidden) {
      if (!endTag && !selfClosing) {
        rawName = tagName;
        rawMatched = 0;
        state = RawText;
      }
      return;
    }
    if (kind == Kind::Hidden) {
      if (endTag) {
        if (hiddenDepth > 0) --hiddenDepth;
      } else if (!selfClosing) {
        ++hiddenDepth;
      }
      return;
    }
    if (hiddenNesting > 0) {
      if (name == hiddenName.Ascii() && !selfClosing) {
        hiddenNesting += endTag ? -1 : 1;
        if (hiddenNesting == 0) --hiddenDepth;
      }
      return;
    }
    // Browsers show nothing of an element with the hidden attribute. One
    // whose end may go unwritten is shown: hiding it could hide the rest.
    if (hasHidden && !endTag && !EndsUnwritten(name)) {
      if (!selfClosing && !IsVoid(name)) {
        hiddenName = tagName;
        hiddenNesting = 1;
        ++hiddenDepth;
      }
      return;
    }
    if (hiddenDepth > 0) return;
    switch (kind) {
      case Kind::Inline: break;
      case Kind::Block:
        if (name.size() == 2 && name[0] == 'h' && name[1] >= '4' && name[1] <= '6' && !endTag)
          layout.EndHeading();
        layout.ParagraphBreak();
        break;
      case Kind::Heading:
        if (endTag) layout.EndHeading();
        else if (!selfClosing) layout.BeginHeading();
        break;
      case Kind::Break: layout.LineBreak(); break;
      case Kind::ListItem:
        if (endTag) layout.ParagraphBreak();
        else layout.ListItem();
        break;
      case Kind::Image: ShowAlt(); break;
      case Kind::Cell: layout.Space(); break;
      case Kind::Pre:
        layout.ParagraphBreak();
        if (endTag) {
          if (preDepth > 0) --preDepth;
        } else if (!selfClosing) {
          ++preDepth;
          preStart = true;
        }
        break;
      case Kind::Hidden: case Kind::RawHidden: case Kind::Meta: break;
    }
  }

  void ShowAlt() {
    if (endTag || !hasAlt) return;
    std::size_t first = 0, last = alt.size;
    while (first < last && IsWhiteSpace(alt.chars[first])) ++first;
    while (last > first && IsWhiteSpace(alt.chars[last - 1])) --last;
    if (first == last) return;
    layout.Character('[');
    for (std::size_t i = first; i < last; ++i) {
      if (IsWhiteSpace(alt.chars[i])) layout.Space();
      else if (!IsInvisible(alt.chars[i])) layout.Character(alt.chars[i]);
    }
    layout.Character(']');
  }

  void DeclareFromMeta() {
    if (endTag) return;
    if (charset.size > 0) {
      decoder.Declare(CharsetOfLabel(charset.Ascii()));
    } else if (contentType) {
      decoder.Declare(CharsetOfLabel(LabelAfter(content.Ascii(), "charset")));
    }
  }

  // The value after `key`, '=' and an optional quote in `text`
  // ("text/html; charset=utf-8", `encoding="UTF-8"`).
  static std::string_view LabelAfter(std::string_view text, std::string_view key) {
    std::size_t at = text.find(key);
    if (at == std::string_view::npos) return {};
    at += key.size();
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size() || text[at] != '=') return {};
    ++at;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != '"' && text[end] != '\'' && text[end] != ';' &&
           text[end] != ' ' && text[end] != '?')
      ++end;
    return text.substr(at, end - at);
  }

  void EndMarkup() {
    state = Data;
    if (!processingInstruction || markup.overflowed) return;
    std::string_view text = markup.Ascii();
    if (text.substr(0, 4) == "?xml") decoder.Declare(CharsetOfLabel(LabelAfter(text, "encoding")));
  }

  void FlushBrackets() {
    for (; brackets > 0; --brackets) Text(']');
  }

  // --- Character references ----------------------------------------------

  void StartReference(State from) {
    returnState = from;
    reference.Clear();
    numericValue = 0;
    state = CharacterReference;
  }

  // A decoded character, or text that turned out not to be a reference,
  // goes where the reference started.
  void ReferenceOutput(char32_t c) {
    if (returnState == Data) Text(c);
    else attributeValue.Append(c);
  }

  void ReferenceOutputAscii(std::string_view text) {
    for (char c : text) ReferenceOutput(static_cast<unsigned char>(c));
  }

  bool InAttribute() const { return returnState != Data; }

  // Reads one more character of a reference; false when it ended the
  // reference without being part of it (it is then read again).
  bool ReferenceCharacter(char32_t c) {
    std::string_view read = reference.Ascii();
    if (read.empty()) {
      if (c == '#' || IsAsciiAlnum(c)) {
        reference.Append(c);
        return true;
      }
      EndReference(c, false);
      return false;
    }
    if (read[0] == '#') {
      bool hex = read.size() >= 2 && (read[1] == 'x' || read[1] == 'X');
      if (read.size() == 1 && (c == 'x' || c == 'X')) {
        reference.Append(c);
        return true;
      }
      int digit = -1;
      if (IsAsciiDigit(c)) digit = static_cast<int>(c - '0');
      else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') digit = static_cast<int>((c | 0x20) - 'a' + 10);
      if (digit >= 0) {
        reference.Append(c);
        if (numericValue <= 0x10FFFF) numericValue = numericValue * (hex ? 16 : 10) + digit;
        return true;
      }
      return EndReference(c, c == ';');
    }
    if (IsAsciiAlnum(c) && reference.size < 32) {
      reference.Append(c);
      return true;
    }
    bool semicolon = c == ';';
    return EndReference(c, semicolon);
  }

  // Ends the reference read so far; `next` is the character after it.
  // Returns whether `next` was consumed (the ';' of a named reference).
  bool EndReference(char32_t next, bool semicolon) {
    state = returnState;
    std::string_view read = reference.Ascii();
    if (read.empty()) {
      ReferenceOutput('&');
      return false;
    }
    if (read[0] == '#') {
      std::size_t prefix = read.size() >= 2 && (read[1] | 0x20) == 'x' ? 2 : 1;
      if (read.size() == prefix) {
        ReferenceOutput('&');
        ReferenceOutputAscii(read);
        return false;
      }
      ReferenceOutput(NumericReference(numericValue));
      return semicolon;
    }
    if (semicolon) {
      const Html5Name* found = FindHtml5Name(read.data(), read.size());
      if (found != nullptr && (found->forms & kWithSemicolon)) {
        ReferenceOutput(found->first);
        if (found->second != 0) ReferenceOutput(found->second);
        return true;
      }
    }
    // The longest old name without ';' that the text starts with ("&copy2024",
    // "&ampx"). In an attribute value it is left as it is when a letter,
    // a digit or '=' follows it, as browsers do for URLs ("?a=1&copy=2").
    for (std::size_t length = std::min<std::size_t>(read.size(), 6); length >= 2; --length) {
      const Html5Name* found = FindHtml5Name(read.data(), length);
      if (found == nullptr || !(found->forms & kWithoutSemicolon)) continue;
      char32_t after = length < read.size() ? static_cast<unsigned char>(read[length]) : next;
      if (InAttribute() && (IsAsciiAlnum(after) || after == '=')) break;
      ReferenceOutput(found->first);
      if (found->second != 0) ReferenceOutput(found->second);
      ReferenceOutputAscii(read.substr(length));
      return false;
    }
    ReferenceOutput('&');
    ReferenceOutputAscii(read);
    return false;
  }

  // --- The tokenizer -----------------------------------------------------

  void Put(char32_t c) {
    for (;;) {
      switch (state) {
        case Data:
          if (c == '<') state = TagOpen;
          else if (c == '&') StartReference(Data);
          else Text(c);
          return;

        case TagOpen:
          if (c == '!') {
            markup.Clear();
            processingInstruction = false;
            state = MarkupDeclarationOpen;
            return;
          }
          if (c == '/') {
            state = EndTagOpen;
            return;
          }
          if (IsAsciiAlpha(c)) {
            StartTag(false);
            state = TagName;
            continue;
          }
          if (c == '?') {
            markup.Clear();
            markup.Append(c);
            processingInstruction = true;
            state = BogusComment;
            return;
          }
          state = Data;
          Text('<');
          continue;

        case EndTagOpen:
          if (IsAsciiAlpha(c)) {
            StartTag(true);
            state = TagName;
            continue;
          }
          if (c == '>') {
            state = Data;
            return;
          }
          markup.Clear();
          processingInstruction = false;
          state = BogusComment;
          continue;

        case TagName:
          if (IsWhiteSpace(c)) state = BeforeAttributeName;
          else if (c == '/') state = SelfClosingStartTag;
          else if (c == '>') EmitTag();
          else tagName.Append(AsciiLower(c));
          return;

        case BeforeAttributeName:
          if (IsWhiteSpace(c)) return;
          if (c == '/' || c == '>') {
            state = AfterAttributeName;
            continue;
          }
          StartAttribute();
          state = AttributeName;
          if (c == '=') {
            attributeName.Append(c);
            return;
          }
          continue;

        case AttributeName:
          if (IsWhiteSpace(c) || c == '/' || c == '>') {
            AttributeNameDone();
            state = AfterAttributeName;
            continue;
          }
          if (c == '=') {
            AttributeNameDone();
            state = BeforeAttributeValue;
            return;
          }
          attributeName.Append(AsciiLower(c));
          return;

        case AfterAttributeName:
          if (IsWhiteSpace(c)) return;
          if (c == '/') state = SelfClosingStartTag;
          else if (c == '=') state = BeforeAttributeValue;
          else if (c == '>') EmitTag();
          else {
            StartAttribute();
            state = AttributeName;
            continue;
          }
          return;

        case BeforeAttributeValue:
          if (IsWhiteSpace(c)) return;
          if (c == '"') state = AttributeValueDouble;
          else if (c == '\'') state = AttributeValueSingle;
          else if (c == '>') {
            AttributeValueDone();
            EmitTag();
          } else {
            state = AttributeValueUnquoted;
            continue;
          }
          return;

        case AttributeValueDouble:
        case AttributeValueSingle:
          if (c == (state == AttributeValueDouble ? '"' : '\'')) {
            AttributeValueDone();
            state = BeforeAttributeName;
          } else if (c == '&') {
            StartReference(state);
          } else if (keepValue) {
            attributeValue.Append(c);
          }
          return;

        case AttributeValueUnquoted:
          if (IsWhiteSpace(c)) {
            AttributeValueDone();
            state = BeforeAttributeName;
          } else if (c == '&') {
            StartReference(state);
          } else if (c == '>') {
            AttributeValueDone();
            EmitTag();
          } else if (keepValue) {
            attributeValue.Append(c);
          }
          return;

        case SelfClosingStartTag:
          if (c == '>') {
            selfClosing = true;
            EmitTag();
            return;
          }
          state = BeforeAttributeName;
          continue;

        case MarkupDeclarationOpen: {
          markup.Append(c);
          std::string_view read = markup.Ascii();
          if (read == "--") {
            dashes = 2;  // so that "<!-->" and "<!--->" end at once, as in browsers
            state = Comment;
            return;
          }
          if (read == "[CDATA[") {
            brackets = 0;
            state = CData;
            return;
          }
          if (std::string_view("--").substr(0, read.size()) == read ||
              std::string_view("[CDATA[").substr(0, read.size()) == read)
            return;
          state = BogusComment;
          if (c == '>') state = Data;
          return;
        }

        case Comment:
          if (c == '-') ++dashes;
          else if (c == '>' && dashes >= 2) state = Data;
          else dashes = 0;
          return;

        case BogusComment:
          if (c == '>') EndMarkup();
          else if (processingInstruction) markup.Append(c);
          return;

        case CData:
          if (c == ']') {
            if (++brackets > 2) {
              brackets = 2;
              Text(']');
            }
            return;
          }
          if (c == '>' && brackets == 2) {
            brackets = 0;
            state = Data;
            return;
          }
          FlushBrackets();
          Text(c);
          return;

        case RawText:
          if (rawMatched == 0) {
            if (c == '<') rawMatched = 1;
            return;
          }
          if (rawMatched == 1) {
            rawMatched = c == '/' ? 2 : c == '<' ? 1 : 0;
            return;
          }
          if (rawMatched - 2 < rawName.size) {
            if (AsciiLower(c) == static_cast<unsigned char>(rawName.chars[rawMatched - 2])) ++rawMatched;
            else rawMatched = c == '<' ? 1 : 0;
            return;
          }
          if (IsWhiteSpace(c) || c == '/' || c == '>') {
            StartTag(true);
            tagName = rawName;
            state = TagName;
            continue;
          }
          rawMatched = c == '<' ? 1 : 0;
          return;

        case CharacterReference:
          if (ReferenceCharacter(c)) return;
          continue;
      }
    }
  }
};

Html5Converter::Html5Converter(std::FILE* output, const BookCharset* charset)
    : parser_(new Parser(output, charset)) {}
Html5Converter::~Html5Converter() = default;

void Html5Converter::BeginDocument() { parser_->BeginDocument(); }

void Html5Converter::Write(const unsigned char* bytes, std::size_t count) {
  Parser& parser = *parser_;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char byte = bytes[i];
    // Most of a page is words between tags: their letters skip the
    // decoder and the tokenizer, which would pass them on unchanged.
    if (byte > ' ' && byte < 0x7F && byte != '<' && byte != '&' && parser.InPlainText()) {
      parser.lastWasCr = false;
      parser.layout.Character(byte);
    } else {
      parser.decoder.Put(byte, parser);
    }
  }
}

void Html5Converter::ChapterAtFirstLine() { parser_->layout.ChapterAtNextText(true); }
void Html5Converter::EndDocument() { parser_->EndDocument(); }

void Html5Converter::Finish() { parser_->layout.Finish(); }

void Html5Converter::Flush() { parser_->layout.Flush(); }

int Html5Converter::chapters() const { return parser_->layout.chapters(); }

long Html5Converter::charactersWithoutGlyph() const {
  return parser_->layout.charactersWithoutGlyph();
}

const CharacterTally& Html5Converter::tally() const { return parser_->layout.tally(); }

int Html5ToText(ByteInput& input, std::FILE* output, long* withoutGlyph) {
  const BookCharset windows1252;
  CharacterTally tally;
  const int status = Html5ToText(input, output, windows1252, tally);
  if (withoutGlyph != nullptr) *withoutGlyph += static_cast<long>(tally.withoutGlyph());
  return status;
}

int Html5ToText(ByteInput& input, std::FILE* output, const BookCharset& charset, CharacterTally& tally) {
  if (input.file() == nullptr || output == nullptr) return -1;
  Html5Converter converter(output, &charset);
  converter.BeginDocument();
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    converter.Write(block.begin(), block.end() - block.begin());
  }
  converter.EndDocument();
  converter.Finish();
  tally = converter.tally();
  return 0;
}

int Html5ToText(std::FILE* input, std::FILE* output) {
  ByteInput bytes = ByteInput::Binary(input);
  return Html5ToText(bytes, output);
}
