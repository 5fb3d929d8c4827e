/*
 * Lays out text by keeping debts: spaces, line ends, bullets and chapter marks are only noted, and
 * WriteOwed pays them when the next character arrives. Debts still open at the end are dropped by
 * Finish, which ends the text with a single LF. Every byte passes through Put into one buffer,
 * while column_ follows the bytes of the current line.
 */
#include "builder/text_layout.h"

#include "builder/charset/console_charset.h"

namespace {

constexpr char32_t kBullet = 0x2022;

}  // namespace

void TextLayout::PutMapped(char32_t c) {
  ConsoleBytes bytes = charset_ != nullptr ? charset_->Map(c) : ToConsoleBytes(c);
  tally_.counts.Add(c);
  ++tally_.characters;
  if (bytes.noGlyph) {
    ++charactersWithoutGlyph_;
    ++tally_.missing[static_cast<int>(ScriptOf(c))];
  }
  for (int i = 0; i < bytes.length; ++i) Put(bytes.bytes[i]);
  // Columns are counted in bytes, so a character of two bytes moves a following TAB by two.
  column_ += bytes.length;
}

// Writes what is owed in front of the next character of text.
void TextLayout::WriteOwed() {
  if (inHeading_) {
    // The heading's own '~' settles this; left standing, it would put a second '~' before the text
    // after the heading.
    chapterOwed_ = false;
    if (!headingStarted_) {
      if (written_) {
        for (int i = 0; i < (owedLineEnds_ > 2 ? owedLineEnds_ : 2); ++i) Put('\n');
      }
      Put('~');
      column_ = 1;
      owedLineEnds_ = 0;
      owedBullet_ = false;
      headingStarted_ = true;
      ++chapters_;
    } else if (owedSpace_) {
      PutCodePoint(' ');
    }
    owedSpace_ = false;
    return;
  }
  if (owedLineEnds_ > 0 && written_) {
    for (int i = 0; i < owedLineEnds_; ++i) Put('\n');
    column_ = 0;
  } else if (owedSpace_) {
    PutCodePoint(' ');
  }
  owedLineEnds_ = 0;
  owedSpace_ = false;
  // Comes before the bullet, because a line is a chapter only when '~' is its first byte.
  if (chapterOwed_) {
    chapterOwed_ = false;
    PutCodePoint('~');
    ++chapters_;
  }
  if (owedBullet_) {
    owedBullet_ = false;
    PutCodePoint(kBullet);
    PutCodePoint(' ');
  }
}

void TextLayout::Character(char32_t c) {
  // Inside a word nothing is owed: the common case skips WriteOwed.
  if (owedLineEnds_ != 0 || owedSpace_ || owedBullet_ || chapterOwed_ || (inHeading_ && !headingStarted_)) {
    WriteOwed();
  }
  // A line that starts with '~' is a chapter on the console: a tilde of
  // the text (a "~~~" between scenes) gets a space in front.
  if (c == '~' && column_ == 0 && !inHeading_) PutCodePoint(' ');
  PutCodePoint(c);
  written_ = true;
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
    return;
  }
  // Paid first, since it may start a new line and reset column_, from which the TAB is measured:
  // at column 5 it becomes 3 spaces, at column 8 it becomes 4.
  WriteOwed();
  int spaces = c == ' ' ? 1 : 4 - column_ % 4;
  for (int i = 0; i < spaces; ++i) PutCodePoint(' ');
  written_ = true;
}

void TextLayout::LineBreak() {
  if (inHeading_) {
    Space();
    return;
  }
  owedSpace_ = false;
  // Adds up, so repeated breaks leave blank lines, whereas ParagraphBreak only raises the debt to
  // 2.
  if (written_) ++owedLineEnds_;
}

void TextLayout::ParagraphBreak() {
  if (inHeading_) {
    Space();
    return;
  }
  owedSpace_ = false;
  if (written_ && owedLineEnds_ < 2) owedLineEnds_ = 2;
}

void TextLayout::ListItem() {
  if (inHeading_) {
    Space();
    return;
  }
  ParagraphBreak();
  owedBullet_ = true;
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
  // A heading without text leaves the line ends owed before it as they were.
  if (headingStarted_) {
    written_ = true;
    owedLineEnds_ = 2;
  }
}

void TextLayout::Finish() {
  EndHeading();
  chapterOwed_ = false;
  if (written_) Put('\n');
  written_ = false;
  owedLineEnds_ = 0;
  owedSpace_ = false;
  owedBullet_ = false;
  column_ = 0;
  Flush();
}

void TextLayout::Flush() {
  // The buffer is emptied even without an output, because Put relies on the room.
  if (used_ > 0 && output_ != nullptr) std::fwrite(buffer_, 1, used_, output_);
  used_ = 0;
}
