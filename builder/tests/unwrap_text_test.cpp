/*
 * Checks the stage that joins broken lines, first alone and then behind the decision whether to
 * use it. A table of short strings pins what UnwrapText writes, byte for byte. The decision is
 * tried on whole texts read from disk and on two built in memory, and the last test compares the
 * deciding stage with its input or with the output of plain unwrapping.
 */
#include "builder/text/unwrap_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "builder/tests/stage_runner.h"

namespace {

using namespace std::string_literals;

struct UnwrapCase {
  const char* name;
  std::string input;
  std::string output;
};

TEST(UnwrapTextTest, Cases) {
  // One line end becomes a space, two or more become exactly two LFs, and those at the end of the
  // text vanish. CR LF counts as one line end but LF CR as two. A line of blanks is not an empty
  // line: "four\n  \nfive" gives a space, the two blanks and another space, four in all.
  const UnwrapCase cases[] = {
      {"Empty", "", ""},
      {"OnlyLineEnds", "\r\n\r\n\n\r\r", ""},
      {"OneLineEndIsASpace", "one\r\ntwo", "one two"},
      {"LfLf", "one\n\ntwo", "one\n\ntwo"},
      {"CrLfCrLf", "one\r\n\r\ntwo", "one\n\ntwo"},
      {"LfCr", "one\n\rtwo", "one\n\ntwo"},
      {"CrCr", "one\r\rtwo", "one\n\ntwo"},
      {"FiveLfs", "one\n\n\n\n\ntwo", "one\n\ntwo"},
      {"BlankLineIsNotEmpty", "four\n  \nfive", "four    five"},
      {"LeadingLineEnd", "\nabc", " abc"},
      {"LeadingLineEnds", "\n\nabc", "\n\nabc"},
      {"TrailingLineEndsDropped", "abc\n\n", "abc"},
      {"BlanksStay", "abc \ndef", "abc  def"},
      {"OtherBytesPass", "\t\0\x1a\x80\xff~"s, "\t\0\x1a\x80\xff~"s},
  };
  for (const UnwrapCase& c : cases) {
    EXPECT_EQ(RunStage([](ByteInput& in, std::FILE* out) { return UnwrapText(in, out); }, c.input), c.output)
        << c.name;
  }
}

// Binary mode keeps the file's CRs and LFs as they are. A file that cannot be opened gives an
// empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Prose broken at a fixed width is unwrapped; verse, a play, poems, text
// that already flows and a few lines are not.
TEST(UnwrapTextTest, DecidesWhetherTheLinesWereBrokenAtAWidth) {
  std::string flowing;
  for (int i = 0; i < 30; ++i) {
    flowing +=
        "A paragraph that is one line of its own, however long it runs on the screen, "
        "as word processors and web pages write their text, number " +
        std::to_string(i) + ".\n\n";
  }
  // Thirty lines of eight characters each: equal lengths alone must not pass for a wrap width.
  std::string list;
  for (int i = 0; i < 30; ++i) list += "item " + std::to_string(100 + i) + "\n";
  struct Case {
    const char* name;
    std::string text;
    bool unwrap;
    // Null where only the verdict is checked, not its wording.
    const char* reason;
  };
  const Case cases[] = {
      {"the sample", ReadText(QUILLARK_SAMPLE_BOOK), true, "lines were broken at 65 characters"},
      {"a report", ReadText(QUILLARK_TEST_TEXTS "/report_1992.txt"), true, "lines were broken at 72 characters"},
      {"blank verse", ReadText(QUILLARK_TEST_TEXTS "/paradise_lost.txt"), false, nullptr},
      {"a play", ReadText(QUILLARK_TEST_TEXTS "/as_you_like_it.txt"), false, nullptr},
      {"poems", ReadText(QUILLARK_TEST_TEXTS "/poems.txt"), false, nullptr},
      {"flowing text", flowing, false, "its paragraphs are one line each"},
      {"a list", list, false, nullptr},
      {"a few lines", "one\ntwo\n", false, "too few lines to tell how they were broken"},
  };
  for (const Case& c : cases) {
    // Catches a sample that could not be read, which would otherwise be judged as an empty text.
    ASSERT_GT(c.text.size(), 0u) << c.name;
    const UnwrapDecision decision = DecideUnwrap(c.text);
    EXPECT_EQ(decision.unwrap, c.unwrap) << c.name << ": " << decision.reason;
    if (c.reason != nullptr) {
      EXPECT_EQ(decision.reason, c.reason) << c.name;
    }
  }
}

// The stage unwraps or copies, as decided on the text's start.
TEST(UnwrapTextTest, UnwrapsOnlyAHardWrappedText) {
  auto stage = [](ByteInput& in, std::FILE* out) {
    UnwrapDecision decision;
    return UnwrapTextIfWrapped(in, out, decision);
  };
  const std::string verse = ReadText(QUILLARK_TEST_TEXTS "/paradise_lost.txt");
  EXPECT_EQ(RunStage(stage, verse), verse);
  const std::string report = ReadText(QUILLARK_TEST_TEXTS "/report_1992.txt");
  // The expected text comes from the unconditional stage, so this checks only that unwrapping was
  // chosen.
  EXPECT_EQ(RunStage(stage, report),
            RunStage([](ByteInput& in, std::FILE* out) { return UnwrapText(in, out); }, report));
}

}  // namespace
