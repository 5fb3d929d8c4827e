/*
 * Makes a few files and links, then checks IsSameFile both path against path and path against open
 * stream; a.txt and b.txt hold the same bytes, so only identity can tell them apart.
 */
#include "files/file_identity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/scratch_directory.h"

namespace {

class FileIdentityTest : public ScratchDirectoryTest {};

// Links and spellings lead to the file itself; equal contents, folders,
// devices and missing files are never "the same file".
TEST_F(FileIdentityTest, Cases) {
  WriteFile("a.txt", "same");
  WriteFile("b.txt", "same");
  std::filesystem::create_directory("sub");
  std::filesystem::create_symlink("a.txt", "link.txt");
  std::filesystem::create_hard_link("a.txt", "hard.txt");
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      {"a.txt", "a.txt", true},
      {"a.txt", "./sub/../a.txt", true},
      {"link.txt", "a.txt", true},
      {"hard.txt", "link.txt", true},
      {"a.txt", "b.txt", false},
      {"a.txt", "missing.txt", false},
      {"missing.txt", "missing.txt", false},
      {"sub", "sub", false},
      {"/dev/null", "/dev/null", false},
  };
  // A failed row prints its two paths and the loop goes on to the next.
  for (const Case& c : cases) EXPECT_EQ(IsSameFile(c.first, c.second), c.same) << c.first << " " << c.second;

  // Append mode leaves the existing file in place, so the stream is on the inode that link.txt
  // reaches through a.txt.
  std::FILE* stream = std::fopen("hard.txt", "ab");
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(IsSameFile("link.txt", stream));
  EXPECT_FALSE(IsSameFile("b.txt", stream));
  std::fclose(stream);
}

}  // namespace
