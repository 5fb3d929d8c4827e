// `quillark preview` as a program: its pictures equal the emulator's
// screen of the same book, and bad input gives a clear error, the exit
// status, and no picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "builder/tests/zip_writer.h"
#include "reader/program/gba_hw.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"
#include "tests/support/files.h"
#include "tests/support/read_png.h"
#include "tests/support/run_shell.h"
#include "tests/support/scratch_directory.h"

namespace {

// 5-bit colour levels, three per pixel, of a picture or a screen.
using Levels = std::vector<std::uint8_t>;

// The 240 x 160 page whose top-left corner is at (left, top) in `png`, one
// sample per enlarged pixel, as 5-bit levels.
Levels PageAt(const PngPixels& png, int left, int top, int scale) {
  Levels levels;
  if (png.width < left + 240 * scale || png.height < top + 160 * scale) return levels;  // no such page
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 240; ++x) {
      const std::size_t at = (std::size_t(top + y * scale) * png.width + left + x * scale) * 3;
      for (int c = 0; c < 3; ++c) levels.push_back(png.rgb[at + c] >> 3);
    }
  }
  return levels;
}

class PreviewCommandTest : public ScratchDirectoryTest {
 protected:
  static ShellResult Run(const std::string& args) { return RunShell(Quillark() + " " + args); }

  // The screen after booting `file` (with the save holding `offset`, if
  // not negative) and pressing A `presses` times, as 5-bit levels.
  static std::vector<Levels> Screens(const std::string& file, long long offset, int presses) {
    Console console(std::vector<std::uint8_t>(file.begin(), file.end()), BootMode::kCartridge,
                    offset < 0 ? std::vector<std::uint8_t>{} : SignedSave(static_cast<std::uint32_t>(offset)));
    EXPECT_TRUE(console.WaitForFirstPage());
    std::vector<Levels> screens;
    for (int i = 0;; ++i) {
      console.RunFrames(1);
      Levels levels;
      for (std::uint32_t pixel : console.Frame()) {
        for (int shift : {0, 8, 16}) levels.push_back(((pixel >> shift) & 0xFF) >> 3);
      }
      screens.push_back(levels);
      if (i == presses) return screens;
      console.Press(KEY_A);
    }
  }

  static std::string Sample() { return ReadFile(QUILLARK_SAMPLE); }
};

TEST_F(PreviewCommandTest, PageOfASourceEqualsTheScreenOfItsBook) {
  WriteFile("alice.txt", Sample());
  ASSERT_EQ(Run("build alice.txt --unwrap -o alice.gba").status, 0);
  // The book is built in the temporary folder, and nothing is left there.
  std::filesystem::create_directory("tmp");
  const ShellResult result =
      RunShell("TMPDIR=\"$PWD/tmp\" " + Quillark() + " preview alice.txt --unwrap --page 3 --scale 2 -o page.png");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.rfind("page.png: page 3 (text offset ", 0), 0u) << result.out;
  const PngPixels png = ReadPng("page.png");
  ASSERT_EQ(png.width, 480);
  ASSERT_EQ(png.height, 320);
  // Hard pixels: each 2 x 2 block is one colour.
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 480; ++x) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(png.rgb[(std::size_t(y) * 480 + x) * 3 + c],
                  png.rgb[(std::size_t(y / 2 * 2) * 480 + x / 2 * 2) * 3 + c]);
      }
    }
  }
  EXPECT_TRUE(PageAt(png, 0, 0, 2) == Screens(ReadFile("alice.gba"), -1, 2).back());
  EXPECT_EQ(FileNames(), (std::set<std::string>{"alice.txt", "alice.gba", "page.png", "tmp"}));
  EXPECT_TRUE(std::filesystem::is_empty("tmp"));
}

// A pipe can be read only once: its bytes are built as they came.
TEST_F(PreviewCommandTest, SourceFromAPipe) {
  WriteFile("alice.txt", Sample());
  ASSERT_EQ(Run("preview alice.txt --unwrap --page 2 -o file.png").status, 0);
  std::filesystem::create_directory("tmp");
  const ShellResult piped = RunShell("cat alice.txt | TMPDIR=\"$PWD/tmp\" " + Quillark() +
                                     " preview /dev/stdin --unwrap --page 2 -o pipe.png");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(std::filesystem::is_empty("tmp"));
  EXPECT_EQ(ReadFile("pipe.png"), ReadFile("file.png"));
}

// An EPUB is built as 'quillark build' builds it, its format taken from
// its extension.
TEST_F(PreviewCommandTest, PageOfAnEpubEqualsTheScreenOfItsBook) {
  WriteFile("book.epub",
            MakeZip(EpubFiles("Title", "Author",
                              {"<h1>One</h1><p>" + std::string(400, 'a') + "</p>", "<h1>Two</h1><p>b</p>"})));
  ASSERT_EQ(Run("build book.epub -o book.gba").status, 0);
  const ShellResult result = Run("preview book.epub --page 2 -o page.png");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(PageAt(ReadPng("page.png"), 0, 0, 1) == Screens(ReadFile("book.gba"), -1, 1).back());
}

// '-' and /dev/stdout (a file or a pipe behind it) get the picture alone;
// the summary goes to standard error.
TEST_F(PreviewCommandTest, PictureOnStandardOutput) {
  WriteFile("two-pages.txt", NumberedLines(20));
  ASSERT_EQ(Run("preview two-pages.txt --page 2 -o file.png").status, 0);
  for (const char* to : {"- > out.png", "/dev/stdout > out.png", "/dev/stdout | cat > out.png"}) {
    const ShellResult result = Run(std::string("preview two-pages.txt --page 2 -o ") + to);
    EXPECT_EQ(result.status, 0) << to << "\n" << result.err;
    EXPECT_NE(result.err.find(": page 2 (text offset "), std::string::npos) << to << "\n" << result.err;
    EXPECT_EQ(ReadFile("out.png"), ReadFile("file.png")) << to;
  }
}

TEST_F(PreviewCommandTest, ContactSheetOfPagesFromAPage) {
  WriteFile("alice.txt", Sample());
  ASSERT_EQ(Run("build alice.txt -o alice.gba").status, 0);
  const ShellResult result = Run("preview alice.gba --page 2 --sheet 6 -o sheet.png");
  ASSERT_EQ(result.status, 0) << result.err;
  const PngPixels png = ReadPng("sheet.png");
  ASSERT_EQ(png.width, 4 * 241 + 1);
  ASSERT_EQ(png.height, 2 * 161 + 1);
  const std::vector<Levels> screens = Screens(ReadFile("alice.gba"), -1, 6);
  for (int page = 0; page < 6; ++page) {
    EXPECT_TRUE(PageAt(png, 1 + page % 4 * 241, 1 + page / 4 * 161, 1) == screens[page + 1])
        << "page " << page + 2;
  }
}

TEST_F(PreviewCommandTest, OffsetStartsWhereTheReaderWouldWithThatSave) {
  WriteFile("alice.txt", Sample());
  ASSERT_EQ(Run("build alice.txt -o alice.gba").status, 0);
  const long long offset = 5000;  // inside a line: the reader starts at its line
  const ShellResult atOffset = Run("preview alice.gba --offset 5000 -o page.png");
  ASSERT_EQ(atOffset.status, 0);
  EXPECT_TRUE(PageAt(ReadPng("page.png"), 0, 0, 1) == Screens(ReadFile("alice.gba"), offset, 0).back());
  // The summary numbers the page the offset lies on, from the text's start:
  // that page starts at or before the offset's line, the next one after it.
  auto summary = [](const std::string& out, long long& page, long long& start) {
    return std::sscanf(out.c_str(), "%*[^:]: page %lld (text offset %lld)", &page, &start) == 2;
  };
  long long page = 0, lineStart = 0, pageStart = 0, nextStart = 0, unused = 0;
  ASSERT_TRUE(summary(atOffset.out, page, lineStart)) << atOffset.out;
  EXPECT_GT(page, 1);
  auto pageAt = [&](long long number) {
    return "preview alice.gba --page " + std::to_string(number) + " -o n.png";
  };
  ASSERT_TRUE(summary(Run(pageAt(page)).out, unused, pageStart));
  ASSERT_TRUE(summary(Run(pageAt(page + 1)).out, unused, nextStart));
  EXPECT_LE(pageStart, lineStart);
  EXPECT_GT(nextStart, lineStart);
  // The same offset with a leading zero (decimal, not octal) and in hexadecimal.
  for (const char* written : {"05000", "0x1388"}) {
    ASSERT_EQ(Run(std::string("preview alice.gba --offset ") + written + " -o written.png").status, 0) << written;
    EXPECT_EQ(ReadFile("written.png"), ReadFile("page.png")) << written;
  }
  // A sheet that the end of the book cuts short says so and shows what there is.
  const ShellResult end = Run("preview alice.gba --offset 0x7FFFFFFF --sheet 2 -o start.png");
  EXPECT_EQ(end.status, 0);
  EXPECT_NE(end.err.find("beyond the text"), std::string::npos) << end.err;
  EXPECT_TRUE(PageAt(ReadPng("start.png"), 1, 1, 1) == Screens(ReadFile("alice.gba"), -1, 0).back());
}

TEST_F(PreviewCommandTest, SheetCutShortAtTheEndOfTheBook) {
  WriteFile("short.txt", "one line\n");
  const ShellResult result = Run("preview short.txt --sheet 3 -o sheet.png");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("the book ends at page 1"), std::string::npos) << result.err;
  EXPECT_EQ(ReadPng("sheet.png").width, 241 + 1);
}

// A book with the reading aids: the bar on every page, and the box and the
// list that Right and Left open, as the console shows them after the keys.
TEST_F(PreviewCommandTest, TheAidsEqualTheScreenOfTheirBook) {
  WriteFile("alice.txt", Sample());
  ASSERT_EQ(Run("build alice.txt --unwrap --chapters --progress --menus -o alice.gba").status, 0);
  const std::string file = ReadFile("alice.gba");
  struct Case {
    const char* args;
    std::vector<std::uint32_t> keys;
  };
  const Case cases[] = {
      {"--page 3", {KEY_A, KEY_A}},
      {"--page 3 --show where", {KEY_A, KEY_A, KEY_RIGHT}},
      {"--page 30 --show chapters", std::vector<std::uint32_t>(29, KEY_A)},
  };
  for (const Case& c : cases) {
    const ShellResult result = Run(std::string("preview alice.gba ") + c.args + " -o page.png");
    ASSERT_EQ(result.status, 0) << c.args << "\n" << result.err;
    Console console(std::vector<std::uint8_t>(file.begin(), file.end()), BootMode::kCartridge);
    ASSERT_TRUE(console.WaitForFirstPage());
    for (std::uint32_t keys : c.keys) console.Press(keys);
    if (std::string(c.args).find("chapters") != std::string::npos) console.Press(KEY_LEFT);
    console.RunFrames(1);
    Levels screen;
    for (std::uint32_t pixel : console.Frame()) {
      for (int shift : {0, 8, 16}) screen.push_back(((pixel >> shift) & 0xFF) >> 3);
    }
    EXPECT_TRUE(PageAt(ReadPng("page.png"), 0, 0, 1) == screen) << c.args;
  }
}

TEST_F(PreviewCommandTest, HelpNamesThePreviewsOptionsAndTheBuildOptions) {
  const ShellResult help = Run("preview --help");
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"--page N", "--offset OFFSET", "--scale K", "--sheet N", "-o, --output PAGE.png", "--unwrap"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.out.find("the image to write"), std::string::npos) << "-o names the picture, not a book";
}

// Each failure: its status, a message that names the fault, no new file,
// and an output that already existed left as it was.
TEST_F(PreviewCommandTest, BadInputGivesAClearErrorAndNoPicture) {
  WriteFile("two-pages.txt", NumberedLines(20));
  ASSERT_EQ(Run("build two-pages.txt -o book.gba").status, 0);
  WriteFile("text.gba", "This is a text file named like a book.\n");
  std::string game(0x200, '\xFF');
  game[3] = '\xEA';
  game[0xB2] = '\x96';
  WriteFile("game.bin", game);
  WriteFile("broken.epub", MakeZip(EpubFiles("Title", "Author", {"<p>text</p>"})).substr(0, 100));
  std::filesystem::create_directory("folder");
  WriteFile("old.png", "old picture");
  const std::string book = ReadFile("book.gba");
  const std::set<std::string> before = FileNames();

  struct Case {
    const char* args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"text.gba -o old.png", 65, "'text.gba' is not a book made by quillark: too short"},
      {"game.bin -o old.png", 65, "'game.bin' is not a book made by quillark: its pointer table"},
      {"missing.gba -o old.png", 1, "cannot read 'missing.gba': No such file"},
      {"folder -o old.png", 1, "cannot read 'folder'"},
      {"broken.epub -o old.png", 9, "'broken.epub' is not a readable EPUB book"},
      {"/dev/zero -o old.png", 8, "the source '/dev/zero' goes on past 128 MiB"},
      {"book.gba --page 3 -o old.png", 65, "'book.gba' has 2 pages; there is no page 3"},
      {"two-pages.txt --page 9 --sheet 2 -o old.png", 65, "has 2 pages; there is no page 9"},
      {"book.gba -o missing/page.png", 74, "cannot write 'missing/page.png': No such file"},
      {"book.gba -o folder", 74, "cannot write 'folder': Is a directory"},
      {"book.gba -o /dev/full", 74, "cannot write '/dev/full': No space"},
      {"book.gba -o - > /dev/full", 74, "cannot write 'standard output': No space"},
      {"book.gba -o book.gba", 7, "is the input itself"},
      {"book.gba -o - >> book.gba", 7, "the output 'standard output' is the input itself"},
      {"two-pages.txt -o /dev/stdout >> two-pages.txt", 7, "is the input itself"},
      {"book.gba --unwrap -o old.png", 64, "is a book already"},
      {"book.gba", 64, "missing -o PAGE.png"},
      {"-o old.png", 64, "missing BOOK.gba or SOURCE"},
      {"book.gba two-pages.txt -o old.png", 64, "more than one"},
      {"book.gba --page 0 -o old.png", 64, "--page needs"},
      {"book.gba --page 2 --offset 0 -o old.png", 64, "exclude each other"},
      {"book.gba --offset -1 -o old.png", 64, "--offset needs"},
      {"book.gba --offset 0x100000000 -o old.png", 64, "--offset needs"},
      {"book.gba --scale 17 -o old.png", 64, "--scale needs"},
      {"book.gba --scale 2x -o old.png", 64, "--scale needs"},
      {"book.gba --sheet 0 -o old.png", 64, "--sheet needs"},
      {"book.gba --sheet 100001 -o old.png", 64, "--sheet needs a number of pages from 1 to 100000"},
      {"book.gba --page 2147483648 -o old.png", 64, "--page needs a page number from 1 to 2147483647"},
      {"book.gba --sheet 5000 --scale 16 -o old.png", 64, "too large"},
      {"book.gba --colour -o old.png", 64, "unknown option '--colour'"},
      {"two-pages.txt --html -o", 64, "-o needs a file name"},
      {"book.gba --show where -o old.png", 64, "'book.gba' has no chapter menus to show; build it with --menus"},
      {"book.gba --show all -o old.png", 64, "--show needs 'where' or 'chapters'"},
  };
  for (const Case& c : cases) {
    const ShellResult result = Run(std::string("preview ") + c.args);
    EXPECT_EQ(result.status, c.status) << c.args << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << "\n" << result.err;
    EXPECT_EQ(result.out, "") << c.args;
    EXPECT_EQ(FileNames(), before) << c.args;
    EXPECT_EQ(ReadFile("old.png"), "old picture") << c.args;
    EXPECT_EQ(ReadFile("book.gba"), book) << c.args;
  }
}

}  // namespace
