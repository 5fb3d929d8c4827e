/*
 * Checks IsExistingNonBook against one table of paths and verdicts, covering files, a folder, a
 * FIFO, a device and an empty path; true is for an existing file that has bytes but lacks the
 * reader image's game code.
 */
#include "frontend/output_guard.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "builder/book/build_rom.h"
#include "reader/image/reader_image.h"
#include "tests/support/scratch_directory.h"

namespace {

using OutputGuardTest = ScratchDirectoryTest;

TEST_F(OutputGuardTest, OnlyAnExistingFileWithBytesAndWithoutOurGameCodeIsANonBook) {
  std::string image(reinterpret_cast<const char*>(ReaderImage), kReaderImageSize);
  std::string otherCartridge = image;
  // One changed byte of the code is enough to make a full-sized image count as foreign.
  otherCartridge[HEADER_GAME_CODE] = 'X';
  WriteFile("notes.txt", "Call me Ishmael.\n");
  WriteFile("empty.gba", "");
  WriteFile("image.gba", image);
  // The edge case: HEADER_GAME_CODE + 4 bytes hold the whole four-byte code, + 3 lack its last
  // byte.
  WriteFile("header.gba", image.substr(0, HEADER_GAME_CODE + 4));
  WriteFile("short.gba", image.substr(0, HEADER_GAME_CODE + 3));
  WriteFile("other.gba", otherCartridge);
  WriteFile("book.txt", "text\n");
  ASSERT_EQ(BuildRom("book.txt", "built.gba", 0), BuildOk);
  std::filesystem::create_directory("folder");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);  // no writer: a read would wait for one
  const std::pair<const char*, bool> cases[] = {
      {"notes.txt", true},  {"short.gba", true},  {"other.gba", true},   {"missing.gba", false},
      {"empty.gba", false}, {"image.gba", false}, {"header.gba", false}, {"built.gba", false},
      {"folder", false},    {"fifo", false},      {"/dev/null", false},  {"", false},
  };
  for (const auto& [path, nonBook] : cases) EXPECT_EQ(IsExistingNonBook(path), nonBook) << path;
}

}  // namespace
