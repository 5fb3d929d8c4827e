// How a build's outcome is worded, the same in both programs: the command
// line prints these lines, the dialog shows them below its fixed texts.
#pragma once

#include <string>
#include <vector>

#include "builder/book/build_rom.h"
#include "frontend/private_build.h"

// A build that did not succeed (a setup error or a result other than
// BuildOk): one line with the step, the file and the system's reason, the
// paths spelt as `source` and `output`.
std::string BuildFailureText(const PrivateBuild& build, const std::string& source, const std::string& output);

// For a failure on `path` on Windows: a path of 260 UTF-16 units or more
// opens only where the system has long paths enabled, and the system's
// reason then says only "No such file or directory"; this says why. Empty
// for shorter paths.
std::string LongPathNote(const std::string& path);

// "OUTPUT: N bytes, N lines, N chapters, N characters without a glyph",
// and when N is not 0 their scripts and shares: " (Greek 0.4%)".
std::string BuildSummaryText(const std::string& output, const BuildReport& report);

// What a successful build still warns about: source bytes a Ctrl-Z left
// out, stray bytes of a book read as UTF-8, a book too big for a multiboot
// transfer when `output` is named for one (.mb). Possibly none.
std::vector<std::string> BuildWarningTexts(const std::string& source, const std::string& output,
                                           const BuildReport& report);

// A build that did not succeed, as the page says it: plain words for
// someone who only chose a file, then what the browser's file system said.
std::string PageErrorText(const PrivateBuild& build);

// What is said of a file that is no book (`why` tells what is wrong with
// it): "SUBJECT is not a book made by quillark: WHY", where `subject` is a
// quoted path or "This".
std::string NotABookText(const std::string& subject, const std::string& why);

// A refusal before building: `output` names the file `source` is.
std::string OutputIsSourceText(const std::string& source, const std::string& output);

// A refusal before building: `output` exists and is not a book.
std::string OutputIsNotABookText(const std::string& output);
// The dialog's question before it replaces such a file.
std::string ReplaceNonBookQuestion(const std::string& output);

// The dialog's message box for a build, or for a refused one: the fixed
// text and caption (MessageForBuildResult), then a blank line and the
// lines above.
struct DialogMessage {
  std::string text;
  std::string caption;
};
DialogMessage DialogMessageForBuild(const PrivateBuild& build, const std::string& source,
                                    const std::string& output);
DialogMessage DialogMessageForOutputIsSource(const std::string& source, const std::string& output);
