#include "builder/unwrap_text.h"

#include <gtest/gtest.h>

#include "builder/tests/stage_runner.h"

namespace {

using namespace std::string_literals;

struct UnwrapCase {
  const char* name;
  std::string input;
  std::string output;
};

TEST(UnwrapTextTest, Cases) {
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
    EXPECT_EQ(RunStage([](ByteInput& in, std::FILE* out) { return UnwrapText(in, out); }, c.input),
              c.output)
        << c.name;
  }
}

}  // namespace
