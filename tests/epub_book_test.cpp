// End to end: an EPUB book, built by the quillark command from its file
// name alone, reads on the console with its chapters in order: Select
// jumps to the next chapter's heading, and the text holds the book's curly
// quotes and no markup or style text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/tests/zip_writer.h"
#include "reader/reader_layout.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"
#include "tests/support/book_bytes.h"
#include "tests/support/files.h"
#include "tests/support/run_shell.h"
#include "tests/support/scratch_directory.h"

namespace {

using EpubBookTest = ScratchDirectoryTest;

// A chapter as a book's writer lays it out: a heading, then paragraphs
// enough for a few screens, with typeset quotes and dashes in UTF-8.
std::string Chapter(const std::string& title) {
  std::string body = "<section epub:type=\"chapter\"><h1 class=\"chapter-title\">" + title + "</h1>\n";
  for (int i = 1; i <= 8; ++i) {
    body += "<p>\xE2\x80\x9CParagraph " + std::to_string(i) + " of " + title +
            ",\xE2\x80\x9D she said \xE2\x80\x94 and the rest of it ran on for a line or two "
            "more, as paragraphs do.</p>\n";
  }
  return body + "<script>var hidden = 1;</script></section>";
}

TEST_F(EpubBookTest, SelectJumpsToEachChapterHeadingInOrder) {
  const std::vector<std::string> titles = {"The First Chapter", "The Second Chapter", "The Third Chapter"};
  std::vector<std::string> bodies;
  for (const std::string& title : titles) bodies.push_back(Chapter(title));
  WriteFile("book.epub", MakeZip(EpubFiles("A Short Book", "A. Writer", bodies)));
  const ShellResult built = RunShell(Quillark() + " build book.epub -o book.gba");
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.out.find(" 3 chapters, 0 characters without a glyph"), std::string::npos) << built.out;

  const std::string bytes = ReadFile("book.gba");
  const std::string text = TextOfBook(bytes);  // its NUL last
  ASSERT_EQ(text.rfind("A Short Book\r\rA. Writer\r\r~The First Chapter\r", 0), 0u) << text;
  EXPECT_NE(text.find("\x93Paragraph 1 of The First Chapter,\x94 she said \x97"), std::string::npos);
  for (const char* markup : {"<", ">", "margin", "hidden", "chapter-title"}) {
    EXPECT_EQ(text.find(markup), std::string::npos) << markup;
  }

  const std::vector<std::uint32_t> chapters = ChapterLinesOf(text);
  ASSERT_EQ(chapters.size(), titles.size());
  const std::vector<std::uint8_t> book(bytes.begin(), bytes.end());
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    Console console(book, mode);
    ASSERT_TRUE(console.WaitForFirstPage()) << BootModeName(mode);
    for (std::size_t i = 0; i < chapters.size(); ++i) {
      ASSERT_TRUE(console.PressUntilShown(KEY_SELECT, 60)) << BootModeName(mode);
      ASSERT_EQ(SavedOffset(console.Save()), chapters[i]) << BootModeName(mode) << " " << titles[i];
      ASSERT_EQ(text.compare(chapters[i], titles[i].size() + 2, "~" + titles[i] + "\r"), 0);
      EXPECT_TRUE(console.ShownPage() == RenderExpectedPage(text, chapters[i]).pixels)
          << BootModeName(mode) << " " << titles[i];
    }
  }
}

// A book as good e-books lay out poems and notes: verse one <span> a line
// in stanzas, a scene break, endnotes as an ordered list with back-links.
// On the console's first page the verse is single-spaced, the break is a
// centred "* * *" and the notes are numbered, without their back-links.
TEST_F(EpubBookTest, VerseSceneBreakAndNumberedNotesShowOnTheScreen) {
  const std::string poem =
      "<section epub:type=\"chapter\"><div class=\"stanza\">"
      "<span class=\"line\">April is the cruellest month, breeding</span>"
      "<span class=\"line\">Lilacs out of the dead land, mixing</span>"
      "<span class=\"line\">Memory and desire, stirring<a href=\"#n1\" epub:type=\"noteref\">1</a></span>"
      "</div><hr/></section>";
  const std::string notes =
      "<section epub:type=\"endnotes\"><ol>"
      "<li id=\"n1\"><p>A note on the spring. <a href=\"#r1\" role=\"doc-backlink\">\xE2\x86\xA9</a></p></li>"
      "<li id=\"n2\"><p>Another. <a href=\"#r2\">\xE2\x86\xA9\xEF\xB8\x8E</a></p></li></ol></section>";
  WriteFile("book.epub", MakeZip(EpubFiles("Poems", "T. S.", {poem, notes})));
  const ShellResult built = RunShell(Quillark() + " build book.epub -o book.gba");
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string bytes = ReadFile("book.gba");
  const std::string text = TextOfBook(bytes);
  const std::size_t verse = text.find(
      "April is the cruellest month, breeding\rLilacs out of the dead land, "
      "mixing\rMemory and desire, stirring 1\r\r");
  ASSERT_NE(verse, std::string::npos) << text;
  const std::size_t scene = text.find("* * *\r\r1. A note on the spring.\r\r2. Another.\r", verse);
  ASSERT_NE(scene, std::string::npos) << text;
  EXPECT_EQ(text[scene - 1], ' ');                       // centred
  EXPECT_EQ(text.find('?'), std::string::npos) << text;  // no back-link arrow without a glyph

  const std::vector<std::uint8_t> book(bytes.begin(), bytes.end());
  Console console(book, BootMode::kCartridge);
  ASSERT_TRUE(console.WaitForFirstPage());
  EXPECT_TRUE(console.ShownPage() == RenderExpectedPage(text, 0).pixels);
}

}  // namespace
