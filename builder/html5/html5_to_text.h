// The reading-quality HTML converter (`--html5`): turns a web page or an
// XHTML book document into the console's plain text, in one pass.
//
// Left out: <head> matter (title, style sheets, scripts), <template>,
// <noscript>, comments, the doctype, processing instructions. Block elements
// separate paragraphs by one blank line; <br> ends a line; white space
// collapses as a browser collapses it, except inside <pre>. <h1>-<h3> become
// chapter lines ('~' and the heading's text); list items start with a
// bullet; an image shows its alt text in brackets. Named (all of HTML5's),
// decimal and hex character references are decoded; the charset comes from
// a byte order mark, <meta charset> or the XML declaration, else UTF-8
// (with windows-1252 for bytes that are not UTF-8). Nothing is rejected.
#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "builder/charset/book_charset.h"
#include "builder/decode/byte_input.h"

class Html5Converter {
 public:
  // Characters beyond ASCII are written in `charset` (Windows-1252 when
  // it is null), which must outlive the converter.
  explicit Html5Converter(std::FILE* output, const BookCharset* charset = nullptr);
  ~Html5Converter();
  Html5Converter(const Html5Converter&) = delete;
  Html5Converter& operator=(const Html5Converter&) = delete;

  // Starts the next document of a book: its charset is found afresh and it
  // starts a new paragraph.
  void BeginDocument();
  // The next bytes of the current document.
  void Write(const unsigned char* bytes, std::size_t count);
  // Makes the current document's first line of text a chapter line (for a
  // book's document that its table of contents points at but that marks no
  // heading); a heading before any text is the chapter instead. Call after
  // BeginDocument.
  void ChapterAtFirstLine();
  // Makes each element whose id is a key of `ids` start a chapter (the
  // targets of a book's table of contents inside the current document,
  // with their entries' titles): a heading of any level is the chapter
  // line, another element's first line of text is. An element without
  // text of its own (an empty anchor) is a chapter line of its title,
  // unless a heading follows it first. Call after BeginDocument.
  void ChapterTargets(std::map<std::string, std::string> ids);
  // Writes each ruby's reading (<rt>) in parentheses behind its base text,
  // where it is otherwise left out; <rp> is left out either way.
  void ShowRubyReadings();
  // Ends the current document: a tag or reference left open is dropped.
  void EndDocument();
  // Ends the text (a final LF) and writes out what is buffered.
  void Finish();
  // Writes out what is buffered, so that the stream's position counts it.
  void Flush();

  // Chapter lines written so far.
  int chapters() const;
  // Characters written as '?' for want of a glyph or a stand-in.
  long charactersWithoutGlyph() const;
  // Characters of the documents' text written so far, an image's alt text
  // not counted.
  long long textCharacters() const;
  // Every character written, counted.
  const CharacterTally& tally() const;

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
};

// The stage: converts `input` to text on `output`; adds the characters
// written as '?' to `*withoutGlyph` when it is given.
// Returns 0, or -1 without reading or writing when a stream is missing.
int Html5ToText(ByteInput& input, std::FILE* output, long* withoutGlyph = nullptr);
// The stage for a book: writes in `charset` and fills `tally`.
// `flags`: RubyReadings.
int Html5ToText(ByteInput& input, std::FILE* output, const BookCharset& charset, CharacterTally& tally,
                int flags = 0);
int Html5ToText(std::FILE* input, std::FILE* output);
