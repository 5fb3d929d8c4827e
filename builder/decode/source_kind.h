// A quick look at a book's first bytes, for the warnings a front end shows:
// an empty file, or a picture or a word processor's document chosen by
// mistake, builds into a blank page or pages of stray characters without an
// error.
#pragma once

enum class SourceKind {
  kText,    // text, as far as the first bytes tell (or not looked at)
  kEmpty,   // no bytes at all
  kBinary,  // plainly no text: see PeekSourceKind
};

// What the file at `path` holds: kBinary when it starts as a picture, a
// PDF, an archive or an office document does, or has NUL bytes among its
// first 4 KiB in a way that no UTF-16 text has. kText for anything it
// cannot read without taking bytes from a stream (a pipe, a terminal).
SourceKind PeekSourceKind(const char* path);
