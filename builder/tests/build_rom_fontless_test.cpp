// A quillark built where the CJK bitmap fonts were not installed. This test
// program carries its own build of wide_font.cpp without the converted art,
// which the linker takes in place of the library's, so the real build of a
// Chinese, Japanese or Korean book meets what a user of such a builder meets.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "builder/book/build_rom.h"
#include "builder/wide_font/wide_font.h"
#include "frontend/build_messages.h"
#include "frontend/private_build.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

namespace {

using FontlessBuildTest = ScratchDirectoryTest;

TEST_F(FontlessBuildTest, AWideBookFailsNamingTheFontPackages) {
  ASSERT_FALSE(HasWideFontArt());
  const struct {
    const char* text;
    const char* share;  // of the text's characters, the line end among them
  } cases[] = {
      {"\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x82\xE3\x82\x8B\xE3\x80\x82\n",
       "78% Japanese"},                                                       // 吾輩は猫である。
      {"\xE6\x88\x91\xE6\x98\xAF\xE7\x8C\xAB\xE3\x80\x82\n", "60% Chinese"},  // 我是猫。
      {"\xED\x95\x9C\xEA\xB8\x80\xEC\x9D\x80 \xEC\xA2\x8B\xEB\x8B\xA4.\n", "63% Korean"},  // 한글은 좋다.
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.share);
    std::filesystem::remove("book.gba");
    WriteFile("book.txt", c.text);
    const PrivateBuild refused = BuildInPrivateFolder("book.txt", "book.gba", EncodingAuto);
    EXPECT_EQ(refused.result, GlyphsMissing);
    EXPECT_EQ(GlyphsMissing, 12);
    EXPECT_EQ(BuildFailureText(refused, "book.txt", "book.gba"),
              std::string("build failed: 'book.txt': the text is ") + c.share +
                  ", which the console's font cannot show (this quillark was built without the fonts "
                  "of xfonts-wqy, xfonts-shinonome and xfonts-baekmuk)");
    EXPECT_FALSE(Exists("book.gba"));
    // Asked to, it builds the book of '?' any builder would.
    const PrivateBuild allowed = BuildInPrivateFolder("book.txt", "book.gba", EncodingAuto | AllowMissingGlyphs);
    EXPECT_EQ(allowed.result, BuildOk);
    EXPECT_EQ(allowed.report.wideGlyphs, 0);
    EXPECT_GT(allowed.report.charactersWithoutGlyph, 0);
  }
}

// Books in the console's own scripts do not need the fonts.
TEST_F(FontlessBuildTest, ALatinBookBuilds) {
  WriteFile("book.txt", "Caf\xC3\xA9 au lait.\n");
  const PrivateBuild built = BuildInPrivateFolder("book.txt", "book.gba", EncodingAuto);
  EXPECT_EQ(built.result, BuildOk);
  EXPECT_EQ(built.report.charactersWithoutGlyph, 0);
}

}  // namespace
