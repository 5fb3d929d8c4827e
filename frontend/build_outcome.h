// How a build ends, the same for every front end: the exit status of the
// command line (the page reports it as its code) and the words for each.
// This is the one list of the exit statuses; the README's table for users
// is checked against it.
#pragma once

#include <string>

#include "frontend/private_build.h"

// Exit statuses besides a build's own results (sysexits' numbers).
inline constexpr int kUsageError = 64;  // EX_USAGE: a command line that cannot be understood
inline constexpr int kSetupError = 73;  // EX_CANTCREAT: no private working directory
// Signal N ends an unfinished build with kSignalStatus + N.
inline constexpr int kSignalStatus = 128;

// One exit status of a build, and how each front end words it.
struct BuildOutcome {
  int status;
  const char* label;    // the status as the help and the README show it: "12", "128 + N"
  const char* meaning;  // a line of the help's list of exit statuses
  // The step the command line and the dialog name in "build failed STEP:
  // cannot ACTION 'FILE': REASON"; empty when the failure has words of its own.
  const char* step;
  // The page's sentence, for someone who only chose a file; when
  // `reasonFollows`, the failure's reason ends it. Null where the page never
  // ends so.
  const char* pageWords;
  bool reasonFollows;
};

// Every exit status of a build, in order.
inline constexpr BuildOutcome kBuildOutcomes[] = {
    {BuildOk, "0", "the book was built", "", nullptr, false},
    {SourceOpenFailed, "1", "the source cannot be opened", " while opening the source",
     "The book could not be opened.", false},
    {HtmlStageFailed, "2", "the HTML stage failed", " in the HTML stage", "The HTML could not be converted.",
     false},
    {UnwrapStageFailed, "3", "the unwrap stage failed", " in the unwrap stage",
     "The lines could not be joined (unwrap).", false},
    {OutputOpenFailed, "4", "the output cannot be created", " while creating the output",
     "The cartridge image could not be created.", false},
    {WrapStageFailed, "5", "the wrap stage failed", " in the wrap stage",
     "The text could not be wrapped for the screen.", false},
    {WriteOrReadFailed, "6", "a read or write error", "", "The book could not be read or written completely.",
     false},
    {OutputIsSource, "7", "the output is the source itself, or not a book (without --force)", "",
     "The cartridge image would replace the book itself.", false},
    {BookTooLarge, "8", "the book passes the largest cartridge (32 MiB)", "",
     "The book is larger than the largest cartridge (32 MiB).", false},
    {EpubInvalid, "9", "the source is not a readable EPUB", "",
     "This is not an EPUB book that can be read: ", true},
    {DecodeStageFailed, "10", "the decoding stage failed (no longer given)", " in the decoding stage",
     "The book's characters could not be decoded.", false},
    {ChapterStageFailed, "11", "the chapters stage failed", " in the chapters stage",
     "The chapters could not be marked.", false},
    {GlyphsMissing, "12", "most of the text has no glyph in the console's font", "", "", true},
    {kUsageError, "64", "a bad command line", "", nullptr, false},
    {kSetupError, "73", "no private working directory can be made", "", "No private folder for the build: ", true},
    {kSignalStatus, "128 + N", "signal N interrupted the build", "", nullptr, false},
};

// The row of `status`, or null.
const BuildOutcome* BuildOutcomeOf(int status);

// The exit status of `build`: kSetupError without a private folder, else
// its result.
int ExitStatusOf(const PrivateBuild& build);

// The help's list of the exit statuses, a line each: "  7        the output ...".
std::string ExitStatusHelp();
