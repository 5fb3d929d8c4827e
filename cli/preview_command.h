// `quillark preview BOOK.gba|SOURCE [--page N | --offset OFFSET] [--scale K]
// [--sheet N] [build options] -o PAGE.png`.
#pragma once

// Exit statuses of a preview besides the build's results and a bad command line.
inline constexpr int kPreviewInputUnreadable = 1;  // as a build whose source cannot be opened
inline constexpr int kPreviewNotABook = 65;        // not a book, or no such page in it
inline constexpr int kPreviewOutputFailed = 74;    // the PNG cannot be written

// Writes the console's screen at a page of a book as a PNG; `args` are the
// arguments after the verb. Returns the exit status.
int RunPreviewCommand(int argc, char** args);
