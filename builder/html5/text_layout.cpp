#include "builder/html5/text_layout.h"

#include <cstring>

#include "builder/charset/char_width_table.h"
#include "builder/charset/console_charset.h"
#include "builder/text/wrap_text.h"

namespace {

constexpr int kSpaceWidth = CharWidthTable[' '];
// How much further than its first line a broken verse or preformatted line
// continues.
constexpr int kContinuationIndent = 2;
// The most spaces a continuation starts with: half the screen.
constexpr int kMostHangingSpaces = kScreenLineLimit / 2 / kSpaceWidth;
constexpr char kSceneBreak[] = "* * *";

int WidthOf(const unsigned char* bytes, std::size_t count) {
  int width = 0;
  for (std::size_t i = 0; i < count; ++i) width += CharWidthTable[bytes[i]];
  return width;
}

}  // namespace

TextLayout::~TextLayout() {
  if (lineStart_ != kNoLine && owedLineEnds_ >= 2) CloseLine(false);
  lineStart_ = kNoLine;
  WriteOut(used_);
}

void TextLayout::PutMapped(char32_t c) {
  ConsoleBytes bytes = charset_ != nullptr ? charset_->Map(c) : ToConsoleBytes(c);
  tally_.counts.Add(c);
  ++tally_.characters;
  if (bytes.noGlyph) {
    ++charactersWithoutGlyph_;
    ++tally_.missing[static_cast<int>(ScriptOf(c))];
  }
  for (int i = 0; i < bytes.length; ++i) Put(bytes.bytes[i]);
  column_ += bytes.length;
}

void TextLayout::StartLine(bool afterLineBreak) {
  lineStart_ = static_cast<long>(used_);
  lineAfterLineBreak_ = afterLineBreak;
  lineIsPreformatted_ = false;
  lineIsHeading_ = false;
  column_ = 0;
}

// Writes what is owed in front of the next character of text.
void TextLayout::WriteOwed() {
  if (inHeading_) {
    chapterOwed_ = false;
    chapterTitle_.clear();
    if (!headingStarted_) {
      if (written_) {
        CloseLine(false);
        for (int i = 0; i < (owedLineEnds_ > 2 ? owedLineEnds_ : 2); ++i) Put('\n');
      }
      StartLine(false);
      lineIsHeading_ = true;
      Put('~');
      column_ = 1;
      owedLineEnds_ = 0;
      owedMarker_.clear();
      headingStarted_ = true;
      ++chapters_;
    } else if (owedSpace_) {
      PutCodePoint(' ');
    }
    owedSpace_ = false;
    return;
  }
  if (chapterOwed_ && !chapterTitle_.empty()) {
    // The chapter line is a heading of the title; the text follows it as
    // the start of a paragraph, a list item's marker kept.
    std::u32string title = std::move(chapterTitle_), marker = std::move(owedMarker_);
    chapterTitle_.clear();
    BeginHeading();
    for (char32_t c : title) c == ' ' ? Space() : Character(c);
    EndHeading();
    owedMarker_ = std::move(marker);
  }
  const bool newLine = !written_ || owedLineEnds_ > 0;
  if (owedLineEnds_ > 0 && written_) {
    const bool single = owedLineEnds_ == 1;
    CloseLine(single);
    for (int i = 0; i < owedLineEnds_; ++i) Put('\n');
    StartLine(single);
  } else if (!written_) {
    StartLine(false);
  } else if (owedSpace_) {
    PutCodePoint(' ');
  }
  owedLineEnds_ = 0;
  owedSpace_ = false;
  if (chapterOwed_) {
    chapterOwed_ = false;
    PutCodePoint('~');
    ++chapters_;
  }
  if (newLine) {
    if (!owedMarker_.empty()) {
      PutSpaces(markerIndent_);
      for (char32_t c : owedMarker_) PutCodePoint(c);
      PutCodePoint(' ');
      owedMarker_.clear();
    } else {
      PutSpaces(indent_);
    }
    lineIndent_ = indent_;
  }
  written_ = true;
}

void TextLayout::Character(char32_t c) {
  // Inside a word nothing is owed: the common case skips WriteOwed.
  PayOwed();
  // A line that starts with '~' is a chapter on the console: a tilde of
  // the text (a "~~~" between scenes) gets a space in front.
  if (c == '~' && column_ == 0 && !inHeading_) PutCodePoint(' ');
  PutCodePoint(c);
}

void TextLayout::Word(const unsigned char* bytes, std::size_t count) {
  if (count == 0) return;
  PayOwed();
  if (bytes[0] == '~' && column_ == 0 && !inHeading_) PutCodePoint(' ');
  if (sizeof buffer_ - used_ < count) {
    for (std::size_t i = 0; i < count; ++i) Put(bytes[i]);
  } else {
    std::memcpy(buffer_ + used_, bytes, count);
    used_ += count;
  }
  column_ += static_cast<int>(count);
  tally_.characters += static_cast<long long>(count);
}

void TextLayout::Space() {
  // At a line's start (or with a break owed) a space would lead the line.
  bool lineStarted = inHeading_ ? headingStarted_ : written_ && owedLineEnds_ == 0 && column_ > 0;
  if (lineStarted) owedSpace_ = true;
}

void TextLayout::Preformatted(char32_t c) {
  if (inHeading_) {
    if (c == ' ' || c == '\t') Space();
    else Character(c);
    return;
  }
  if (c != ' ' && c != '\t') {
    Character(c);
    lineIsPreformatted_ = true;
    return;
  }
  PayOwed();
  lineIsPreformatted_ = true;
  int spaces = c == ' ' ? 1 : 4 - column_ % 4;
  PutSpaces(spaces);
}

void TextLayout::LineBreak() {
  if (inHeading_) {
    Space();
    return;
  }
  owedSpace_ = false;
  if (written_) ++owedLineEnds_;
}

void TextLayout::BlockBreak() { OweLineEnds(1); }

void TextLayout::ParagraphBreak() { OweLineEnds(2); }

void TextLayout::OweLineEnds(int lineEnds) {
  // Inside a heading, which is one chapter line, a block's edge is a space.
  if (inHeading_) {
    Space();
    return;
  }
  owedSpace_ = false;
  if (written_ && owedLineEnds_ < lineEnds) owedLineEnds_ = lineEnds;
}

int TextLayout::ListItem(const std::u32string& marker, int indent) {
  if (inHeading_) {
    Space();
    return indent_;
  }
  BlockBreak();
  owedMarker_ = marker;
  int width = kSpaceWidth;
  for (char32_t c : marker) {
    ConsoleBytes bytes = ToConsoleBytes(c);
    width += WidthOf(bytes.bytes, bytes.length);
  }
  // Deep nesting stops indenting at half the screen: the text keeps room.
  if (indent > kMostHangingSpaces) indent = kMostHangingSpaces;
  markerIndent_ = indent;
  indent_ = indent + (width + kSpaceWidth - 1) / kSpaceWidth;
  if (indent_ > kMostHangingSpaces) indent_ = kMostHangingSpaces;
  return indent_;
}

void TextLayout::SceneBreak() {
  // Nothing to set apart at the start of the text or of a chapter.
  if (inHeading_ || !written_ || chapterOwed_) return;
  ParagraphBreak();
  WriteOwed();
  for (const char* c = kSceneBreak; *c != '\0'; ++c) Put(static_cast<unsigned char>(*c));
  ParagraphBreak();  // the line, a paragraph of its own, is centred when it closes
}

void TextLayout::BeginHeading() {
  if (inHeading_) EndHeading();
  ParagraphBreak();
  inHeading_ = true;
  headingStarted_ = false;
  owedSpace_ = false;
}

void TextLayout::EndHeading() {
  if (!inHeading_) return;
  inHeading_ = false;
  owedSpace_ = false;
  if (headingStarted_) {
    written_ = true;
    owedLineEnds_ = 2;
  }
}

void TextLayout::CloseLine(bool beforeLineBreak) {
  if (lineStart_ == kNoLine) return;
  const std::size_t start = static_cast<std::size_t>(lineStart_);
  lineStart_ = kNoLine;
  if (lineIsHeading_) return;
  if (lineIsPreformatted_) {
    // Spaces at a line's end show nothing, and a line of them would read
    // as an empty one.
    while (used_ > start && buffer_[used_ - 1] == ' ') --used_;
    int ownIndent = 0;
    while (start + ownIndent < used_ && buffer_[start + ownIndent] == ' ') ++ownIndent;
    return BreakForScreen(start, ownIndent + kContinuationIndent);
  }
  const bool standsAlone = lineAfterLineBreak_ || beforeLineBreak;
  if (!standsAlone) {
    // A paragraph of asterisks alone ("***", "* * *") is a scene break.
    int asterisks = 0;
    std::size_t i = start;
    for (; i < used_ && (buffer_[i] == '*' || buffer_[i] == ' '); ++i) asterisks += buffer_[i] == '*';
    if (i == used_ && asterisks >= 2) {
      used_ = start;
      const int width = WidthOf(reinterpret_cast<const unsigned char*>(kSceneBreak), sizeof kSceneBreak - 1);
      PutSpaces((kScreenLineLimit - width) / 2 / kSpaceWidth);
      for (const char* c = kSceneBreak; *c != '\0'; ++c) Put(static_cast<unsigned char>(*c));
      return;
    }
    // Prose: the wrapper breaks it flush left, unless it is indented.
    if (lineIndent_ == 0) return;
  }
  BreakForScreen(start, standsAlone ? lineIndent_ + kContinuationIndent : lineIndent_);
}

// Breaks the line from `start` to the end of the buffer into lines
// narrower than the screen, as the wrapper would (behind the last space or
// hyphen that fits, else before the character that does not), but never
// behind the line's leading spaces, and each continuation starts with
// `hang` spaces.
void TextLayout::BreakForScreen(std::size_t start, int hang) {
  if (WidthOf(buffer_ + start, used_ - start) < kScreenLineLimit) return;
  if (hang > kMostHangingSpaces) hang = kMostHangingSpaces;
  std::string lines;
  std::size_t segment = start, i = start;
  int width = 0;
  long lastBreak = kNoLine;
  bool text = false;
  while (i < used_) {
    const unsigned char c = buffer_[i];
    const int charWidth = CharWidthTable[c];
    if (width + charWidth >= kScreenLineLimit && i > segment) {
      const std::size_t cut = lastBreak != kNoLine ? static_cast<std::size_t>(lastBreak) + 1 : i;
      lines.append(reinterpret_cast<const char*>(buffer_ + segment), cut - segment);
      lines += '\n';
      lines.append(static_cast<std::size_t>(hang), ' ');
      width = hang * kSpaceWidth;
      segment = i = cut;
      while (segment < used_ && buffer_[segment] == ' ') ++segment;  // spaces at a break show nothing
      i = segment;
      lastBreak = kNoLine;
      text = false;
      continue;
    }
    width += charWidth;
    if ((c == ' ' || c == '-') && text) lastBreak = static_cast<long>(i);
    if (c != ' ') text = true;
    ++i;
  }
  lines.append(reinterpret_cast<const char*>(buffer_ + segment), used_ - segment);
  used_ = start;
  for (char c : lines) Put(static_cast<unsigned char>(c));
}

void TextLayout::Finish() {
  EndHeading();
  chapterOwed_ = false;
  chapterTitle_.clear();
  if (written_) {
    CloseLine(false);
    Put('\n');
  }
  written_ = false;
  owedLineEnds_ = 0;
  owedSpace_ = false;
  owedMarker_.clear();
  indent_ = 0;
  column_ = 0;
  lineStart_ = kNoLine;
  WriteOut(used_);
}

void TextLayout::Flush() {
  // A line followed by a paragraph break is complete.
  if (owedLineEnds_ >= 2) CloseLine(false);
  WriteOut(lineStart_ == kNoLine ? used_ : static_cast<std::size_t>(lineStart_));
  if (lineStart_ != kNoLine) lineStart_ = 0;
}

void TextLayout::WriteOut(std::size_t keep) {
  if (keep > 0 && output_ != nullptr) std::fwrite(buffer_, 1, keep, output_);
  std::memmove(buffer_, buffer_ + keep, used_ - keep);
  used_ -= keep;
}

void TextLayout::MakeRoom() {
  if (lineStart_ > 0) {
    WriteOut(static_cast<std::size_t>(lineStart_));
    lineStart_ = 0;
  } else {
    lineStart_ = kNoLine;  // a line as long as the buffer: the wrapper breaks it
    WriteOut(used_);
  }
}
