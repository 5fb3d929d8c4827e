// Enlarged pages and contact sheets, and the PNG file that holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "preview/picture.h"
#include "preview/png_file.h"
#include "tests/support/files.h"
#include "tests/support/read_png.h"
#include "tests/support/scratch_directory.h"

namespace {

// A page whose every pixel differs from its neighbours: (x, y, page).
std::vector<std::uint8_t> PatternPage(int page) {
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 240; ++x) {
      rgb.push_back(static_cast<std::uint8_t>(x));
      rgb.push_back(static_cast<std::uint8_t>(y));
      rgb.push_back(static_cast<std::uint8_t>(page));
    }
  }
  return rgb;
}

std::vector<std::uint8_t> PixelAt(const Picture& picture, int x, int y) {
  const auto at = picture.rgb.begin() + (std::size_t(y) * picture.width + x) * 3;
  return {at, at + 3};
}

TEST(Picture, ScaledPageHasHardPixels) {
  const Picture picture = ScaledPage(PatternPage(7), 3);
  ASSERT_EQ(picture.width, 720);
  ASSERT_EQ(picture.height, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 720; ++x) {
      ASSERT_EQ(PixelAt(picture, x, y), (std::vector<std::uint8_t>{std::uint8_t(x / 3), std::uint8_t(y / 3), 7}))
          << x << "," << y;
    }
  }
}

// Five pages at scale 2: two rows of four cells with a 2-pixel border
// around each, the last three cells of the second row border only.
TEST(Picture, ContactSheetFourToARowWithBorders) {
  std::vector<std::vector<std::uint8_t>> pages;
  for (int i = 0; i < 5; ++i) pages.push_back(PatternPage(i));
  const Picture sheet = ContactSheet(pages, 2);
  ASSERT_EQ(sheet.width, 4 * 241 * 2 + 2);
  ASSERT_EQ(sheet.height, 2 * 161 * 2 + 2);
  const std::vector<std::uint8_t> border(3, kBorderLevel);
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      const int cellX = x / (241 * 2), cellY = y / (161 * 2);
      const int inX = x % (241 * 2) - 2, inY = y % (161 * 2) - 2;  // inside the cell, past its border
      const int page = cellY * 4 + cellX;
      const bool onPage = inX >= 0 && inY >= 0 && cellX < 4 && cellY < 2 && page < 5;
      const std::vector<std::uint8_t> expected =
          onPage ? std::vector<std::uint8_t>{std::uint8_t(inX / 2), std::uint8_t(inY / 2), std::uint8_t(page)}
                 : border;
      ASSERT_EQ(PixelAt(sheet, x, y), expected) << x << "," << y;
    }
  }
  // Fewer than four pages make a narrower sheet.
  EXPECT_EQ(ContactSheet({pages[0], pages[1]}, 1).width, 2 * 241 + 1);
}

using PngFileTest = ScratchDirectoryTest;

TEST_F(PngFileTest, WritesAPngThatDecodesToThePicture) {
  const Picture picture = ScaledPage(PatternPage(200), 2);
  WriteFile("page.png", "an older file");
  std::string why;
  ASSERT_TRUE(WritePngFile("page.png", picture, why)) << why;
  const PngPixels decoded = ReadPng("page.png");
  EXPECT_EQ(decoded.width, picture.width);
  EXPECT_EQ(decoded.height, picture.height);
  EXPECT_EQ(decoded.channels, 3);
  EXPECT_EQ(decoded.rgb, picture.rgb);
  EXPECT_EQ(FileNames(), std::set<std::string>{"page.png"});  // no temporary file left
}

TEST_F(PngFileTest, FollowsALinkToTheFileItNames) {
  WriteFile("target.png", "old");
  std::filesystem::create_symlink("target.png", "link.png");
  std::string why;
  ASSERT_TRUE(WritePngFile("link.png", ScaledPage(PatternPage(1), 1), why)) << why;
  EXPECT_TRUE(std::filesystem::is_symlink("link.png"));
  EXPECT_EQ(ReadFile("target.png").substr(1, 3), "PNG");
}

// A failure leaves what was there and no temporary file.
TEST_F(PngFileTest, FailuresLeaveNothingBehind) {
  const Picture picture = ScaledPage(PatternPage(1), 1);
  std::filesystem::create_directory("folder");
  struct Case {
    const char* path;
    const char* why;
  } cases[] = {
      {"missing/page.png", "No such file"},
      {"folder", "Is a directory"},
      {"/dev/full", "No space"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(WritePngFile(c.path, picture, why)) << c.path;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
  }
  EXPECT_EQ(FileNames(), std::set<std::string>{"folder"});
  EXPECT_TRUE(std::filesystem::is_empty("folder"));
}

}  // namespace
