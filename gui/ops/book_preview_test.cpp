/*
 * Builds a small book in a scratch directory and checks its preview pixel by pixel, then the start
 * of both failure messages.
 */
#include "gui/ops/book_preview.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gui/ops/private_build.h"
#include "tests/support/scratch_directory.h"

namespace {

using BookPreviewTest = ScratchDirectoryTest;

TEST_F(BookPreviewTest, TheFirstPageTwiceTheConsolesSize) {
  WriteFile("book.txt", "Call me Ishmael.\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(BuildInPrivateFolder("book.txt", "book.gba", 0).result, BuildOk);
  testing::internal::GetCapturedStderr();

  Picture picture;
  std::string why;
  ASSERT_TRUE(FirstPagePicture("book.gba", 2, picture, why)) << why;
  ASSERT_EQ(picture.width, 480);
  ASSERT_EQ(picture.height, 320);
  // Every console pixel is a 2 x 2 square; the first line holds the text,
  // in more than one colour, and the last lines are blank.
  auto pixel = [&](int x, int y) {
    // Three bytes a pixel, row by row: pixel (1, 2) starts at byte (2 * 480 + 1) * 3 = 2883.
    const unsigned char* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  std::set<int> firstLine, lastLines;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 480; ++x) {
      // Clearing the lowest bit gives the square's top left pixel: (5, 3) is compared with (4, 2).
      EXPECT_EQ(pixel(x, y), pixel(x & ~1, y & ~1));
      firstLine.insert(pixel(x, y));
      // 319 - y mirrors the row, so these are rows 319 up to 296.
      lastLines.insert(pixel(x, 319 - y));
    }
  EXPECT_GT(firstLine.size(), 1u);
  EXPECT_EQ(lastLines.size(), 1u);
}

TEST_F(BookPreviewTest, NoBookNoPicture) {
  WriteFile("notes.txt", "not a book");
  Picture picture;
  std::string why;
  EXPECT_FALSE(FirstPagePicture("notes.txt", 2, picture, why));
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(why.rfind("'notes.txt' is not a book: ", 0), 0u) << why;
  EXPECT_FALSE(FirstPagePicture("missing.gba", 2, picture, why));
  EXPECT_EQ(why.rfind("cannot read 'missing.gba': ", 0), 0u) << why;
}

}  // namespace
