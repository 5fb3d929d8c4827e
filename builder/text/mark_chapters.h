// The `--chapters` stage: finds the chapter headings of a plain-text book
// and starts them with '~', the reader's chapter mark.
#pragma once

#include <cstdio>
#include <string_view>

#include "builder/decode/byte_input.h"

// Whether a line (without its LF) reads as a heading by its words alone:
// CHAPTER, BOOK, PART, ACT or SCENE (all capitals or capitalised) with a
// Roman or Arabic number or a number word, PROLOGUE or EPILOGUE, each
// optionally followed by a title ("CHAPTER I. Down the Rabbit-Hole",
// "Book the Second", "Part 3 - Home"), or a Markdown '#' heading. At most
// 72 bytes; leading and trailing blanks do not count.
bool LooksLikeHeading(std::string_view line);

// Copies `input` to `output` and marks each heading that stands apart:
// after a blank line (or at the start), and followed by a blank line, the
// end, or one more short line (a title under it) and then a blank line;
// not when the next line of text is a heading of its kind (the entries of a
// table of contents with blank lines between them). A
// Markdown heading need only follow a blank line. A marked line loses its
// leading blanks and gets '~' in front (a Markdown heading its '#'s); lines
// that already start with '~' are left as they are, and so is a line of
// more than 1024 bytes (text, even if it is all blanks). Every other byte
// passes unchanged; the stage holds no more than a few short lines. Returns 0, or -1 without reading or writing
// when a stream is missing.
int MarkChapterHeadings(ByteInput& input, std::FILE* output);
