#include "builder/build_rom.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "builder/reader_image.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::string_literals;

const std::string kImage(reinterpret_cast<const char*>(ReaderImage), kReaderImageSize);

class BuildRomTest : public ScratchDirectoryTest {
 protected:
  // Builds `source` with `flags` into "book.gba" and returns the result.
  int Build(const std::string& source, BuildFlags flags) {
    WriteFile("book.txt", source);
    testing::internal::CaptureStderr();
    int result = BuildRom("book.txt", "book.gba", flags, &failure_);
    labels_ = testing::internal::GetCapturedStderr();
    return result;
  }

  BuildFailure failure_;
  std::string labels_;
};

struct SuccessCase {
  const char* name;
  std::string source;
  BuildFlags flags;
  std::string text;  // what follows the image, before the NUL
};

TEST_F(BuildRomTest, SuccessfulBuilds) {
  const SuccessCase cases[] = {
      {"EmptySource", "", 0, "\r"},
      {"OneLine", "abc\n", 0, "abc\r\r"},
      {"CrLfReadsAsLf", "abc\r\n", 0, "abc\r\r"},
      {"CtrlZEndsTheSource", "ab\x1a" "cd\n", 0, "ab\r"},
      {"NulInTheSourceIsLeftOut", "a\0b"s, 0, "ab\r"},
      {"Html", "<b>x</b>&amp;y\r\n", InputIsHtml, "*x*&y\r"},
      {"Unwrap", "one\r\ntwo\r\n\r\nthree\r\n", UnwrapFirst, "one two\r\rthree\r"},
      {"HtmlThenUnwrap", "<p>a\r\nb</p>c", InputIsHtml | UnwrapFirst, " a b c\r"},
  };
  for (const SuccessCase& c : cases) {
    ASSERT_EQ(Build(c.source, c.flags), BuildOk) << c.name;
    std::string rom = ReadFile("book.gba");
    EXPECT_EQ(rom, kImage + c.text + '\0') << c.name;
    EXPECT_EQ(rom.substr(rom.size() - 2), "\r\0"s) << c.name;
    EXPECT_FALSE(Exists("tagstrip.tmp")) << c.name;
    EXPECT_FALSE(Exists("unwrap.tmp")) << c.name;
  }
}

TEST_F(BuildRomTest, EmptySourceGives8194Bytes) {
  ASSERT_EQ(Build("", 0), BuildOk);
  EXPECT_EQ(std::filesystem::file_size("book.gba"), 8194u);
  ASSERT_EQ(Build("abc\n", 0), BuildOk);
  EXPECT_EQ(std::filesystem::file_size("book.gba"), 8198u);
}

TEST_F(BuildRomTest, LabelsComeBeforeEachStageInOrder) {
  ASSERT_EQ(Build("x", InputIsHtml | UnwrapFirst), BuildOk);
  EXPECT_EQ(labels_, "TAGSTRIP\nUNWRAP\nWRAP\n");
  ASSERT_EQ(Build("x", 0), BuildOk);
  EXPECT_EQ(labels_, "WRAP\n");
}

TEST_F(BuildRomTest, SuccessDeletesTemporaryFilesItDidNotMake) {
  WriteFile("tagstrip.tmp", "old");
  WriteFile("unwrap.tmp", "old");
  ASSERT_EQ(Build("x", 0), BuildOk);
  EXPECT_FALSE(Exists("tagstrip.tmp"));
  EXPECT_FALSE(Exists("unwrap.tmp"));
}

TEST_F(BuildRomTest, MissingSourceLeavesTheOutputAlone) {
  WriteFile("book.gba", "keep");
  EXPECT_EQ(BuildRom("missing.txt", "book.gba", 0, &failure_), SourceOpenFailed);
  EXPECT_EQ(ReadFile("book.gba"), "keep");
  EXPECT_STREQ(failure_.action, "open");
  EXPECT_EQ(failure_.systemError, ENOENT);
}

// An output in a folder that does not exist: the temporary files of the
// build stay, complete.
TEST_F(BuildRomTest, OutputFolderMissing) {
  const std::pair<BuildFlags, std::string> cases[] = {
      {0, ""}, {UnwrapFirst, "u"}, {InputIsHtml, "t"}, {InputIsHtml | UnwrapFirst, "tu"}};
  for (const auto& [flags, kept] : cases) {
    std::filesystem::remove("tagstrip.tmp");
    std::filesystem::remove("unwrap.tmp");
    WriteFile("book.txt", "a\nb");
    EXPECT_EQ(BuildRom("book.txt", "no/such/dir/book.gba", flags, &failure_), OutputOpenFailed);
    EXPECT_EQ(Exists("tagstrip.tmp"), kept.find('t') != std::string::npos) << flags;
    EXPECT_EQ(Exists("unwrap.tmp"), kept.find('u') != std::string::npos) << flags;
  }
  EXPECT_EQ(ReadFile("unwrap.tmp"), "a b");  // flags 6 ran last
  EXPECT_EQ(ReadFile("tagstrip.tmp"), "a b");
}

// A directory in the way of a temporary file makes its creation fail.
TEST_F(BuildRomTest, TemporaryFileCannotBeCreated) {
  WriteFile("book.gba", "keep");
  std::filesystem::create_directory("tagstrip.tmp");
  EXPECT_EQ(Build("x", InputIsHtml), HtmlStageFailed);
  EXPECT_STREQ(failure_.action, "create");
  EXPECT_STREQ(failure_.path, "tagstrip.tmp");
  std::filesystem::remove("tagstrip.tmp");

  std::filesystem::create_directory("unwrap.tmp");
  EXPECT_EQ(Build("<b>x", InputIsHtml | UnwrapFirst), UnwrapStageFailed);
  EXPECT_EQ(ReadFile("tagstrip.tmp"), "*x");
  EXPECT_EQ(ReadFile("book.gba"), "keep");
}

// A source that opens but cannot be read (a directory, on Linux) fails the
// build instead of giving an empty book.
TEST_F(BuildRomTest, ReadErrorIsAFailure) {
  std::filesystem::create_directory("folder");
  for (BuildFlags flags : {0, UnwrapFirst, InputIsHtml | UnwrapFirst}) {
    EXPECT_EQ(BuildRom("folder", "book.gba", flags, &failure_), WriteOrReadFailed) << flags;
    EXPECT_STREQ(failure_.action, "read");
    EXPECT_EQ(failure_.systemError, EISDIR);
    EXPECT_FALSE(Exists("tagstrip.tmp"));
    EXPECT_FALSE(Exists("unwrap.tmp"));
  }
}

TEST_F(BuildRomTest, WriteErrorIsAFailure) {
  WriteFile("book.txt", "some text\n");
  EXPECT_EQ(BuildRom("book.txt", "/dev/full", 0, &failure_), WriteOrReadFailed);
  EXPECT_STREQ(failure_.action, "write");
  EXPECT_EQ(failure_.systemError, ENOSPC);

  // A temporary file on a full device; the incomplete file is removed (the
  // link, not the device).
  std::filesystem::create_symlink("/dev/full", "tagstrip.tmp");
  EXPECT_EQ(BuildRom("book.txt", "book.gba", InputIsHtml, &failure_), WriteOrReadFailed);
  EXPECT_STREQ(failure_.path, "tagstrip.tmp");
  EXPECT_FALSE(std::filesystem::is_symlink("tagstrip.tmp"));
  EXPECT_TRUE(Exists("/dev/full"));
  EXPECT_FALSE(Exists("book.gba"));
}

}  // namespace
