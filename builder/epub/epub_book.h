// An EPUB (2 or 3) book as plain text: its title and author from the
// package metadata (unless the first document with text begins with the
// title, as a pandoc title page does), then each document of the spine
// through the HTML5 converter, in reading order (the linear items, then those marked
// linear="no"). A document that the table of contents points at but that
// has no <h1>-<h3> heading starts with a chapter line, its first line.
#pragma once

#include <cstdio>
#include <string>

#include "builder/charset/book_charset.h"

struct EpubText {
  int chapters = 0;                      // chapter lines written
  long charactersWithoutGlyph = 0;       // written as '?'
  unsigned long long inflatedBytes = 0;  // read from the archive, within kBookInflatedLimit
  CharacterTally tally;                  // every character written, counted
};

// Writes the text of the EPUB `book` (a seekable stream) to `output`.
// Returns 0; -1 without reading or writing when a stream is missing; 1 when
// the book is not a readable EPUB, with `reason` saying what is wrong (the
// container cannot be read, no META-INF/container.xml, a spine item missing,
// an encrypted content document, entries that inflate to more than
// kBookInflatedLimit in all, ...). Output may have been written before
// a failure; the caller discards it. Memory stays within a few times the
// largest document of the book. With `outputLimit` from 0 on, no document
// is converted once the output has passed that many bytes (the caller sees
// the size).
// The text is written in `charset` (Windows-1252 when it is null);
// `flags`: RubyReadings (see Html5Converter::ShowRubyReadings).
int EpubToText(std::FILE* book, std::FILE* output, std::string& reason, EpubText* text = nullptr,
               long long outputLimit = -1, const BookCharset* charset = nullptr, int flags = 0);

// Where `href` (relative to the folder of `base`, a path in the container)
// points in the container: the fragment dropped, %XX decoded, "." and ".."
// resolved. Empty for an href with a scheme ("http:") or one that climbs
// above the container's root.
std::string ResolveHref(const std::string& base, const std::string& href);
