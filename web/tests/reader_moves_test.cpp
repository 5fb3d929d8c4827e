// The page's model of the reader's moves against the reader itself in the
// emulator core: random books, random keys, and after every press the
// position the reader saved must be the model's.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "preview/reader_moves.h"
#include "reader/program/gba_hw.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"

namespace {

struct KeyOfMove {
  ReaderKey move;
  std::uint32_t keys;
  const char* name;
};

const KeyOfMove kKeys[] = {
    {ReaderKey::kDown, KEY_DOWN, "Down"},
    {ReaderKey::kUp, KEY_UP, "Up"},
    {ReaderKey::kA, KEY_A, "A"},
    {ReaderKey::kB, KEY_B, "B"},
    {ReaderKey::kSelect, KEY_SELECT, "Select"},
    {ReaderKey::kStart, KEY_START, "Start"},
};

// Lines of 0 to 12 characters, some of them chapter lines, some with a '~'
// further in; blank lines in runs; sometimes no CR after the last line.
std::string RandomBook(std::mt19937& random, int lines) {
  std::string text;
  for (int line = 0; line < lines; ++line) {
    if (random() % 5 == 0) text += '~';
    int length = static_cast<int>(random() % 13);
    for (int i = 0; i < length; ++i) text += "ab~ W."[random() % 6];
    text += '\r';
  }
  if (!text.empty() && random() % 3 == 0) text.pop_back();
  return text;
}

void ExpectModelFollowsReader(const std::string& text, std::mt19937& random, int presses) {
  Console console(MakeBook(text), BootMode::kCartridge);
  ASSERT_TRUE(console.WaitForFirstPage());
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  std::size_t position = 0;
  std::string keys;
  for (int i = 0; i < presses; ++i) {
    const KeyOfMove& key = kKeys[random() % 6];
    keys += std::string(key.name) + " ";
    console.Press(key.keys);
    position = MoveReadingPosition(bytes, position, key.move);
    ASSERT_EQ(SavedOffset(console.Save()), position) << "after " << keys;
  }
}

TEST(ReaderMoves, RandomKeysOnRandomBooksMoveAsTheReaderMoves) {
  std::mt19937 random(17);
  for (int lines : {0, 1, 2, 12, 13, 14, 26, 40, 90}) {
    SCOPED_TRACE("book of " + std::to_string(lines) + " lines");
    ExpectModelFollowsReader(RandomBook(random, lines), random, 120);
  }
}

// The edges the random books may miss: a text that starts with a chapter
// line and one that is only line ends.
TEST(ReaderMoves, ChapterAtTheStartAndBlankLines) {
  std::mt19937 random(5);
  ExpectModelFollowsReader("~Title\rline\r~Next\rline\r~Last", random, 60);
  ExpectModelFollowsReader(std::string(30, '\r'), random, 60);
}

}  // namespace
