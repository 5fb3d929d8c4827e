#include "builder/html5/html5_to_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "builder/build_flags.h"
#include "builder/html5/html5_charset.h"
#include "builder/html5/html5_names.h"
#include "builder/html5/text_layout.h"

namespace {

// What an element does to the text, as a browser's default style sheet
// lays it out.
enum class Kind : unsigned char {
  Inline,        // nothing: <b>, <em>, unknown names
  Paragraph,     // a block with margins: a blank line where it starts and ends
  Line,          // a block without margins (<div>, <tr>): a new line
  Heading,       // h1-h3: a chapter line
  SmallHeading,  // h4-h6: a paragraph
  Break,         // <br>
  List,          // <ol>, <ul>: its items are numbered or bulleted
  ListItem,
  SceneBreak,  // <hr>
  Image,       // its alt text
  Cell,        // td, th, and SVG's text pieces: a space between them
  Pre,         // a block whose white space is kept
  Link,        // <a>: a note marker, or a back-link to leave out
  Span,        // <span>: a verse line or a line number, by its class
  Hidden,      // parsed, but nothing inside is shown
  RawHidden,   // its content is not markup (script, style) and is not shown
  Meta,        // may declare the charset
};

struct Element {
  std::string_view name;
  Kind kind;
};

// Sorted by name, every name in lower case.
// clang-format off
constexpr Element kElements[] = {
    {"a", Kind::Link}, {"address", Kind::Line}, {"article", Kind::Line}, {"aside", Kind::Line},
    {"blockquote", Kind::Paragraph}, {"body", Kind::Line}, {"br", Kind::Break},
    {"caption", Kind::Line}, {"center", Kind::Line}, {"dd", Kind::Line}, {"desc", Kind::Hidden},
    {"details", Kind::Line}, {"dialog", Kind::Line}, {"dir", Kind::List}, {"div", Kind::Line},
    {"dl", Kind::Paragraph}, {"dt", Kind::Line}, {"fieldset", Kind::Paragraph},
    {"figcaption", Kind::Line}, {"figure", Kind::Paragraph}, {"footer", Kind::Line},
    {"form", Kind::Line}, {"h1", Kind::Heading}, {"h2", Kind::Heading}, {"h3", Kind::Heading},
    {"h4", Kind::SmallHeading}, {"h5", Kind::SmallHeading}, {"h6", Kind::SmallHeading},
    {"header", Kind::Line}, {"hgroup", Kind::Line}, {"hr", Kind::SceneBreak}, {"html", Kind::Line},
    {"iframe", Kind::RawHidden}, {"img", Kind::Image}, {"legend", Kind::Line},
    {"li", Kind::ListItem}, {"listing", Kind::Pre}, {"main", Kind::Line}, {"menu", Kind::List},
    {"meta", Kind::Meta}, {"nav", Kind::Line}, {"noembed", Kind::RawHidden},
    {"noframes", Kind::RawHidden}, {"noscript", Kind::Hidden}, {"ol", Kind::List},
    {"p", Kind::Paragraph}, {"pre", Kind::Pre}, {"script", Kind::RawHidden},
    {"section", Kind::Line}, {"span", Kind::Span}, {"style", Kind::RawHidden},
    {"summary", Kind::Line}, {"table", Kind::Paragraph}, {"td", Kind::Cell},
    {"template", Kind::Hidden}, {"text", Kind::Cell}, {"th", Kind::Cell},
    {"title", Kind::RawHidden}, {"tr", Kind::Line}, {"tspan", Kind::Cell}, {"ul", Kind::List},
};
// clang-format on

// Where the names with each first letter start in kElements (a name's
// letter is 'a' + its index); the names are sorted, so each letter's are
// together, a few at most: a tag is compared with those alone.
struct LetterRanges {
  std::uint8_t start[27];
};
constexpr LetterRanges MakeLetterRanges() {
  LetterRanges ranges{};
  std::size_t at = 0;
  for (int letter = 0; letter <= 26; ++letter) {
    while (at < std::size(kElements) && kElements[at].name[0] - 'a' < letter) ++at;
    ranges.start[letter] = static_cast<std::uint8_t>(at);
  }
  return ranges;
}
constexpr LetterRanges kLetterRanges = MakeLetterRanges();
constexpr bool SortedByName() {
  for (std::size_t i = 1; i < std::size(kElements); ++i) {
    const char first = kElements[i].name[0];
    if (!(kElements[i - 1].name < kElements[i].name) || first < 'a' || first > 'z') return false;
  }
  return true;
}
static_assert(SortedByName());

Kind KindOf(std::string_view name) {
  if (name.empty() || name[0] < 'a' || name[0] > 'z') return Kind::Inline;
  const int letter = name[0] - 'a';
  for (int i = kLetterRanges.start[letter]; i < kLetterRanges.start[letter + 1]; ++i) {
    if (kElements[i].name == name) return kElements[i].kind;
  }
  return Kind::Inline;
}

// Elements that have no end tag, and so no content.
bool IsVoid(std::string_view name) {
  static constexpr std::string_view kVoid[] = {"area",  "base", "br",   "col",    "embed", "hr", "img",
                                               "input", "link", "meta", "source", "track", "wbr"};
  for (std::string_view v : kVoid) {
    if (name == v) return true;
  }
  return false;
}

// Elements whose end tag the next of their kind (or their parent's end)
// implies, as <p> and <li>: counting their tags would not find their end.
bool EndsUnwritten(std::string_view name) {
  static constexpr std::string_view kImplied[] = {"body", "caption",  "colgroup", "dd",    "dt", "head",  "html",
                                                  "li",   "optgroup", "option",   "p",     "rb", "rp",    "rt",
                                                  "rtc",  "tbody",    "td",       "tfoot", "th", "thead", "tr"};
  for (std::string_view v : kImplied) {
    if (name == v) return true;
  }
  return false;
}

// The parts of a <ruby> around its base text.
bool IsRubyPart(std::string_view name) { return name == "rt" || name == "rp" || name == "rb" || name == "rtc"; }

bool IsWhiteSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsAsciiAlpha(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char32_t c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
char32_t AsciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

// Characters that take no room in text: controls, the soft hyphen, the
// zero-width spaces and joiners, a byte order mark inside the text.
bool IsInvisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) || c == 0x2060 ||
         c == 0xFEFF;
}

// Whether the space-separated `list` (a class attribute) holds `word`.
bool HasWord(std::string_view list, std::string_view word) {
  for (std::size_t at = list.find(word); at != std::string_view::npos; at = list.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || IsWhiteSpace(list[at - 1])) && (end == list.size() || IsWhiteSpace(list[end]))) {
      return true;
    }
  }
  return false;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// An integer attribute (start, value) as browsers read it: leading white
// space, a sign, digits; false when no digit comes.
bool ParseInteger(std::string_view text, long& value) {
  std::size_t at = 0;
  while (at < text.size() && IsWhiteSpace(text[at])) ++at;
  bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  if (at == text.size() || !IsAsciiDigit(text[at])) return false;
  long number = 0;
  for (; at < text.size() && IsAsciiDigit(text[at]); ++at) {
    if (number < 100000000) number = number * 10 + (text[at] - '0');
  }
  value = negative ? -number : number;
  return true;
}

// The marker of the item numbered `number` in a list of `type` (1, a, A,
// i, I), as a browser draws it: "3.", "c.", "iv.". Numbers a type cannot
// show (0 in letters, 4000 in Roman numerals) are decimal.
std::u32string OrderedMarker(long number, char type) {
  std::string text;
  if ((type == 'a' || type == 'A') && number > 0) {
    for (long n = number; n > 0; n = (n - 1) / 26)
      text.insert(text.begin(), static_cast<char>('a' + (n - 1) % 26));
  } else if ((type == 'i' || type == 'I') && number > 0 && number < 4000) {
    static const struct {
      int value;
      const char* digits;
    } kRoman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                  {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    long n = number;
    for (const auto& roman : kRoman) {
      for (; n >= roman.value; n -= roman.value) text += roman.digits;
    }
  } else {
    text = std::to_string(number);
  }
  if (type == 'A' || type == 'I') {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
  }
  text += '.';
  return std::u32string(text.begin(), text.end());
}

// What a link shows when it only leads back to where a note was called.
bool IsBackArrow(char32_t c) {
  return c == 0x21A9 || c == 0x2191 || c == 0x21A5 || c == 0x2934 || c == 0xFE0E || c == 0xFE0F;
}

// Visible ASCII that a word is made of, and the space between words: the
// bytes that go to the layout in runs while nothing but text is being read.
constexpr unsigned char kRunWord = 1, kRunSpace = 2;
struct RunBytes {
  unsigned char kind[256] = {};
  constexpr RunBytes() {
    for (int c = '!'; c < 0x7F; ++c) kind[c] = c != '<' && c != '&' ? kRunWord : 0;
    kind[0x20] = kRunSpace;
  }
  bool isWord(unsigned char c) const { return kind[c] == kRunWord; }
};
constexpr RunBytes kRunBytes;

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
  TagOpen,     // after '<'
  EndTagOpen,  // after "</"
  TagName,
  BeforeAttributeName,
  AttributeName,
  AfterAttributeName,
  BeforeAttributeValue,
  AttributeValueDouble,
  AttributeValueSingle,
  AttributeValueUnquoted,
  SelfClosingStartTag,    // after '/' inside a tag
  MarkupDeclarationOpen,  // after "<!"
  Comment,
  BogusComment,        // <!DOCTYPE ...>, <?...?> and other "<!" forms, up to '>'
  CData,               // <![CDATA[ ... ]]>: text
  RawText,             // inside script, style, ...: up to the matching end tag
  CharacterReference,  // after '&'
  CountingItems,       // after <ol reversed>: held until its items are counted
  kStateCount
};

// Counts the items of a list from the text after its start tag up to its
// end tag, reading tags as the tokenizer does in the main (quoted values,
// comments, raw text). Items of lists inside it count for those, whose
// counts are kept by where their start tags end.
class ItemCounter {
 public:
  void Start() {
    where_ = Text;
    open_.assign(1, {0, -1});
    beyond_ = 0;
    counts_.clear();
  }
  // One character, at `at` in the held text; true once the list's end tag
  // has been read.
  bool Put(char32_t c, std::size_t at) {
    switch (where_) {
      case Text:
        if (c == '<') where_ = TagOpen;
        return false;
      case TagOpen: InTagOpen(c); return false;
      case Name:
        if (!IsWhiteSpace(c) && c != '/' && c != '>') {
          name_.Append(AsciiLower(c));
          return false;
        }
        where_ = InTag;
        return InsideTag(c, at);
      case InTag: return InsideTag(c, at);
      case Quoted:
        if (c == quote_) where_ = InTag;
        return false;
      case Bogus: InBogus(c); return false;
      case Comment:
        if (c == '>' && dashes_ >= 2) where_ = Text;
        dashes_ = c == '-' ? dashes_ + 1 : 0;
        return false;
      case Raw: InRaw(c); return false;
    }
    return false;
  }
  long items() const { return open_.front().items; }
  // The items of the list whose start tag ends at `at`, or -1.
  long CountAt(std::size_t at) const {
    auto it = std::lower_bound(counts_.begin(), counts_.end(), std::make_pair(at, -1L));
    return it != counts_.end() && it->first == at ? it->second : -1;
  }

 private:
  enum Where : unsigned char { Text, TagOpen, Name, InTag, Quoted, Bogus, Comment, Raw };
  struct Open {
    long items;
    long index;  // in counts_, or -1
  };

  // After '<': a start or end tag's name, "<!" or "<?" up to '>', or text.
  void InTagOpen(char32_t c) {
    name_.Clear();
    end_ = c == '/';
    slash_ = false;
    if (c == '!' || c == '?') {
      where_ = Bogus;
      dashes_ = c == '!' ? 0 : -1;
    } else if (end_ || IsAsciiAlpha(c)) {
      if (!end_) name_.Append(AsciiLower(c));
      where_ = Name;
    } else {
      where_ = c == '<' ? TagOpen : Text;
    }
  }

  // After the name, up to the tag's '>' (a quoted value may hold one).
  bool InsideTag(char32_t c, std::size_t at) {
    if (c == '>') return TagDone(at);
    if (c == '"' || c == '\'') {
      quote_ = c;
      where_ = Quoted;
    }
    slash_ = c == '/';
    return false;
  }

  // "<!--" starts a comment, any other "<!" or "<?" ends at '>'.
  void InBogus(char32_t c) {
    if (dashes_ >= 0 && dashes_ < 2 && c == '-') {
      if (++dashes_ == 2) where_ = Comment, dashes_ = 0;
      return;
    }
    dashes_ = -1;
    if (c == '>') where_ = Text;
  }

  // Up to "</" and the raw element's name.
  void InRaw(char32_t c) {
    if (c == '<') {
      rawMatched_ = 1;
    } else if (rawMatched_ == 1 && c == '/') {
      rawMatched_ = 2;
    } else if (rawMatched_ >= 2 && rawMatched_ - 2 < raw_.size &&
               AsciiLower(c) == static_cast<unsigned char>(raw_.chars[rawMatched_ - 2])) {
      ++rawMatched_;
    } else if (rawMatched_ >= 2 && rawMatched_ - 2 == raw_.size && (IsWhiteSpace(c) || c == '/' || c == '>')) {
      where_ = c == '>' ? Text : InTag;
      end_ = true;
      name_.Clear();
    } else {
      rawMatched_ = 0;
    }
  }

  bool TagDone(std::size_t at) {
    where_ = Text;
    const std::string_view name = name_.overflowed ? std::string_view() : name_.Ascii();
    if (name == "ol" || name == "ul" || name == "menu" || name == "dir") {
      if (end_) {
        if (beyond_ > 0) {
          --beyond_;
        } else {
          if (open_.size() == 1) return true;
          if (open_.back().index >= 0) counts_[open_.back().index].second = open_.back().items;
          open_.pop_back();
        }
      } else if (!slash_) {
        if (open_.size() == 256) {
          ++beyond_;
        } else {
          open_.push_back({0, static_cast<long>(counts_.size())});
          counts_.push_back({at, 0});
        }
      }
    } else if (name == "li" && !end_ && beyond_ == 0) {
      ++open_.back().items;
    } else if (!end_ && !slash_ &&
               (name == "script" || name == "style" || name == "title" || name == "iframe" || name == "noembed" ||
                name == "noframes")) {
      raw_ = name_;
      rawMatched_ = 0;
      where_ = Raw;
    }
    return false;
  }

  Where where_ = Text;
  bool end_ = false, slash_ = false;
  char32_t quote_ = 0;
  int dashes_ = 0;
  ShortText<char, 16> name_, raw_;
  std::size_t rawMatched_ = 0;
  std::vector<Open> open_;
  int beyond_ = 0;
  std::vector<std::pair<std::size_t, long>> counts_;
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
  bool hasHidden = false;        // the hidden attribute
  bool hasReversed = false;      // <ol reversed>
  ShortText<char, 128> classes;  // the class attribute, in lower case
  ShortText<char, 64> epubType;  // epub:type, in lower case
  ShortText<char, 32> role;      // role, in lower case
  ShortText<char, 16> listType;  // type, as written (1, a, A, i, I)
  ShortText<char, 16> number;    // start or value
  std::string id;                // the id attribute, as written
  bool hasNumber = false;
  ShortText<char, 64> charset;   // <meta charset>
  ShortText<char, 256> content;  // <meta content>
  bool contentType = false;      // <meta http-equiv="content-type">

  // "<!" forms and processing instructions.
  ShortText<char, 256> markup;
  bool processingInstruction = false;
  // In a <!DOCTYPE ...>: an XML document's internal subset, "[ ... ]",
  // holds declarations that end in '>' too; the doctype ends after it. Its
  // entities are not expanded (a reference to one stays as written).
  bool doctype = false;
  bool inSubset = false;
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
  // Inside a ruby's reading (<rt>) or its parentheses (<rp>), which count
  // once in hiddenDepth: the base text stands alone, as a reader of the
  // language reads it. Their end tags may go unwritten, so the next
  // <rt>, <rp>, <rb> or <rtc>, or the ruby's end, ends them too. Outside
  // a <ruby> they are plain inline elements.
  bool inRubyText = false;
  int rubyDepth = 0;
  bool rubyReadings = false;  // show <rt> in parentheses instead
  bool inReading = false;     // inside an <rt> so shown
  // An element with the hidden attribute, left out with what it holds:
  // its name, and how many elements of that name are open from it on.
  ShortText<char, 16> hiddenName;
  int hiddenNesting = 0;
  int preDepth = 0;
  bool preStart = false;  // a LF right after <pre> is not content

  // The lists open around the text, innermost last.
  struct List {
    bool ordered;
    char type;        // of numbering
    long next;        // the next item's number
    int step;         // 1, or -1 for a reversed list
    int outerIndent;  // the layout's indent around the list
  };
  std::vector<List> lists;
  int listsBeyond = 0;  // lists nested deeper than kMostNesting
  // What each open <div> and <span> is (a stanza, a verse line, a line
  // number), for its end tag, which has no class.
  enum Mark : unsigned char { Plain, Stanza, VerseLine, LineNumber };
  std::vector<Mark> divs, spans;
  static constexpr std::size_t kMostNesting = 256;
  // An empty block with a scene-break class has started.
  bool sceneBreakCandidate = false;
  // Inside a link, arrows are held until other text shows that they are
  // not all the link has: a link of ↩ alone leads back from a note.
  bool watchingLink = false;
  std::u32string heldArrows;
  // An <ol reversed> without a start counts down from its number of
  // items, not read yet when it opens: the text after its start tag is
  // held until its end tag (or the most text held), then read as usual.
  // A reversed list inside it takes its count from the same look.
  static constexpr std::size_t kMostHeld = 4 << 20;
  ItemCounter counter;
  std::u32string held;
  bool rereading = false;
  std::size_t rereadAt = 0;  // the position in the held text being read again

  // The ids that start chapters in this document, and whether an h4-h6
  // that one named is open as a chapter heading.
  std::map<std::string, std::string> chapterIds;  // id -> the entry's title
  bool smallHeadingChapter = false;
  // A target that is not a heading, until its end shows whether it held
  // text: its name, how many elements of that name are open from it on,
  // and its entry's title, for the chapter line should it hold none.
  ShortText<char, 16> targetName;
  int targetNesting = 0;
  std::string targetTitle;
  // Characters of the documents' own text shown so far (an image's alt
  // text aside).
  long long textCharacters = 0;

  void BeginDocument() {
    decoder.Reset();
    state = Data;
    lastWasCr = false;
    hiddenDepth = 0;
    hiddenNesting = 0;
    inRubyText = false;
    inReading = false;
    rubyDepth = 0;
    preDepth = 0;
    preStart = false;
    lists.clear();
    listsBeyond = 0;
    divs.clear();
    spans.clear();
    sceneBreakCandidate = false;
    watchingLink = false;
    heldArrows.clear();
    chapterIds.clear();
    smallHeadingChapter = false;
    targetNesting = 0;
    held.clear();
    layout.SetIndent(0);
    layout.EndHeading();
    layout.ParagraphBreak();
  }

  void EndDocument() {
    // The decoder's last incomplete sequence, then an open reference is
    // still text; an open tag is dropped.
    decoder.Finish(*this);
    if (state == CountingItems) Reread();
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
    return state == Data && hiddenDepth == 0 && preDepth == 0 && !watchingLink && decoder.AsciiIsItself();
  }

  // --- Text --------------------------------------------------------------

  void Text(char32_t c) {
    if (hiddenDepth > 0) return;
    if (watchingLink) {
      if (IsBackArrow(c)) {
        heldArrows += c;
        return;
      }
      if (IsWhiteSpace(c)) {
        if (heldArrows.empty()) layout.Space();
        else heldArrows += ' ';
        return;
      }
      watchingLink = false;
      for (char32_t arrow : heldArrows) Text(arrow);
      heldArrows.clear();
    }
    if (preDepth > 0 && !layout.inHeading()) {
      bool atStart = preStart;
      preStart = false;
      if (c == '\n') {
        if (!atStart) layout.LineBreak();
      } else if (c == ' ' || c == '\t') {
        layout.Preformatted(c);
      } else if (!IsInvisible(c)) {
        layout.Preformatted(c);
        ++textCharacters;
      }
      return;
    }
    if (IsWhiteSpace(c)) {
      layout.Space();
    } else if (!IsInvisible(c)) {
      layout.Character(c);
      ++textCharacters;
    }
  }

  // --- Tags --------------------------------------------------------------

  void StartTag(bool isEnd) {
    tagName.Clear();
    endTag = isEnd;
    selfClosing = false;
    hasAlt = false;
    hasHidden = false;
    hasReversed = false;
    classes.Clear();
    epubType.Clear();
    role.Clear();
    listType.Clear();
    number.Clear();
    hasNumber = false;
    id.clear();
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
    keepValue = name == "alt" || name == "charset" || name == "content" || name == "http-equiv" ||
                name == "class" || name == "epub:type" || name == "role" || name == "type" || name == "start" ||
                name == "value" || name == "id";
    if (name == "alt") hasAlt = true;
    if (name == "hidden") hasHidden = true;
    if (name == "reversed") hasReversed = true;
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
      ascii += c < 0x80 ? static_cast<char>(name == "type" ? c : AsciiLower(c)) : '?';
    }
    auto keep = [&](auto& text) {
      text.Clear();
      for (char c : ascii) text.Append(static_cast<unsigned char>(c));
    };
    if (name == "class") {
      keep(classes);
    } else if (name == "epub:type") {
      keep(epubType);
    } else if (name == "role") {
      keep(role);
    } else if (name == "type") {
      keep(listType);
    } else if (name == "id") {
      id.clear();
      for (std::size_t i = 0; i < attributeValue.size; ++i) id += static_cast<char>(attributeValue.chars[i]);
    } else if (name == "start" || name == "value") {
      keep(number);
      hasNumber = true;
    } else if (name == "charset") {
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
    if (name == "ruby" && !selfClosing) rubyDepth = endTag ? std::max(rubyDepth - 1, 0) : rubyDepth + 1;
    if ((rubyDepth > 0 && IsRubyPart(name)) || (endTag && name == "ruby")) {
      RubyPart(name);
      return;
    }
    // Browsers show nothing of an element with the hidden attribute. One
    // whose end may go unwritten is shown: hiding it could hide the rest.
    // A note's link back to where it was called is left out alike.
    const bool backLink =
        kind == Kind::Link && (HasWord(epubType.Ascii(), "backlink") || HasWord(role.Ascii(), "doc-backlink"));
    if ((hasHidden || backLink) && !endTag && !EndsUnwritten(name)) {
      if (!selfClosing && !IsVoid(name)) {
        hiddenName = tagName;
        hiddenNesting = 1;
        ++hiddenDepth;
      }
      return;
    }
    if (hiddenDepth > 0) return;
    const bool chapterTarget = ChapterTarget(kind, name);
    if (sceneBreakCandidate && IsBlock(kind)) {
      sceneBreakCandidate = false;
      if (layout.AtBlockStart()) layout.SceneBreak();
    }
    LayOut(kind, name, chapterTarget);
  }

  // A tag that starts or ends a part of a ruby: its reading (<rt>), shown
  // in parentheses or left out, or its parentheses (<rp>), left out.
  void RubyPart(std::string_view name) {
    if (inRubyText) --hiddenDepth;
    if (inReading && hiddenDepth == 0) layout.Character(')');
    const bool starts = rubyDepth > 0 && !endTag && !selfClosing;
    inReading = starts && rubyReadings && name == "rt";
    if (inReading && hiddenDepth == 0) layout.Character('(');
    inRubyText = starts && !inReading && (name == "rt" || name == "rp");
    if (inRubyText) ++hiddenDepth;
  }

  // Follows the chapter targets through the tag; returns whether its
  // element is one.
  bool ChapterTarget(Kind kind, std::string_view name) {
    if (targetNesting > 0 && name == targetName.Ascii() && !selfClosing) {
      targetNesting += endTag ? -1 : 1;
      if (targetNesting == 0 && layout.chapterOwed()) TitleAsChapter(targetTitle);
    }
    auto target = endTag || chapterIds.empty() || id.empty() ? chapterIds.end() : chapterIds.find(id);
    if (target == chapterIds.end()) return false;
    if (kind != Kind::Heading && kind != Kind::SmallHeading) {
      layout.ChapterAtNextText(true);
      if (selfClosing || IsVoid(name)) {
        TitleAsChapter(target->second);
      } else if (!target->second.empty()) {
        targetName = tagName;
        targetNesting = 1;
        targetTitle = target->second;
      }
    }
    return true;
  }

  // What a shown element's tag does to the text, by its kind.
  void LayOut(Kind kind, std::string_view name, bool chapterTarget) {
    switch (kind) {
      case Kind::Inline: break;
      case Kind::Paragraph:
        layout.ParagraphBreak();
        if (name == "p" && !endTag) MaybeSceneBreak();
        break;
      case Kind::Line:
        if (name == "div") Div();
        else layout.BlockBreak();
        break;
      case Kind::SmallHeading: SmallHeading(chapterTarget); break;
      case Kind::Heading:
        if (endTag) layout.EndHeading();
        else if (!selfClosing) layout.BeginHeading();
        break;
      case Kind::Break: layout.LineBreak(); break;
      case Kind::List: OpenOrCloseList(name == "ol"); break;
      case Kind::ListItem:
        if (endTag) layout.BlockBreak();
        else StartListItem();
        break;
      case Kind::SceneBreak:
        if (!endTag) layout.SceneBreak();
        break;
      case Kind::Image: ShowAlt(); break;
      case Kind::Cell: layout.Space(); break;
      case Kind::Pre: Pre(); break;
      case Kind::Link: Link(); break;
      case Kind::Span: Span(); break;
      case Kind::Hidden:
      case Kind::RawHidden:
      case Kind::Meta: break;
    }
  }

  void Div() {
    Mark mark = endTag ? Pop(divs) : IsStanza() ? Stanza : Plain;
    if (!endTag && !selfClosing) Push(divs, mark);
    if (mark == Stanza) layout.ParagraphBreak();
    else layout.BlockBreak();
    if (!endTag) MaybeSceneBreak();
  }

  void SmallHeading(bool chapterTarget) {
    if (!endTag) layout.EndHeading();
    if (endTag && smallHeadingChapter) {
      smallHeadingChapter = false;
      layout.EndHeading();
    }
    layout.ParagraphBreak();
    // One the table of contents names is a chapter heading.
    if (chapterTarget && !selfClosing) {
      layout.BeginHeading();
      smallHeadingChapter = true;
    }
  }

  void Pre() {
    layout.ParagraphBreak();
    if (endTag) {
      if (preDepth > 0) --preDepth;
    } else if (!selfClosing) {
      ++preDepth;
      preStart = true;
    }
  }

  void Link() {
    if (endTag) {
      watchingLink = false;  // a link of arrows alone: they are left out
      heldArrows.clear();
    } else if (!selfClosing) {
      // A note's marker keeps a space from the word it follows.
      if (HasWord(epubType.Ascii(), "noteref") || HasWord(role.Ascii(), "doc-noteref")) layout.Space();
      watchingLink = true;
      heldArrows.clear();
    }
  }

  void Span() {
    Mark mark = endTag                             ? Pop(spans)
                : HasWord(classes.Ascii(), "line") ? VerseLine
                : IsLineNumber()                   ? LineNumber
                                                   : Plain;
    if (!endTag && !selfClosing) Push(spans, mark);
    if (mark == VerseLine) layout.BlockBreak();
    if (mark == LineNumber) layout.Space();
  }

  // A target without text of its own: unless a heading comes first, the
  // chapter line is `title` (UTF-8), ahead of the text that follows.
  void TitleAsChapter(const std::string& title) {
    std::u32string decoded;
    Html5Decoder utf8;
    auto sink = [&](char32_t c) { decoded += IsWhiteSpace(c) ? U' ' : c; };
    for (char c : title) utf8.Put(static_cast<unsigned char>(c), sink);
    utf8.Finish(sink);
    layout.ChapterAtNextText(true, std::move(decoded));
  }

  static bool IsBlock(Kind kind) {
    switch (kind) {
      case Kind::Paragraph:
      case Kind::Line:
      case Kind::Heading:
      case Kind::SmallHeading:
      case Kind::List:
      case Kind::ListItem:
      case Kind::SceneBreak:
      case Kind::Pre: return true;
      default: return false;
    }
  }

  static void Push(std::vector<Mark>& open, Mark mark) {
    if (open.size() < kMostNesting) open.push_back(mark);
  }
  static Mark Pop(std::vector<Mark>& open) {
    if (open.empty()) return Plain;
    Mark mark = open.back();
    open.pop_back();
    return mark;
  }

  bool IsStanza() const {
    std::string_view list = classes.Ascii();
    return Contains(list, "stanza") || HasWord(list, "linegroup") || HasWord(list, "lg");
  }

  bool IsLineNumber() const {
    std::string_view list = classes.Ascii();
    return Contains(list, "linenum") || Contains(list, "lineno") || Contains(list, "line-num");
  }

  // An empty <p> or <div> whose class names a break between sections
  // ("section-break", "scene", "divider") is a scene break; a page break
  // is not.
  void MaybeSceneBreak() {
    std::string_view list = classes.Ascii();
    if (Contains(list, "page")) return;
    static const char* const kBreakWords[] = {"break",    "scene",  "divider",  "separator",
                                              "ornament", "dinkus", "asterism", "transition"};
    for (const char* word : kBreakWords) {
      if (!Contains(list, word)) continue;
      if (selfClosing) layout.SceneBreak();
      else sceneBreakCandidate = true;
      return;
    }
  }

  void OpenOrCloseList(bool ordered) {
    if (selfClosing) return;
    const bool outermost = lists.empty() && listsBeyond == 0;
    if (endTag) {
      if (listsBeyond > 0) {
        --listsBeyond;
      } else if (!lists.empty()) {
        layout.SetIndent(lists.back().outerIndent);
        lists.pop_back();
      }
    } else if (lists.size() == kMostNesting) {
      ++listsBeyond;
    } else {
      List list{ordered, '1', 1, 1, layout.indent()};
      const std::string_view type = listType.Ascii();
      if (type.size() == 1 && Contains("aAiI1", type)) list.type = type[0];
      if (hasReversed) list.step = -1;
      long start;
      if (hasNumber && ParseInteger(number.Ascii(), start)) {
        list.next = start;
      } else if (ordered && hasReversed) {
        // Counting down from the number of items, which are yet to come.
        const long known = rereading ? counter.CountAt(rereadAt) : -1;
        if (known >= 0) {
          list.next = known;
        } else if (!rereading) {
          counter.Start();
          held.clear();
          state = CountingItems;
        }
      }
      lists.push_back(list);
    }
    // A list inside a list has no margins of its own.
    if (endTag ? lists.empty() && listsBeyond == 0 : outermost) layout.ParagraphBreak();
    else layout.BlockBreak();
  }

  // The held list's items are counted: it numbers from that count, and
  // the held text is read.
  void Reread() {
    state = Data;
    if (!lists.empty()) lists.back().next = counter.items();
    std::u32string text = std::move(held);
    held.clear();
    rereading = true;
    for (rereadAt = 0; rereadAt < text.size(); ++rereadAt) Put(text[rereadAt]);
    rereading = false;
  }

  void StartListItem() {
    if (lists.empty()) {
      layout.ListItem(U"\u2022", layout.indent());
      return;
    }
    List& list = lists.back();
    long value;
    if (hasNumber && ParseInteger(number.Ascii(), value)) list.next = value;
    std::u32string marker = list.ordered ? OrderedMarker(list.next, list.type) : U"\u2022";
    list.next += list.step;
    layout.ListItem(marker, list.outerIndent);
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
    while (end < text.size() && text[end] != '"' && text[end] != '\'' && text[end] != ';' && text[end] != ' ' &&
           text[end] != '?')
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
  //
  // One handler per state reads one character, `c`, in that state:
  // - it returns true when it has consumed `c`, false to reconsume it: Put
  //   then hands the same `c` to the handler of the state now set;
  // - it switches state by setting `state` (EmitTag, EndMarkup,
  //   StartReference, EndReference and Reread set it too);
  // - it emits text with Text, a tag with EmitTag once its '>' is read, and
  //   gathers what it reads of a tag, a markup declaration or a reference
  //   in the fields above until then.
  // Put's table holds them in the order of State. Runs of plain text never
  // get here: Write gives them to the layout directly.

  // A handler as a plain function (the member's call is inlined into it):
  // the table's calls then need no adjustment of `this`.
  template <bool (Parser::*kHandle)(char32_t)>
  static bool Run(Parser& parser, char32_t c) {
    return (parser.*kHandle)(c);
  }

  void Put(char32_t c) {
    using Handler = bool (*)(Parser&, char32_t);
    static constexpr Handler kHandlers[] = {
        &Run<&Parser::HandleData>,
        &Run<&Parser::HandleTagOpen>,
        &Run<&Parser::HandleEndTagOpen>,
        &Run<&Parser::HandleTagName>,
        &Run<&Parser::HandleBeforeAttributeName>,
        &Run<&Parser::HandleAttributeName>,
        &Run<&Parser::HandleAfterAttributeName>,
        &Run<&Parser::HandleBeforeAttributeValue>,
        &Run<&Parser::HandleAttributeValueDouble>,
        &Run<&Parser::HandleAttributeValueSingle>,
        &Run<&Parser::HandleAttributeValueUnquoted>,
        &Run<&Parser::HandleSelfClosingStartTag>,
        &Run<&Parser::HandleMarkupDeclarationOpen>,
        &Run<&Parser::HandleComment>,
        &Run<&Parser::HandleBogusComment>,
        &Run<&Parser::HandleCData>,
        &Run<&Parser::HandleRawText>,
        &Run<&Parser::HandleCharacterReference>,
        &Run<&Parser::HandleCountingItems>,
    };
    static_assert(std::size(kHandlers) == kStateCount);
    while (!kHandlers[state](*this, c)) {
    }
  }

  bool HandleData(char32_t c) {
    if (c == '<') state = TagOpen;
    else if (c == '&') StartReference(Data);
    else Text(c);
    return true;
  }

  bool HandleTagOpen(char32_t c) {
    if (c == '!') {
      markup.Clear();
      processingInstruction = false;
      state = MarkupDeclarationOpen;
      return true;
    }
    if (c == '/') {
      state = EndTagOpen;
      return true;
    }
    if (IsAsciiAlpha(c)) {
      StartTag(false);
      state = TagName;
      return false;
    }
    if (c == '?') {
      markup.Clear();
      markup.Append(c);
      processingInstruction = true;
      doctype = false;
      state = BogusComment;
      return true;
    }
    state = Data;
    Text('<');
    return false;
  }

  bool HandleEndTagOpen(char32_t c) {
    if (IsAsciiAlpha(c)) {
      StartTag(true);
      state = TagName;
      return false;
    }
    if (c == '>') {
      state = Data;
      return true;
    }
    markup.Clear();
    processingInstruction = false;
    doctype = false;
    state = BogusComment;
    return false;
  }

  bool HandleTagName(char32_t c) {
    if (IsWhiteSpace(c)) state = BeforeAttributeName;
    else if (c == '/') state = SelfClosingStartTag;
    else if (c == '>') EmitTag();
    else tagName.Append(AsciiLower(c));
    return true;
  }

  bool HandleBeforeAttributeName(char32_t c) {
    if (IsWhiteSpace(c)) return true;
    if (c == '/' || c == '>') {
      state = AfterAttributeName;
      return false;
    }
    StartAttribute();
    state = AttributeName;
    if (c == '=') {
      attributeName.Append(c);
      return true;
    }
    return false;
  }

  bool HandleAttributeName(char32_t c) {
    if (IsWhiteSpace(c) || c == '/' || c == '>') {
      AttributeNameDone();
      state = AfterAttributeName;
      return false;
    }
    if (c == '=') {
      AttributeNameDone();
      state = BeforeAttributeValue;
      return true;
    }
    attributeName.Append(AsciiLower(c));
    return true;
  }

  bool HandleAfterAttributeName(char32_t c) {
    if (IsWhiteSpace(c)) return true;
    if (c == '/') {
      state = SelfClosingStartTag;
    } else if (c == '=') {
      state = BeforeAttributeValue;
    } else if (c == '>') {
      EmitTag();
    } else {
      StartAttribute();
      state = AttributeName;
      return false;
    }
    return true;
  }

  bool HandleBeforeAttributeValue(char32_t c) {
    if (IsWhiteSpace(c)) return true;
    if (c == '"') {
      state = AttributeValueDouble;
    } else if (c == '\'') {
      state = AttributeValueSingle;
    } else if (c == '>') {
      AttributeValueDone();
      EmitTag();
    } else {
      state = AttributeValueUnquoted;
      return false;
    }
    return true;
  }

  bool HandleAttributeValueDouble(char32_t c) { return QuotedValue(c, '"'); }
  bool HandleAttributeValueSingle(char32_t c) { return QuotedValue(c, '\''); }

  // A quoted value's character, up to its closing `quote`.
  bool QuotedValue(char32_t c, char32_t quote) {
    if (c == quote) {
      AttributeValueDone();
      state = BeforeAttributeName;
    } else if (c == '&') {
      StartReference(state);
    } else if (keepValue) {
      attributeValue.Append(c);
    }
    return true;
  }

  bool HandleAttributeValueUnquoted(char32_t c) {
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
    return true;
  }

  bool HandleSelfClosingStartTag(char32_t c) {
    if (c == '>') {
      selfClosing = true;
      EmitTag();
      return true;
    }
    state = BeforeAttributeName;
    return false;
  }

  bool HandleMarkupDeclarationOpen(char32_t c) {
    markup.Append(c);
    std::string_view read = markup.Ascii();
    if (read == "--") {
      dashes = 2;  // so that "<!-->" and "<!--->" end at once, as in browsers
      state = Comment;
      return true;
    }
    if (read == "[CDATA[") {
      brackets = 0;
      state = CData;
      return true;
    }
    if (std::string_view("--").substr(0, read.size()) == read ||
        std::string_view("[CDATA[").substr(0, read.size()) == read)
      return true;
    state = BogusComment;
    doctype = (read[0] | 0x20) == 'd';
    inSubset = false;
    if (c == '>') state = Data;
    return true;
  }

  bool HandleComment(char32_t c) {
    if (c == '-') ++dashes;
    else if (c == '>' && dashes >= 2) state = Data;
    else dashes = 0;
    return true;
  }

  bool HandleBogusComment(char32_t c) {
    if (doctype && (inSubset || c == '[')) {
      inSubset = c != ']';
      return true;
    }
    if (c == '>') EndMarkup();
    else if (processingInstruction) markup.Append(c);
    return true;
  }

  bool HandleCData(char32_t c) {
    if (c == ']') {
      if (++brackets > 2) {
        brackets = 2;
        Text(']');
      }
      return true;
    }
    if (c == '>' && brackets == 2) {
      brackets = 0;
      state = Data;
      return true;
    }
    FlushBrackets();
    Text(c);
    return true;
  }

  bool HandleRawText(char32_t c) {
    if (rawMatched == 0) {
      if (c == '<') rawMatched = 1;
      return true;
    }
    if (rawMatched == 1) {
      rawMatched = c == '/' ? 2 : c == '<' ? 1 : 0;
      return true;
    }
    if (rawMatched - 2 < rawName.size) {
      if (AsciiLower(c) == static_cast<unsigned char>(rawName.chars[rawMatched - 2])) ++rawMatched;
      else rawMatched = c == '<' ? 1 : 0;
      return true;
    }
    if (IsWhiteSpace(c) || c == '/' || c == '>') {
      StartTag(true);
      tagName = rawName;
      state = TagName;
      return false;
    }
    rawMatched = c == '<' ? 1 : 0;
    return true;
  }

  bool HandleCharacterReference(char32_t c) { return ReferenceCharacter(c); }

  bool HandleCountingItems(char32_t c) {
    held += c;
    if (counter.Put(c, held.size() - 1) || held.size() == kMostHeld) Reread();
    return true;
  }
};

Html5Converter::Html5Converter(std::FILE* output, const BookCharset* charset)
    : parser_(new Parser(output, charset)) {}
Html5Converter::~Html5Converter() = default;

void Html5Converter::BeginDocument() { parser_->BeginDocument(); }

void Html5Converter::Write(const unsigned char* bytes, std::size_t count) {
  Parser& parser = *parser_;
  std::size_t i = 0;
  while (i < count) {
    // Most of a page is words between tags: their letters skip the
    // decoder and the tokenizer, which would pass them on unchanged, and
    // go to the layout in runs.
    if (kRunBytes.isWord(bytes[i]) && parser.InPlainText()) {
      // Words and the single spaces between them go as one run: a loop
      // that ends only with the run, not at each word's end.
      std::size_t end = i + 1, spaces = 0;
      unsigned char previous = kRunWord;
      while (end < count) {
        const unsigned char kind = kRunBytes.kind[bytes[end]];
        if (kind == 0 || (kind & previous) == kRunSpace) break;  // two spaces: white space follows
        spaces += kind == kRunSpace;
        previous = kind;
        ++end;
      }
      if (previous == kRunSpace) {
        --end;  // the space before what ends the run goes as white space
        --spaces;
      }
      parser.lastWasCr = false;
      parser.layout.Word(bytes + i, end - i);
      parser.textCharacters += static_cast<long long>(end - i - spaces);
      i = end;
    } else if (IsWhiteSpace(bytes[i]) && parser.InPlainText()) {
      // A run of white space is one space to the layout, however long (a
      // document of nothing else is read at the speed of memory).
      while (i < count && IsWhiteSpace(bytes[i])) ++i;
      parser.lastWasCr = bytes[i - 1] == '\r';
      parser.layout.Space();
    } else if (bytes[i] < 0x80 && parser.decoder.AsciiIsItself()) {
      // Markup is ASCII: it skips the decoder, which would pass it on.
      parser(bytes[i++]);
    } else {
      parser.decoder.Put(bytes[i++], parser);
    }
  }
}

void Html5Converter::ChapterAtFirstLine() { parser_->layout.ChapterAtNextText(true); }
void Html5Converter::ChapterTargets(std::map<std::string, std::string> ids) {
  parser_->chapterIds = std::move(ids);
}
void Html5Converter::ShowRubyReadings() { parser_->rubyReadings = true; }
void Html5Converter::EndDocument() { parser_->EndDocument(); }

void Html5Converter::Finish() { parser_->layout.Finish(); }

void Html5Converter::Flush() { parser_->layout.Flush(); }

int Html5Converter::chapters() const { return parser_->layout.chapters(); }

long long Html5Converter::textCharacters() const { return parser_->textCharacters; }

long Html5Converter::charactersWithoutGlyph() const { return parser_->layout.charactersWithoutGlyph(); }

const CharacterTally& Html5Converter::tally() const { return parser_->layout.tally(); }

int Html5ToText(ByteInput& input, std::FILE* output, long* withoutGlyph) {
  const BookCharset windows1252;
  CharacterTally tally;
  const int status = Html5ToText(input, output, windows1252, tally);
  if (withoutGlyph != nullptr) *withoutGlyph += static_cast<long>(tally.withoutGlyph());
  return status;
}

int Html5ToText(ByteInput& input, std::FILE* output, const BookCharset& charset, CharacterTally& tally,
                int flags) {
  if (input.file() == nullptr || output == nullptr) return -1;
  Html5Converter converter(output, &charset);
  if ((flags & RubyReadings) != 0) converter.ShowRubyReadings();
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
