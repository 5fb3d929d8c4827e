// The output side of the HTML5 converter: lays rendered text out in lines
// and paragraphs the way a browser's default style sheet does, and writes
// each character as the console's bytes.
//
// Lines end with LF. A blank line stands only where a browser puts a
// vertical margin (paragraphs, lists as a whole, tables as a whole, ...);
// other blocks (a <div>, a list item, a table row) start a new line. A
// chapter heading is '~' and its text on a line of its own, and no other
// line starts with '~'. Breaks and spaces are owed rather than written, so
// that nothing leads the text, nothing trails a line, and two block
// boundaries in a row still give one blank line.
//
// The wrapper that follows breaks long lines flush left, which suits
// prose. A line that stands on its own (a verse line, a list item, a
// preformatted line) is broken here instead, and continues indented, so
// that a continuation does not read as a line of its own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "builder/charset/book_charset.h"

class TextLayout {
 public:
  // Characters beyond ASCII are written in `charset` (Windows-1252 when
  // it is null), which must outlive the layout.
  explicit TextLayout(std::FILE* output, const BookCharset* charset = nullptr)
      : output_(output), charset_(charset) {}
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;
  ~TextLayout();

  // A visible character of running text.
  void Character(char32_t c);
  // Visible ASCII bytes of running text: a word, or a piece of one, or
  // words with one space (0x20) between each two, which lay out as the
  // words and a Space() between each two would.
  void Word(const unsigned char* bytes, std::size_t count);
  // White space between words: one space at most, none at a line's start.
  void Space();
  // A character inside <pre>: spaces count, a TAB goes to the next column
  // that is a multiple of four.
  void Preformatted(char32_t c);
  // <br>, or a line end inside <pre>: the next text starts a new line.
  void LineBreak();
  // The end or start of a block without margins (a <div>, a table row):
  // the next text starts a new line.
  void BlockBreak();
  // The end or start of a block with margins (a <p>): the next text starts
  // a new paragraph, after a blank line.
  void ParagraphBreak();
  // A list item: a new line that starts with `marker` (a bullet, "3.") at
  // `indent` spaces, its text and its continuation lines at the indent
  // that the marker takes. Returns that indent.
  int ListItem(const std::u32string& marker, int indent);
  // Spaces in front of every new line, and under a list item's text.
  void SetIndent(int spaces) { indent_ = spaces; }
  int indent() const { return indent_; }
  // A scene break: a centred "* * *" paragraph.
  void SceneBreak();
  // Whether no text has come since the last block boundary.
  bool AtBlockStart() const { return !written_ || owedLineEnds_ > 0; }
  // A chapter heading's text goes on a line of its own behind '~'; inside
  // it, breaks are spaces. An empty heading writes nothing.
  void BeginHeading();
  void EndHeading();
  bool inHeading() const { return inHeading_; }
  // With `owed`, the next text outside a heading starts a chapter line: a
  // '~' goes in front of it, or, given a `title`, the chapter line is '~'
  // and the title on a line of its own, ahead of that text. A heading pays
  // the debt itself.
  void ChapterAtNextText(bool owed, std::u32string title = {}) {
    chapterOwed_ = owed;
    chapterTitle_ = owed ? std::move(title) : std::u32string();
  }
  bool chapterOwed() const { return chapterOwed_; }

  // Ends the last line and writes out what is buffered.
  void Finish();
  // Writes out what is buffered, but for a line that may yet need breaking.
  void Flush();

  int chapters() const { return chapters_; }
  // Characters written as '?' for want of a glyph or a stand-in.
  long charactersWithoutGlyph() const { return charactersWithoutGlyph_; }
  // Every character written, counted.
  const CharacterTally& tally() const { return tally_; }

 private:
  // The next text starts at least `lineEnds` line ends further on (1 a new
  // line, 2 a new paragraph), unless nothing was written yet.
  void OweLineEnds(int lineEnds);
  void WriteOwed();
  // WriteOwed, with the common case inline: between the words of a
  // paragraph only a space is owed.
  void PayOwed() {
    if (!SomethingOwed()) return;
    if (owedSpace_ && written_ && owedLineEnds_ == 0 && !chapterOwed_ && !inHeading_) {
      owedSpace_ = false;
      PutCodePoint(' ');
      return;
    }
    WriteOwed();
  }
  bool SomethingOwed() const {
    return !written_ || owedLineEnds_ != 0 || owedSpace_ || !owedMarker_.empty() || chapterOwed_ ||
           (inHeading_ && !headingStarted_);
  }
  void Put(unsigned char byte) {
    if (used_ == sizeof buffer_) MakeRoom();
    buffer_[used_++] = byte;
  }
  void PutCodePoint(char32_t c) {
    if (c >= 0x80) return PutMapped(c);
    Put(static_cast<unsigned char>(c));  // ASCII is its own byte: no table look-up
    ++column_;
    ++tally_.characters;
  }
  void PutSpaces(int count) {
    for (int i = 0; i < count; ++i) PutCodePoint(' ');
  }
  // A character beyond ASCII, through the console's character set.
  void PutMapped(char32_t c);
  // Starts a new line after the owed line ends.
  void StartLine(bool afterLineBreak);
  // The current line is complete: a line that stands on its own is broken
  // for the screen here, a lone "* * *" is centred.
  void CloseLine(bool beforeLineBreak);
  void BreakForScreen(std::size_t start, int hang);
  // Writes the buffer out up to `keep` bytes; the rest moves to its start.
  void WriteOut(std::size_t keep);
  // The buffer is full: writes out all but the open line.
  void MakeRoom();

  static constexpr long kNoLine = -1;

  std::FILE* output_;
  const BookCharset* charset_;
  CharacterTally tally_;
  bool written_ = false;  // something has been written
  int owedLineEnds_ = 0;  // LFs to write before the next text
  bool owedSpace_ = false;
  std::u32string owedMarker_;  // a list item's marker, before its text
  int markerIndent_ = 0;
  int indent_ = 0;
  bool inHeading_ = false;
  bool headingStarted_ = false;  // the current heading's '~' is written
  bool chapterOwed_ = false;
  std::u32string chapterTitle_;  // the owed chapter line's own text, if any
  int column_ = 0;               // console bytes on the current line
  int chapters_ = 0;
  long charactersWithoutGlyph_ = 0;
  // The line being written: where it starts in the buffer (kNoLine once it
  // is closed, or when it outgrew the buffer), and what it is.
  long lineStart_ = 0;
  bool lineAfterLineBreak_ = false;  // a single line end came before it
  bool lineIsPreformatted_ = false;
  bool lineIsHeading_ = false;
  int lineIndent_ = 0;  // the spaces it started with
  std::size_t used_ = 0;
  unsigned char buffer_[16384];
};
