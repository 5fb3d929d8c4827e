#include "builder/byte_input.h"

#include <gtest/gtest.h>

#include "builder/tests/stage_runner.h"

namespace {

std::string ReadAll(const std::string& bytes, bool textMode) {
  return RunStage(
      [](ByteInput& in, std::FILE* out) {
        for (int c; (c = in.Next()) != EOF;) std::fputc(c, out);
      },
      bytes, textMode);
}

struct TextModeCase {
  const char* name;
  std::string source;
  std::string delivered;
};

TEST(ByteInputTest, TextModeRules) {
  const TextModeCase cases[] = {
      {"CrLfBecomesLf", "a\r\nb\r\n", "a\nb\n"},
      {"LoneCrStays", "a\rb\r", "a\rb\r"},
      {"CrCrLf", "\r\r\n", "\r\n"},
      {"LfCr", "\n\r", "\n\r"},
      {"CtrlZEndsInput", std::string("ab\x1a" "cd\r\n", 7), "ab"},
      {"CtrlZAfterCr", std::string("a\r\x1a\n", 4), "a\r"},
      {"NulAndHighBytesPass", std::string("\0\x80\xff", 3), std::string("\0\x80\xff", 3)},
  };
  for (const TextModeCase& c : cases) {
    EXPECT_EQ(ReadAll(c.source, true), c.delivered) << c.name;
  }
}

TEST(ByteInputTest, BinaryDeliversEveryByte) {
  std::string bytes("a\r\n\x1a\r", 5);
  EXPECT_EQ(ReadAll(bytes, false), bytes);
}

TEST(ByteInputTest, ByteFFIsNotTheEnd) {
  std::FILE* file = StreamOf("\xff");
  ByteInput in = ByteInput::TextMode(file);
  EXPECT_EQ(in.Next(), 255);
  EXPECT_EQ(in.Next(), EOF);
  std::fclose(file);
}

TEST(ByteInputTest, StaysEndedAfterCtrlZ) {
  std::FILE* file = StreamOf("a\x1a" "bc");
  ByteInput in = ByteInput::TextMode(file);
  EXPECT_EQ(in.Next(), 'a');
  for (int i = 0; i < 3; ++i) EXPECT_EQ(in.Next(), EOF);
  std::fclose(file);
}

}  // namespace
