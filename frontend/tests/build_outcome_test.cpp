/*
 * Checks that the end of a build is told consistently wherever a user meets it: the exit status,
 * the page's error text, the command line's failure text and the README. The first test passes
 * hand-made failed builds through ExitStatusOf, PageErrorText and BuildFailureText, and looks each
 * status up with BuildOutcomeOf. The second reads the README's table and compares it with
 * kBuildOutcomes, so a status added to one but not the other fails.
 */
#include "frontend/build_outcome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "frontend/build_messages.h"

namespace {

// The action is "write" and the path book.txt for each result, which is why even the source-open
// row expects "cannot write".
PrivateBuild Failed(BuildResult result, int error = 0, const std::string& reason = "") {
  PrivateBuild build;
  build.result = result;
  build.failure.action = "write";
  build.failure.systemError = error;
  build.failure.reason = reason;
  build.failedPath = "book.txt";
  return build;
}

// One row a way a build ends: the page's code is the command line's exit
// status, and each front end words it from the one table.
TEST(BuildOutcome, ThePagesCodeIsTheCommandLinesExitStatus) {
  // The result stays at its default. A default build gives status 0 in this test's last check, so
  // setupError alone must lead to 73.
  PrivateBuild noFolder;
  noFolder.setupError = std::make_error_code(std::errc::permission_denied);
  const std::string denied = noFolder.setupError.message();
  const std::string full = std::strerror(ENOSPC);
  // The page's text is compared whole, the command line's only by its beginning. The page does not
  // show each system error it is given: the BookTooLarge row carries EFBIG, but its text has no
  // reason.
  struct Row {
    PrivateBuild build;
    int status;
    std::string page;
    std::string commandLine;  // how BuildFailureText begins
  } rows[] = {
      {Failed(SourceOpenFailed, ENOENT), 1,
       "The book could not be opened. The browser's file system said: " + std::string(std::strerror(ENOENT)) + ".",
       "build failed while opening the source: cannot write 'book.txt'"},
      {Failed(HtmlStageFailed), 2, "The HTML could not be converted.", "build failed in the HTML stage:"},
      {Failed(UnwrapStageFailed), 3, "The lines could not be joined (unwrap).",
       "build failed in the unwrap stage:"},
      {Failed(OutputOpenFailed), 4, "The cartridge image could not be created.",
       "build failed while creating the output:"},
      {Failed(WrapStageFailed), 5, "The text could not be wrapped for the screen.",
       "build failed in the wrap stage:"},
      {Failed(WriteOrReadFailed, ENOSPC), 6,
       "The book could not be read or written completely. The browser's file system said: " + full + ".",
       "build failed: cannot write 'book.txt': " + full},
      {Failed(OutputIsSource, EEXIST), 7,
       "The cartridge image would replace the book itself. The browser's file "
       "system said: " +
           std::string(std::strerror(EEXIST)) + ".",
       "build refused: the output"},
      {Failed(BookTooLarge, EFBIG), 8, "The book is larger than the largest cartridge (32 MiB).",
       "build failed: the book is too large:"},
      {Failed(EpubInvalid, 0, "not a ZIP file"), 9, "This is not an EPUB book that can be read: not a ZIP file.",
       "build failed: 'book.txt' is not a readable EPUB book: not a ZIP file"},
      {Failed(DecodeStageFailed), 10, "The book's characters could not be decoded.",
       "build failed in the decoding stage:"},
      {Failed(ChapterStageFailed), 11, "The chapters could not be marked.", "build failed in the chapters stage:"},
      {Failed(GlyphsMissing, 0, "the text is 79% Arabic, which the console's font cannot show"), 12,
       "The text is 79% Arabic, which the console's font cannot show.",
       "build failed: 'book.txt': the text is 79% Arabic"},
      {noFolder, 73, "No private folder for the build: " + denied + ".",
       "cannot create a private working directory: " + denied},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ExitStatusOf(row.build), row.status);
    EXPECT_EQ(PageErrorText(row.build), row.page) << row.status;
    const std::string text = BuildFailureText(row.build, "book.txt", "book.gba");
    // A search with rfind from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(text.rfind(row.commandLine, 0), 0u) << text;
    ASSERT_NE(BuildOutcomeOf(row.status), nullptr) << row.status;
  }
  EXPECT_EQ(ExitStatusOf(PrivateBuild()), 0);
}

// The README's table of exit statuses, for users, names the statuses of the
// code's table, in its order.
TEST(BuildOutcome, TheReadmeTableListsEveryExitStatus) {
  // README_PATH is a macro that has to be defined when this is compiled; a path that does not open
  // stops the test on the next line.
  std::ifstream readme(README_PATH);
  ASSERT_TRUE(readme) << README_PATH;
  std::vector<std::string> listed;
  std::string line;
  bool inTable = false;
  while (std::getline(readme, line)) {
    // The header must match to the character. If it is reworded, nothing is listed and the
    // comparison below fails.
    if (line == "| Exit | Meaning |") {
      inTable = true;
    } else if (inTable && line.rfind("| ", 0) == 0) {
      // Keeps the first cell: in "| 73 | text" the search from 2 finds " |" at 4, so 4 - 2 = 2
      // characters, "73", are taken.
      listed.push_back(line.substr(2, line.find(" |", 2) - 2));
    } else if (inTable && line.rfind("|---", 0) != 0) {
      // The "|---" separator is skipped, and the first line that is no table row ends the reading,
      // so later tables are left out.
      break;
    }
  }
  std::vector<std::string> statuses;
  // Labels are compared as text, so spelling and order both count.
  for (const BuildOutcome& outcome : kBuildOutcomes) statuses.push_back(outcome.label);
  EXPECT_EQ(listed, statuses);
  EXPECT_NE(ExitStatusHelp().find("  73       no private working directory can be made\n"), std::string::npos)
      << ExitStatusHelp();
}

}  // namespace
