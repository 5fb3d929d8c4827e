/*
 * Feeds byte strings through ByteInput and compares what its blocks deliver, joined together, with
 * the text expected. In text mode a CR directly before an LF is dropped and 0x1A ends the input;
 * binary mode passes every byte on. The table tests go through ReadAll, while the last test pulls
 * blocks by hand to see what follows the end.
 */
#include "builder/decode/byte_input.h"

#include <gtest/gtest.h>

#include "builder/tests/stage_runner.h"

namespace {

std::string ReadAll(const std::string& bytes, bool textMode) {
  return RunStage(
      [](ByteInput& in, std::FILE* out) {
        // An empty block is the only end signal, so one returned early would cut the result short.
        for (ByteBlock block = in.NextBlock(); !block.empty(); block = in.NextBlock()) {
          std::fwrite(block.begin(), 1, block.end() - block.begin(), out);
        }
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
      {"CtrlZEndsInput",
       std::string("ab\x1a"
                   "cd\r\n",
                   7),
       "ab"},
      {"CtrlZAfterCr", std::string("a\r\x1a\n", 4), "a\r"},
      {"NulAndHighBytesPass", std::string("\0\x80\xff", 3), std::string("\0\x80\xff", 3)},
  };
  for (const TextModeCase& c : cases) {
    EXPECT_EQ(ReadAll(c.source, true), c.delivered) << c.name;
  }
}

// The stream is read in 64 KiB blocks: a CR LF pair split by a block end is
// still one LF, and a CR that ends a block and the input stays a CR.
TEST(ByteInputTest, TextModeAcrossBlockEnds) {
  // One byte short of 64 KiB, so the character after the filler is the last of the first block: in
  // PairSplit the CR is byte 65536 and its LF opens the second block.
  const std::string filler(65535, 'a');
  const TextModeCase cases[] = {
      {"PairSplit", filler + "\r\nb", filler + "\nb"},
      {"CrThenCr", filler + "\r\r\nb", filler + "\r\nb"},
      {"CrEndsInput", filler + "\r", filler + "\r"},
      {"CtrlZInSecondBlock",
       filler + "ab\x1a"
                "cd",
       filler + "ab"},
      {"LongInput", std::string(300000, 'x') + "\r\n", std::string(300000, 'x') + "\n"},
  };
  for (const TextModeCase& c : cases) {
    EXPECT_EQ(ReadAll(c.source, true), c.delivered) << c.name;
  }
}

TEST(ByteInputTest, BinaryDeliversEveryByte) {
  std::string bytes("a\r\n\x1a\r", 5);
  EXPECT_EQ(ReadAll(bytes, false), bytes);
}

TEST(ByteInputTest, StaysEndedAfterCtrlZ) {
  std::FILE* file = StreamOf(
      "a\x1a"
      "bc");
  ByteInput in = ByteInput::TextMode(file);
  ByteBlock block = in.NextBlock();
  EXPECT_EQ(std::string(block.begin(), block.end()), "a");
  // The bytes "bc" still follow the 0x1A, so repeated calls must not resume reading behind it.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(in.NextBlock().empty());
  std::fclose(file);
}

}  // namespace
