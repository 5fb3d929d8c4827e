// End to end: Japanese, Chinese and Korean books, as plain text and as
// EPUBs made of the samples (also laid out vertically, as Japanese and
// Chinese books often are), built by the quillark command with every
// character drawn from the book's own wide font, read horizontally, and
// shown on the console exactly as the preview draws them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/tests/zip_writer.h"
#include "preview/loaded_book.h"
#include "preview/page_renderer.h"
#include "preview/reader_moves.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"
#include "tests/support/files.h"
#include "tests/support/run_shell.h"
#include "tests/support/scratch_directory.h"

namespace {

using CjkBookTest = ScratchDirectoryTest;

struct Sample {
  const char* name;      // samples/NAME.txt
  const char* language;  // its dc:language
};
constexpr Sample kSamples[] = {{"japanese", "ja"}, {"chinese", "zh"}, {"korean", "ko"}};

// The sample's chapters as XHTML bodies: a "~" line is the chapter's <h1>,
// every other line that has text a paragraph. A vertical book sets its
// digits upright across the column, as such books do.
std::vector<std::string> Bodies(const std::string& sample, bool vertical) {
  std::vector<std::string> bodies;
  for (std::size_t at = 0; at < sample.size();) {
    std::size_t end = sample.find('\n', at);
    if (end == std::string::npos) end = sample.size();
    std::string line = sample.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    if (line[0] == '~') {
      bodies.push_back("<h1>" + line.substr(1) + "</h1>\n");
      continue;
    }
    if (vertical) {
      for (std::size_t d = line.find_first_of("0123456789"); d != std::string::npos;
           d = line.find_first_of("0123456789", d + 30)) {
        line.replace(d, 1, "<span class=\"tcy\">" + line.substr(d, 1) + "</span>");
      }
    }
    bodies.back() += "<p>" + line + "</p>\n";
  }
  return bodies;
}

// A reading over the first paragraph's first character, as Japanese books
// give readings: the base stays in the text, the reading does not.
std::string WithRuby(std::string body, const std::string& reading) {
  const std::size_t p = body.find("<p>") + 3;
  return body.insert(p + 3, "<rt>" + reading + "</rt></ruby>").insert(p, "<ruby>");
}

Book Read(const std::string& bytes) {
  Book book;
  std::string why;
  EXPECT_TRUE(ReadBook(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), book, why)) << why;
  return book;
}

// The first page, and the second chapter's, on the console in both boot
// modes, pixel for pixel as the preview draws them.
void ExpectConsoleShowsThePreview(const std::string& bytes, const std::string& what) {
  const Book book = Read(bytes);
  ASSERT_TRUE(book.wide.present()) << what;
  const std::size_t second =
      MoveReadingPosition(book.text, MoveReadingPosition(book.text, 0, ReaderKey::kSelect, book.chapters),
                          ReaderKey::kSelect, book.chapters);
  ASSERT_GT(second, 0u) << what;
  const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    Console console(file, mode);
    ASSERT_TRUE(console.WaitForFirstPage()) << what << " " << BootModeName(mode);
    EXPECT_TRUE(console.ShownPage() == RenderPage(book, 0).pixels) << what << " " << BootModeName(mode);
    for (int press = 0; press < 2; ++press) ASSERT_TRUE(console.PressUntilShown(KEY_SELECT, 60)) << what;
    EXPECT_TRUE(console.ShownPage() == RenderPage(book, second).pixels) << what << " " << BootModeName(mode);
  }
}

TEST_F(CjkBookTest, SamplesBuildWithEveryCharacterDrawnAndShowAsPreviewed) {
  for (const Sample& sample : kSamples) {
    const std::string source = ReadFile(std::string(QUILLARK_SAMPLES) + "/" + sample.name + ".txt");
    ASSERT_FALSE(source.empty()) << sample.name;
    WriteFile("book.txt", source);
    std::vector<std::string> bodies = Bodies(source, false), upright = Bodies(source, true);
    if (std::string(sample.language) == "ja") {
      const std::string asa = "\xE3\x81\x82\xE3\x81\x95";  // the reading of the first character
      bodies[0] = WithRuby(bodies[0], asa);
      upright[0] = WithRuby(upright[0], asa);
    }
    WriteFile("book.epub", MakeZip(EpubFiles(sample.name, "Quillark", bodies, sample.language)));
    WriteFile("vertical.epub",
              MakeZip(VerticalEpub(EpubFiles(sample.name, "Quillark", upright, sample.language))));
    std::string epubText;
    for (const char* name : {"book.txt", "book.epub", "vertical.epub"}) {
      const std::string what = std::string(sample.name) + " " + name;
      const ShellResult built = RunShell(Quillark() + " build " + name + " -o book.gba");
      ASSERT_EQ(built.status, 0) << what << ": " << built.err;
      EXPECT_NE(built.out.find(" 2 chapters, 0 characters without a glyph"), std::string::npos)
          << what << ": " << built.out;
      const std::string bytes = ReadFile("book.gba");
      ExpectConsoleShowsThePreview(bytes, what);
      // Laid out vertically, the book reads as the horizontal one: the
      // same text, the reading of the ruby left out of both.
      const Book book = Read(bytes);
      const std::string text(book.text.begin(), book.text.end());
      if (std::string(name) == "book.epub") epubText = text;
      if (std::string(name) == "vertical.epub") {
        EXPECT_EQ(text, epubText) << what;
      }
    }
  }
}

}  // namespace
