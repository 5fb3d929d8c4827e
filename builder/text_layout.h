// The output side of the HTML5 converter: lays rendered text out in lines
// and paragraphs the way a browser collapses white space, and writes each
// character as the console's bytes.
//
// Lines end with LF. Paragraphs are separated by one blank line; a chapter
// heading is '~' and its text on a line of its own, and no other line
// starts with '~'. Breaks and spaces are
// owed rather than written, so that nothing leads the text, nothing trails
// a line, and two block boundaries in a row still give one blank line.
#pragma once

#include <cstddef>
#include <cstdio>

#include "builder/charset/book_charset.h"

class TextLayout {
 public:
  // Characters beyond ASCII are written in `charset` (Windows-1252 when
  // it is null), which must outlive the layout.
  explicit TextLayout(std::FILE* output, const BookCharset* charset = nullptr)
      : output_(output), charset_(charset) {}
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;
  ~TextLayout() { Flush(); }

  // A visible character of running text.
  void Character(char32_t c);
  // White space between words: one space at most, none at a line's start.
  void Space();
  // A character inside <pre>: spaces count, a TAB goes to the next column
  // that is a multiple of four.
  void Preformatted(char32_t c);
  // <br>, or a line end inside <pre>: the next text starts a new line.
  void LineBreak();
  // The end or start of a block: the next text starts a new paragraph.
  void ParagraphBreak();
  // A list item: a new paragraph that starts with a bullet.
  void ListItem();
  // A chapter heading's text goes on a line of its own behind '~'; inside
  // it, breaks are spaces. An empty heading writes nothing.
  void BeginHeading();
  void EndHeading();
  bool inHeading() const { return inHeading_; }
  // With `owed`, the next text outside a heading starts a chapter line: a
  // '~' goes in front of it. A heading pays the debt itself.
  void ChapterAtNextText(bool owed) { chapterOwed_ = owed; }

  // Ends the last line and writes out what is buffered.
  void Finish();
  // Writes out what is buffered.
  void Flush();

  int chapters() const { return chapters_; }
  // Characters written as '?' for want of a glyph or a stand-in.
  long charactersWithoutGlyph() const { return charactersWithoutGlyph_; }
  // Every character written, counted.
  const CharacterTally& tally() const { return tally_; }

 private:
  void WriteOwed();
  void Put(unsigned char byte) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = byte;
  }
  void PutCodePoint(char32_t c) {
    if (c >= 0x80) return PutMapped(c);
    Put(static_cast<unsigned char>(c));  // ASCII is its own byte: no table look-up
    ++column_;
    ++tally_.characters;
  }
  // A character beyond ASCII, through the console's character set.
  void PutMapped(char32_t c);

  std::FILE* output_;
  const BookCharset* charset_;
  CharacterTally tally_;
  bool written_ = false;      // something has been written
  int owedLineEnds_ = 0;      // LFs to write before the next text
  bool owedSpace_ = false;
  bool owedBullet_ = false;
  bool inHeading_ = false;
  bool headingStarted_ = false;  // the current heading's '~' is written
  bool chapterOwed_ = false;
  int column_ = 0;            // console bytes on the current line
  int chapters_ = 0;
  long charactersWithoutGlyph_ = 0;
  std::size_t used_ = 0;
  unsigned char buffer_[16384];
};
