// End to end: the sample book, built by the quillark command, boots in the
// emulator core from the cartridge and from work RAM and shows its first
// line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reader/reader_layout.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"
#include "tests/support/files.h"
#include "tests/support/run_shell.h"

namespace {

std::vector<std::uint8_t> BuildSampleBook() {
  const auto out =
      std::filesystem::temp_directory_path() / ("reader-built-book-" + std::to_string(::getpid()) + ".gba");
  const ShellResult built = RunShell(Quillark() + " build \"" + SAMPLE_BOOK + "\" -o \"" + out.string() + "\"");
  EXPECT_EQ(built.status, 0) << built.err;
  const std::string bytes = ReadFile(out.string());
  std::vector<std::uint8_t> book(bytes.begin(), bytes.end());
  std::filesystem::remove(out);
  return book;
}

// The book's text: from the end of the reader image up to its NUL (the
// book index follows).
std::string TextOf(const std::vector<std::uint8_t>& book) {
  const auto nul = std::find(book.begin() + IMAGE_BYTES, book.end(), 0);
  return std::string(book.begin() + IMAGE_BYTES, nul);
}

// Built once for all the tests of this program.
const std::vector<std::uint8_t>& SampleBook() {
  static const std::vector<std::uint8_t> book = BuildSampleBook();
  return book;
}

// The sample opens with empty lines: its first line of text is the title.
TEST(BuiltBook, SampleBootsAndShowsItsFirstLine) {
  const std::vector<std::uint8_t>& book = SampleBook();
  ASSERT_GT(book.size(), std::size_t{IMAGE_BYTES});
  const std::string text = TextOf(book);
  const std::size_t title = text.find_first_not_of('\r');
  ASSERT_NE(title, std::string::npos);
  const int line = static_cast<int>(title);  // one CR per empty line before it
  ASSERT_LT(line, LINES_PER_PAGE);
  const std::vector<std::uint8_t> page = RenderExpectedPage(text, 0).pixels;
  const auto title_begin = page.begin() + line * LINE_BYTES, title_end = title_begin + LINE_BYTES;
  ASSERT_NE(std::count(title_begin, title_end, 0), static_cast<long>(LINE_BYTES)) << "the title draws nothing";
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    Console console(book, mode);
    ASSERT_TRUE(console.WaitForFirstPage()) << BootModeName(mode);
    EXPECT_TRUE(console.ShownPage() == page) << BootModeName(mode);
  }
}

// Paging through the start of the sample shows each page as the model
// draws it: real text with every kind of line the wrapper makes.
TEST(BuiltBook, PagesThroughTheSample) {
  const std::vector<std::uint8_t>& book = SampleBook();
  ASSERT_GT(book.size(), std::size_t{IMAGE_BYTES});
  const std::string text = TextOf(book);
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    Console console(book, mode);
    ASSERT_TRUE(console.WaitForFirstPage());
    std::size_t offset = 0;
    for (int page = 0; page < 20; ++page) {
      const ExpectedPage expected = RenderExpectedPage(text, offset);
      ASSERT_TRUE(console.ShownPage() == expected.pixels) << BootModeName(mode) << " page " << page;
      ASSERT_EQ(SavedOffset(console.Save()), offset);
      console.Press(KEY_A);
      offset = expected.nextPageStart;
    }
  }
}

}  // namespace
