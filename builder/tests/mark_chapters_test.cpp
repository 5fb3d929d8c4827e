/*
 * Checks how chapter headings in plain text are found and marked with a leading "~".
 * LooksLikeHeading judges a line by its wording alone, while MarkChapterHeadings, reached through
 * Mark, also weighs what stands around the line. The first two tests cover the wording, the next
 * two the surroundings and very long lines. The last ones run a whole sample book and a missing
 * input.
 */
#include "builder/text/mark_chapters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/tests/stage_runner.h"

namespace {

std::string Mark(const std::string& text) {
  // Reads in text mode, unlike the HTML tests: CR LF arrives as LF and the input ends at a 0x1A
  // byte, which one of the rows below relies on.
  return RunStage([](ByteInput& in, std::FILE* out) { return MarkChapterHeadings(in, out); }, text, true);
}

// The number may be digits, a Roman numeral or a word, also after "the". Blanks around the line
// and closing "#" signs do not matter.
TEST(MarkChaptersTest, HeadingLines) {
  const char* const headings[] = {
      "CHAPTER I",
      "Chapter 12",
      "CHAPTER XLIV.",
      "Chapter IV: The Return",
      "CHAPTER I. Down the Rabbit-Hole",
      "      CHAPTER VIII      ",
      "Chapter One",
      "CHAPTER TWENTY-ONE",
      "Chapter the First",
      "BOOK ONE",
      "Book II",
      "PART 3 - Home",
      "Part the Second",
      "ACT I, SCENE 2",
      "Scene 4",
      "PROLOGUE",
      "Epilogue: After",
      "# The Beginning",
      "### Notes ###",
      "Chapter 7 \"Hello\"",
      "Chapter 1 \xE2\x80\x94 Dawn",
  };
  for (const char* line : headings) EXPECT_TRUE(LooksLikeHeading(line)) << line;
}

// The keyword needs a capital and a complete number behind it: "IIII" and "IC" are not well-formed
// Roman numerals, and "Ones" is not "One". What follows the number has to read like a title, so
// "Chapter 4: it ends" fails on its small letter. A line already starting with "~" is refused as
// well, which keeps it from being marked twice.
TEST(MarkChaptersTest, LinesThatAreNotHeadings) {
  const char* const others[] = {
      "",
      "   ",
      "chapter 1",
      "CHAPTER",
      "Chapter",
      "Chapter and verse",
      "Part of the fun",
      "Book 1 was better than book 2.",
      "Act now",
      "Scene of the crime",
      "CHAPTER IIII",
      "CHAPTER IC",
      "Chapter 12345",
      "Chapter the 1st",
      "Chapter Ones",
      "PROLOGUEX",
      "Prologue was short",
      "#hashtag",
      "#",
      "####### seven",
      "~CHAPTER I",
      "Chapter 3 begins with a very long sentence that goes on past any heading's length.",
      "Chapters 1 and 2",
      "CHAPTER I.II",
      "Actually",
      "Part 2, the last one, was worse.",
      "Book one. then the film.",
      "Chapter 4: it ends",
  };
  for (const char* line : others) EXPECT_FALSE(LooksLikeHeading(line)) << line;
}

// A heading needs a blank line or the start of the text before it. After it comes a blank line, or
// one short title line and then a blank; two lines of text or an 80-character line below make it
// part of a paragraph. Marking strips the blanks in front and the "#" signs, and a "#" heading may
// have its text right below.
TEST(MarkChaptersTest, OnlyHeadingsStandingApartAreMarked) {
  struct Case {
    std::string text, marked;
  };
  // In the contents row each entry is followed by another "Chapter" line, whatever its capitals,
  // and stays unmarked; just the last "CHAPTER 1", with text after it, is a heading. "BOOK I"
  // before "CHAPTER I" differs in kind, so both are marked.
  const std::vector<Case> cases = {
      {"CHAPTER I\n\ntext\n", "~CHAPTER I\n\ntext\n"},
      {"title\n\n   CHAPTER I\n\n Down the Rabbit-Hole\n", "title\n\n~CHAPTER I\n\n Down the Rabbit-Hole\n"},
      {"\nChapter 2\nThe Pool of Tears\n\nIt was", "\n~Chapter 2\nThe Pool of Tears\n\nIt was"},
      {"x\n\nChapter 3", "x\n\n~Chapter 3"},     // at the end, without LF
      {"x\nChapter 3\n\n", "x\nChapter 3\n\n"},  // inside a paragraph
      {"\nChapter 4\nline one\nline two\n", "\nChapter 4\nline one\nline two\n"},
      {"\nChapter 4\n" + std::string(80, 'x') + "\n\n", "\nChapter 4\n" + std::string(80, 'x') + "\n\n"},
      {"CONTENTS\n\n CHAPTER I. A\n CHAPTER II. B\n CHAPTER III. C\n\n",
       "CONTENTS\n\n CHAPTER I. A\n CHAPTER II. B\n CHAPTER III. C\n\n"},
      // Entries of a table of contents apart from each other: a heading
      // of the same kind comes next, where a chapter would have text.
      {"CONTENTS\n\nCHAPTER 1. Loomings.\n\n CHAPTER 2. The Carpet-Bag.\n\n\nChapter 3\n\n"
       "CHAPTER 1. Loomings.\n\nCall me Ishmael.\n",
       "CONTENTS\n\nCHAPTER 1. Loomings.\n\n CHAPTER 2. The Carpet-Bag.\n\n\nChapter 3\n\n"
       "~CHAPTER 1. Loomings.\n\nCall me Ishmael.\n"},
      {"BOOK I\n\nCHAPTER I\nThe Period\n\nIt was\n", "~BOOK I\n\n~CHAPTER I\nThe Period\n\nIt was\n"},
      {"\n## Part Two ##\nText follows at once.\n", "\n~Part Two\nText follows at once.\n"},
      {"text\n# not apart\n", "text\n# not apart\n"},
      {"~Already\n\nPROLOGUE\n\nEPILOGUE\n", "~Already\n\n~PROLOGUE\n\n~EPILOGUE\n"},
      {"CHAPTER I\r\n\r\nx\x1A"
       "CHAPTER II\n\n",
       "~CHAPTER I\n\nx"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Mark(c.text), c.marked) << c.text;
}

// A line longer than any heading with blanks around it is text, passed on
// as it is across the input's blocks; the headings around it are judged as
// beside any other text.
TEST(MarkChaptersTest, LongLinesPassAsTheyAre) {
  const std::string line(300000, 'x');
  // Blanks around a heading are normally ignored, but 2000 on each side make a line of 4009
  // characters, which passes as text with its blanks kept.
  const std::string spaced = std::string(2000, ' ') + "CHAPTER I" + std::string(2000, ' ');
  struct Case {
    std::string text, marked;
  };
  // The long line counts as text in both directions: a heading set apart from it by a blank line
  // is marked, while one directly below it, or whose title touches it, is not.
  const std::vector<Case> cases = {
      {"CHAPTER I\n\n" + line + "\n\nCHAPTER II\n\ntext", "~CHAPTER I\n\n" + line + "\n\n~CHAPTER II\n\ntext"},
      {"\nChapter 4\n" + line + "\n\n", "\nChapter 4\n" + line + "\n\n"},
      {"\nChapter 4\nThe Title\n" + line + "\n", "\nChapter 4\nThe Title\n" + line + "\n"},
      {"CHAPTER 1\n\n" + line + "\nCHAPTER 2\n\n", "~CHAPTER 1\n\n" + line + "\nCHAPTER 2\n\n"},
      {"\n" + spaced + "\n\ntext\n", "\n" + spaced + "\n\ntext\n"},
      {"x\n\n" + line, "x\n\n" + line},
  };
  for (const Case& c : cases) EXPECT_EQ(Mark(c.text), c.marked) << c.text.substr(0, 40);
}

TEST(MarkChaptersTest, TheSampleBookHasItsTwelveChapters) {
  std::ifstream file(QUILLARK_SAMPLE_BOOK, std::ios::binary);
  std::stringstream book;
  book << file.rdbuf();
  // Stops here if the book could not be read; an empty text would otherwise show up as a puzzling
  // list of missing chapters.
  ASSERT_GT(book.str().size(), 100000u);
  std::istringstream marked(Mark(book.str()));
  std::vector<std::string> chapters;
  for (std::string line; std::getline(marked, line);) {
    // Collects the marked lines in order, so a contents entry or a sentence marked by mistake
    // would appear as an extra element and fail the comparison.
    if (!line.empty() && line[0] == '~') chapters.push_back(line);
  }
  const std::vector<std::string> expected = {"~CHAPTER I",  "~CHAPTER II", "~CHAPTER III", "~CHAPTER IV",
                                             "~CHAPTER V",  "~CHAPTER VI", "~CHAPTER VII", "~CHAPTER VIII",
                                             "~CHAPTER IX", "~CHAPTER X",  "~CHAPTER XI",  "~CHAPTER XII"};
  EXPECT_EQ(chapters, expected);
}

TEST(MarkChaptersTest, MissingStreamsAreReported) {
  std::FILE* out = std::tmpfile();
  // An input over a null stream has to be answered with -1 rather than treated as an empty text.
  ByteInput none = ByteInput::Binary(nullptr);
  EXPECT_EQ(MarkChapterHeadings(none, out), -1);
  std::fclose(out);
}

}  // namespace
