/*
 * Runs BuildInPrivateFolder on real files and checks the PrivateBuild it returns, the files beside
 * the output and what stays in the temporary folder. The fixture redirects TMPDIR, so Files("tmp")
 * sees only what these builds leave. A success, a table of failures and an unusable temporary
 * folder are covered in turn.
 */
#include "frontend/private_build.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// Each test points the temporary folder at "tmp" in its scratch directory,
// to see what the private folders leave there.
class PrivateBuildTest : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    // Goes first: the relative "tmp" and dir_ / "tmp" name one folder only once the scratch
    // directory is current.
    ScratchDirectoryTest::SetUp();
    fs::create_directory("tmp");
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (old != nullptr) oldTmpdir_ = old;
    setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    if (oldTmpdir_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", oldTmpdir_.c_str(), 1);
    }
    ScratchDirectoryTest::TearDown();
  }

  static std::set<std::string> Files(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::string oldTmpdir_;
};

TEST_F(PrivateBuildTest, BuildsWithRelativePathsAndLeavesOnlyTheOutput) {
  WriteFile("book.html", "<p>~One<br>two");
  testing::internal::CaptureStderr();
  PrivateBuild build = BuildInPrivateFolder("book.html", "book.gba", InputIsHtml);
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(build.setupError);
  ASSERT_EQ(build.result, BuildOk);
  EXPECT_EQ(build.report.bytes, static_cast<long long>(fs::file_size("book.gba")));
  // The text has two lines, "~One" and "two"; only the first starts with '~', hence one chapter.
  EXPECT_EQ(build.report.chapters, 1);
  EXPECT_EQ(fs::current_path(), dir_);
  EXPECT_EQ(Files("."), (std::set<std::string>{"book.gba", "book.html", "tmp"}));
  EXPECT_TRUE(Files("tmp").empty());
}

// A failure names the file as the caller spelt it, or the temporary file by
// its name, and the private folder goes with what the failure left in it.
TEST_F(PrivateBuildTest, FailuresNameTheFileAndLeaveNothing) {
  WriteFile("book.txt", "text");
  struct Case {
    const char* source;
    const char* output;
    BuildResult result;
    const char* failedPath;
    bool temporary;
  };
  // The third row spells one file in two ways, so comparing the path strings would not yield
  // OutputIsSource.
  const Case cases[] = {
      {"missing.txt", "book.gba", SourceOpenFailed, "missing.txt", false},
      {"book.txt", "no/such/book.gba", OutputOpenFailed, "no/such/book.gba", false},
      {"book.txt", "./book.txt", OutputIsSource, "./book.txt", false},
      {"tmp", "book.gba", WriteOrReadFailed, "tmp", false},
  };
  for (const Case& c : cases) {
    // GoogleTest allows one stderr capture at a time, so each pass ends its own before the next
    // begins.
    testing::internal::CaptureStderr();
    PrivateBuild build = BuildInPrivateFolder(c.source, c.output, InputIsHtml);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(build.result, c.result) << c.source;
    EXPECT_EQ(build.failedPath, c.failedPath) << c.source;
    EXPECT_EQ(build.failedPathIsTemporary, c.temporary) << c.source;
    EXPECT_STREQ(build.failure.path, "") << c.source;
    EXPECT_TRUE(Files("tmp").empty()) << c.source;
  }
  EXPECT_EQ(Files("."), (std::set<std::string>{"book.txt", "tmp"}));
}

TEST_F(PrivateBuildTest, NoPrivateFolderBuildsNothing) {
  WriteFile("book.txt", "text");
  WriteFile("not-a-folder", "");
  // No folder can be made beneath a regular file, so setup fails; TearDown still restores the
  // value saved in SetUp.
  setenv("TMPDIR", (dir_ / "not-a-folder").c_str(), 1);
  PrivateBuild build = BuildInPrivateFolder("book.txt", "book.gba", 0);
  EXPECT_TRUE(build.setupError);
  EXPECT_FALSE(Exists("book.gba"));
}

}  // namespace
