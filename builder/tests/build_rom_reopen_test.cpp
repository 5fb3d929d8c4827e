// The one failure no file system state brings about: a temporary file that
// was just written cannot be opened again. This test program replaces
// fopen to make exactly that open fail.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "builder/book/build_rom.h"
#include "tests/support/scratch_directory.h"

namespace {
std::string failingPath;  // fopen of this path for reading fails
}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode) {
  using Fopen = FILE* (*)(const char*, const char*);
  static Fopen real = reinterpret_cast<Fopen>(dlsym(RTLD_NEXT, "fopen"));
  if (path == failingPath && std::strcmp(mode, "rb") == 0) {
    errno = EACCES;
    return nullptr;
  }
  return real(path, mode);
}

namespace {

class BuildRomReopenTest : public ScratchDirectoryTest {
 protected:
  void TearDown() override {
    failingPath.clear();
    ScratchDirectoryTest::TearDown();
  }
};

TEST_F(BuildRomReopenTest, TemporaryFileCannotBeReopened) {
  struct Case {
    BuildFlags flags;
    const char* file;
    BuildResult result;
  };
  const Case cases[] = {
      {InputIsHtml, "tagstrip.tmp", WrapStageFailed},
      {InputIsHtml | UnwrapFirst, "tagstrip.tmp", UnwrapStageFailed},
      {UnwrapFirst, "unwrap.tmp", WrapStageFailed},
  };
  WriteFile("book.txt", "a\nb");
  for (const Case& c : cases) {
    std::filesystem::remove("book.gba");
    failingPath = c.file;
    BuildFailure failure;
    EXPECT_EQ(BuildRom("book.txt", "book.gba", c.flags, &failure), c.result) << c.flags;
    EXPECT_STREQ(failure.action, "reopen");
    EXPECT_STREQ(failure.path, c.file);
    EXPECT_EQ(failure.systemError, EACCES);
    EXPECT_TRUE(Exists(c.file));
    // No failure makes an output, not even one holding the image alone.
    EXPECT_FALSE(Exists("book.gba"));
  }
}

}  // namespace
