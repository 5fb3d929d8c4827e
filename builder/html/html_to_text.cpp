#include "builder/html/html_to_text.h"

#include <array>

#include "builder/html/html_names.h"
#include "builder/html/html_parse_state.h"

namespace {

// The bytes the converter tells apart; every other byte is Other.
enum ByteClass : unsigned char {
  Other,
  WhiteSpace,  // TAB, LF, CR
  Space,
  Semicolon,
  DoubleQuote,
  SingleQuote,
  Ampersand,
  LessThan,
  GreaterThan,
  kByteClassCount,
};

constexpr ByteClass ClassOf(int c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\r': return WhiteSpace;
    case ' ': return Space;
    case ';': return Semicolon;
    case '"': return DoubleQuote;
    case '\'': return SingleQuote;
    case '&': return Ampersand;
    case '<': return LessThan;
    case '>': return GreaterThan;
    default: return Other;
  }
}

enum Action : unsigned char {
  Write,         // copy the byte to the output
  Append,        // add the byte to the name buffer
  Owe,           // one space is owed to the output
  EndTag,        // map the tag's text, write its character, pop
  EndReference,  // decode the reference, write its character, pop
  PushTag,       // a tag starts: push Tag, empty the name buffer
  PushEntity,    // a reference starts: push Entity, empty the name buffer
  PushDoubleQuoted,
  PushSingleQuoted,
  PopQuoted,  // the quote that closes a quoted value
};

// What each byte class does in each state: the whole grammar.
constexpr Action kActions[kByteClassCount][5] = {
    //            Text        Tag               Entity        DoubleQuoted  SingleQuoted
    /* Other */ {Write, Append, Append, Append, Append},
    /* TAB LF CR*/ {Owe, Owe, Owe, Owe, Owe},
    /* ' ' */ {Owe, Append, EndReference, Append, Append},
    /* ';' */ {Write, Append, EndReference, Append, Append},
    /* '"' */ {Write, PushDoubleQuoted, Write, PopQuoted, Write},
    /* '\'' */ {Write, PushSingleQuoted, Write, Write, PopQuoted},
    /* '&' */ {PushEntity, PushEntity, PushEntity, Append, Append},
    /* '<' */ {PushTag, PushTag, PushTag, Append, Append},
    /* '>' */ {Write, EndTag, Write, Write, Write},
};

// The text of the tag or reference being read. One buffer serves every
// state: it is emptied only when a tag or reference starts, so after an inner
// one ends the outer one appends behind the inner one's text.
//
// Beyond kCapacity characters, further bytes are dropped: the text looked up
// is then its first kCapacity characters, which for a tag never matches a
// name (no name is that long), and for a numeric reference padded with
// hundreds of zeros means reading only its first digits.
class NameBuffer {
 public:
  static constexpr int kCapacity = 255;

  void Clear() { index_ = 0; }
  void Append(int c) {
    if (index_ < kCapacity) bytes_[index_++] = static_cast<char>(c);
  }
  // The text up to its first NUL (a NUL byte may have been appended).
  const char* Terminated() {
    bytes_[index_] = '\0';
    return bytes_;
  }

 private:
  char bytes_[kCapacity + 1];
  int index_ = 0;
};

// What a byte of running text comes out as: TAB, LF and CR as spaces.
constexpr std::array<unsigned char, 256> MakeRunningText() {
  std::array<unsigned char, 256> bytes{};
  for (int c = 0; c < 256; ++c) bytes[c] = static_cast<unsigned char>(c);
  bytes['\t'] = bytes['\n'] = bytes['\r'] = ' ';
  return bytes;
}

constexpr std::array<unsigned char, 256> kRunningText = MakeRunningText();

// In running text only '<' and '&' change the state.
bool StartsMarkup(unsigned char c) { return c == '<' || c == '&'; }

struct Converter {
  explicit Converter(std::FILE* out) : output(out) {}

  std::FILE* output;
  ParseStateStack stack;
  NameBuffer name;
  bool pendingSpace = false;

  // Running text up to the next '<' or '&', all of it in Text, which is
  // most of a book. By the table, white space owes a space and every other
  // byte is written after any space owed: so each white-space byte becomes a
  // space, except that the last one of the run stays owed. This does exactly
  // that to the run in place and writes it at once. Returns where it ends.
  unsigned char* CopyRunningText(unsigned char* next, unsigned char* end) {
    if (pendingSpace) WriteByte(' ', output);
    unsigned char* run = next;
    for (; next != end && !StartsMarkup(*next); ++next) *next = kRunningText[*next];
    // The run holds at least one byte.
    pendingSpace = next[-1] == ' ';
    WriteBytes(run, next - run - (pendingSpace ? 1 : 0), output);
    return next;
  }

  void Handle(int c, ParseState state) {
    switch (kActions[ClassOf(c)][state]) {
      case Write: WriteByte(c, output); break;
      case Append: name.Append(c); break;
      case Owe: pendingSpace = true; break;
      case EndTag: {
        unsigned char v = MapTag(name.Terminated());
        if (v != 0) WriteByte(v, output);
        stack.Pop();
        break;
      }
      case EndReference: {
        // The decoded character is written at once, even inside a tag.
        unsigned char v = DecodeEntity(name.Terminated());
        if (v == ' ') {
          pendingSpace = true;
        } else if (v != 0) {
          WriteByte(v, output);
        }
        stack.Pop();
        break;
      }
      case PushTag:
        stack.Push(Tag);
        name.Clear();
        break;
      case PushEntity:
        stack.Push(Entity);
        name.Clear();
        break;
      case PushDoubleQuoted: stack.Push(DoubleQuoted); break;
      case PushSingleQuoted: stack.Push(SingleQuoted); break;
      case PopQuoted: stack.Pop(); break;
    }
  }
};

}  // namespace

int HtmlToText(ByteInput& input, std::FILE* output) {
  if (input.file() == nullptr || output == nullptr) return -1;

  Converter converter(output);
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    unsigned char* next = block.begin();
    while (next != block.end()) {
      ParseState state = converter.stack.Top();
      if (state == Text && !StartsMarkup(*next)) {
        next = converter.CopyRunningText(next, block.end());
        continue;
      }
      // An owed space goes out before whatever byte comes next in running
      // text, so it lands in front of a tag or reference that starts here.
      if (state == Text && converter.pendingSpace) {
        WriteByte(' ', output);
        converter.pendingSpace = false;
      }
      converter.Handle(*next++, state);
    }
  }
  // An unfinished tag or reference, and a space still owed, are dropped.
  return 0;
}

int HtmlToText(std::FILE* input, std::FILE* output) {
  ByteInput bytes = ByteInput::Binary(input);
  return HtmlToText(bytes, output);
}
