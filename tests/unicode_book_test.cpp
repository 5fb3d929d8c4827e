// End to end: a UTF-8 book, built by the quillark command with the encoding
// guessed, reaches the console in its own character set, and the emulator
// shows its first page with those glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book.h"
#include "console.h"
#include "tests/support/book_file.h"
#include "tests/support/files.h"
#include "tests/support/run_shell.h"
#include "tests/support/scratch_directory.h"

namespace {

using UnicodeBookTest = ScratchDirectoryTest;

// Each line short enough to stay one line on the screen: a UTF-8 source
// line and the Windows-1252 bytes the console should get for it.
struct BookLine {
  const char* utf8;
  const char* console;
};

constexpr BookLine kLines[] = {
    // Curly quotes, in the Windows-1252 repertoire.
    {"\xE2\x80\x9CWhat a pity,\xE2\x80\x9D said Madame.", "\x93What a pity,\x94 said Madame."},
    // Accents, an apostrophe, an em dash, an ellipsis and the euro sign.
    {"Na\xC3\xAFve fa\xC3\xA7""ade \xE2\x80\x94 Zo\xC3\xAB\xE2\x80\x99s cr\xC3\xA8me\xE2\x80\xA6 \xE2\x82\xAC""5",
     "Na\xEFve fa\xE7""ade \x97 Zo\xEB\x92s cr\xE8me\x85 \x80""5"},
    // Letters outside the set become their base letters; a ligature is
    // spelt out, a minus sign is a hyphen.
    {"\xC5\x81\xC3\xB3""d\xC5\xBA, Dvo\xC5\x99\xC3\xA1k, \xEF\xAC\x81ne \xE2\x88\x92""1",
     "L\xF3""dz, Dvor\xE1k, fine -1"},
    // A character with no glyph and no stand-in.
    {"Tokyo \xE6\x9D\xB1\xE4\xBA\xAC.", "Tokyo ??."},
};

TEST_F(UnicodeBookTest, Utf8BookShowsItsCharactersOnTheConsole) {
  std::string source, expected;
  for (const BookLine& line : kLines) {
    source += std::string(line.utf8) + "\r\n";
    expected += std::string(line.console) + "\r";
  }
  WriteFile("book.txt", source);
  const ShellResult built = RunShell(Quillark() + " build book.txt -o book.gba");
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.out.find(", 2 characters without a glyph"), std::string::npos) << built.out;

  const std::string bytes = ReadFile("book.gba");
  const std::string text = TextOfBook(bytes);  // its NUL last
  ASSERT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_EQ(text.find_first_not_of('\r', expected.size()), text.size() - 1) << "more than the book's lines";

  const std::vector<std::uint8_t> book(bytes.begin(), bytes.end());
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    Console console(book, mode);
    ASSERT_TRUE(console.WaitForFirstPage()) << BootModeName(mode);
    EXPECT_TRUE(console.ShownPage() == RenderExpectedPage(expected, 0).pixels) << BootModeName(mode);
  }
}

}  // namespace
