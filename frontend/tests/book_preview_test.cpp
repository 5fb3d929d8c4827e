/*
 * Tests the page preview on real books: a short text is built into a ROM in the scratch directory,
 * loaded back as pages, and checked by its pixels, page numbers and moves. Other cases check the
 * messages for files that hold no book and the picture scale chosen for a screen's density.
 */
#include "frontend/book_preview.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frontend/private_build.h"
#include "tests/support/scratch_directory.h"

namespace {

using BookPreviewTest = ScratchDirectoryTest;

// Builds `text` into book.gba and reads its pages.
void LoadBuiltBook(const std::string& text, PagePreview& pages) {
  // The names are relative to the scratch directory, which works because the build restores the
  // working directory before the book is loaded.
  WriteFile("book.txt", text);
  testing::internal::CaptureStderr();
  ASSERT_EQ(BuildInPrivateFolder("book.txt", "book.gba", 0).result, BuildOk);
  testing::internal::GetCapturedStderr();
  std::string why;
  ASSERT_TRUE(LoadBookPages("book.gba", pages, why)) << why;
}

TEST_F(BookPreviewTest, TheFirstPageTwiceTheConsolesSize) {
  PagePreview pages;
  LoadBuiltBook("Call me Ishmael.\n", pages);
  Picture picture = PagePicture(pages, 0, 2);
  ASSERT_EQ(picture.width, 480);
  ASSERT_EQ(picture.height, 320);
  // Every console pixel is a 2 x 2 square; the first line holds the text,
  // in more than one colour, and the last lines are blank.
  auto pixel = [&](int x, int y) {
    // Pixels lie row by row, three bytes each, so (0, 1) in a picture 480 wide starts at byte
    // 1440.
    const unsigned char* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  std::set<int> firstLine, lastLines;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 480; ++x) {
      // Clearing the lowest bit gives the top left pixel of the 2 x 2 square: (5, 3) is compared
      // with (4, 2).
      EXPECT_EQ(pixel(x, y), pixel(x & ~1, y & ~1));
      firstLine.insert(pixel(x, y));
      // Runs over rows 319 down to 296, as many as the 24 at the top.
      lastLines.insert(pixel(x, 319 - y));
    }
  EXPECT_GT(firstLine.size(), 1u);
  EXPECT_EQ(lastLines.size(), 1u);
}

// Thirty lines: pages start at lines 1, 14 and 27.
TEST_F(BookPreviewTest, PageNumbersAndTheLastPage) {
  std::string text;
  for (int line = 1; line <= 30; ++line) text += "Line " + std::to_string(line) + "\n";
  PagePreview pages;
  LoadBuiltBook(text, pages);
  ASSERT_EQ(pages.PageCount(), 3u);
  EXPECT_EQ(PageStatusText(pages, 0), "Page 1 of 3");
  std::size_t second = pages.Move(0, ReaderKey::kA);
  EXPECT_EQ(PageStatusText(pages, second), "Page 2 of 3");
  // Moving down from the start of page 2 does not reach page 3, so the number stays.
  EXPECT_EQ(PageStatusText(pages, pages.Move(second, ReaderKey::kDown)), "Page 2 of 3");
  std::size_t last = LastPageStart(pages);
  EXPECT_EQ(last, pages.Move(second, ReaderKey::kA));
  EXPECT_EQ(PageStatusText(pages, last), "Page 3 of 3");
}

TEST_F(BookPreviewTest, NoBookNoPages) {
  WriteFile("notes.txt", "not a book");
  PagePreview pages;
  std::string why;
  EXPECT_FALSE(LoadBookPages("notes.txt", pages, why));
  // rfind from position 0 tests for a prefix; the reason after the colon is left open.
  EXPECT_EQ(why.rfind("'notes.txt' is not a book made by quillark: ", 0), 0u) << why;
  EXPECT_FALSE(LoadBookPages("missing.gba", pages, why));
  EXPECT_EQ(why.rfind("cannot read 'missing.gba': ", 0), 0u) << why;
}

TEST(PreviewScaleTest, TwiceTheConsoleAt96DotsPerInchInWholePixels) {
  // These cases fit one step per 48 dots per inch with halves rounded up (120 / 48 = 2.5 gives 3),
  // and never less than 1, even for 0.
  const std::pair<unsigned, int> cases[] = {{96, 2},  {120, 3}, {144, 3}, {168, 4}, {192, 4},
                                            {288, 6}, {72, 2},  {48, 1},  {0, 1}};
  for (const auto& [dpi, scale] : cases) EXPECT_EQ(PreviewScaleForDpi(dpi), scale) << dpi;
}

}  // namespace
