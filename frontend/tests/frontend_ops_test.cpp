/*
 * Checks the small helpers that work on paths, flags and message texts, mostly with tables of
 * inputs and expected outputs. The path helpers read a name's ending to derive the ROM's path and
 * to recognise a source's format. Those formats then meet the check boxes in WithSourceFormat,
 * which puts them into the flags from MakeBuildFlags. The rest pins the exact wording for dropped
 * files, file dialog errors and build results.
 */
#include "frontend/frontend_ops.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DeriveRomPathTest, Cases) {
  // Only the last extension is replaced, so alice.tar.htm keeps its ".tar". A dot in a folder's
  // name is no extension, and a name without one gets ".GBA" added. For ".profile" the first dot
  // already starts the extension, which leaves just ".GBA". A path that ends in ".GBA" comes back
  // unchanged, the same as its source.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Books\\alice.txt", "C:\\Books\\alice.GBA"},
      {"C:\\Books\\alice.tar.htm", "C:\\Books\\alice.tar.GBA"},
      {"C:\\My.Books\\README", "C:\\My.Books\\README.GBA"},
      {"alice", "alice.GBA"},
      {"alice.txt", "alice.GBA"},
      {"C:\\Books\\alice.GBA", "C:\\Books\\alice.GBA"},
      {"C:\\Books\\.profile", "C:\\Books\\.GBA"},
      {"", ".GBA"},
  };
  for (const auto& [source, rom] : cases) EXPECT_EQ(DeriveRomPath(source), rom) << source;
}

// Windows takes '/' as a separator too: "my.books/alice" is no file
// "my" with an extension, and "./alice" no file named ".".
TEST(DeriveRomPathTest, SlashSeparatesFoldersToo) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/me/books/alice.txt", "/home/me/books/alice.GBA"},
      {"/home/my.books/README", "/home/my.books/README.GBA"},
      {"my.books/alice", "my.books/alice.GBA"},
      {"./alice", "./alice.GBA"},
      {"../alice", "../alice.GBA"},
      {"C:/My.Books\\alice.txt", "C:/My.Books\\alice.GBA"},
      {"C:\\My.Books/alice", "C:\\My.Books/alice.GBA"},
  };
  for (const auto& [source, rom] : cases) EXPECT_EQ(DeriveRomPath(source), rom) << source;
  // The same rule for the format: the dot in "old.epub" lies before the last slash, so readme has
  // no format of its own.
  EXPECT_EQ(SourceFormatFlags("old.epub/readme"), 0);
  EXPECT_EQ(SourceFormatFlags("books/Emma.epub"), InputIsEpub);
}

TEST(FileNameOfTest, AfterTheLastSeparatorOfEitherKind) {
  // Both separators count, whichever comes last, and a path that ends in one gives an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Books\\notes.txt", "notes.txt"},
      {"books/alice.gba", "alice.gba"},
      {"a\\b/c", "c"},
      {"alice.gba", "alice.gba"},
      {"C:\\Books\\", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(FileNameOf(path), name) << path;
}

TEST(IsHtmlPathTest, Cases) {
  // An ending that begins with "htm" in either case is enough, so ".htmx" passes, while ".ht" and
  // ".shtml" do not. The last dot counts even when it is in a folder's name, unlike in
  // SourceFormatFlags.
  const std::pair<const char*, bool> cases[] = {
      {"a.htm", true},
      {"a.html", true},
      {"a.HTM", true},
      {"a.Htm", true},
      {"a.htmx", true},
      {"a.ht", false},
      {"a.txt", false},
      {"a.shtml", false},
      {"alice", false},
      {"", false},
      {"C:\\site.htm\\readme", true},
      {"C:\\site.htm\\readme.txt", false},
  };
  for (const auto& [path, html] : cases) EXPECT_EQ(IsHtmlPath(path), html) << path;
}

TEST(SourceFormatTest, ExtensionsThatNameTheirFormat) {
  // A result of 0 means that the name decides nothing and the HTML check box keeps its say, which
  // is why ".html" gives 0. A bare "epub" has no dot and so no extension.
  const std::pair<const char*, BuildFlags> cases[] = {
      {"C:\\Books\\Emma.epub", InputIsEpub},
      {"EMMA.EPUB", InputIsEpub},
      {"ch1.xhtml", InputIsHtml5},
      {"ch1.XHT", InputIsHtml5},
      {"a.html", 0},
      {"a.epub.txt", 0},
      {"C:\\old.epub\\readme", 0},
      {"epub", 0},
  };
  for (const auto& [path, format] : cases) EXPECT_EQ(SourceFormatFlags(path), format) << path;
}

// An EPUB or XHTML source replaces the HTML check box's choice; any other
// keeps the flags as they are.
TEST(SourceFormatTest, WithSourceFormatReplacesTheHtmlChoice) {
  // Both boxes ticked. Below, the EPUB and XHTML names take out the HTML choice but keep
  // UnwrapFirst and EncodingAuto.
  const BuildFlags html = MakeBuildFlags(true, true);
  EXPECT_EQ(WithSourceFormat(html, "book.epub"), EncodingAuto | UnwrapFirst | InputIsEpub);
  EXPECT_EQ(WithSourceFormat(html, "page.xhtml"), EncodingAuto | UnwrapFirst | InputIsHtml5);
  EXPECT_EQ(WithSourceFormat(html, "page.html"), html);
  EXPECT_EQ(WithSourceFormat(MakeBuildFlags(false, false), "book.txt"), EncodingAuto);
}

TEST(DropTextsTest, AFolderIsRefusedAndTheFilesAfterTheFirstAreNamed) {
  EXPECT_EQ(DroppedFolderText("C:\\Books"),
            "'C:\\Books' is a folder, not a file.\n\nDrop the file of a book instead.");
  EXPECT_EQ(IgnoredDropsText({"a.txt", "b.txt"}),
            "2 files were dropped; only the first is used:\n\n'a.txt'\n\nThe other 1 is ignored:\n'b.txt'");
  // Nine names leave eight after the first. Five of them are listed and the other 8 - 5 = 3 are
  // only counted, which keeps the box short.
  std::vector<std::string> many = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
  EXPECT_EQ(IgnoredDropsText(many),
            "9 files were dropped; only the first is used:\n\n'0'\n\nThe other 8 are "
            "ignored:\n'1'\n'2'\n'3'\n'4'\n'5'\n... and 3 more");
}

TEST(MakeBuildFlagsTest, Cases) {
  // The numbers are written out on purpose of the check: HTML is 4, unwrap is 2, and both together
  // 6, so a renumbered flag fails here.
  EXPECT_EQ(MakeBuildFlags(false, false), EncodingAuto);
  EXPECT_EQ(MakeBuildFlags(true, false), EncodingAuto | 4);
  EXPECT_EQ(MakeBuildFlags(false, true), EncodingAuto | 2);
  EXPECT_EQ(MakeBuildFlags(true, true), EncodingAuto | 6);
}

TEST(FormatFileDialogErrorTest, EightUpperCaseHexDigits) {
  // Short codes are padded with zeros on the left to eight digits; 0xFFFFFFFF already fills them.
  EXPECT_EQ(FormatFileDialogError(0x3003), "Error, [00003003]");
  EXPECT_EQ(FormatFileDialogError(0xFFFFFFFFu), "Error, [FFFFFFFF]");
  EXPECT_EQ(FormatFileDialogError(0), "Error, [00000000]");
}

TEST(MessageForBuildResultTest, OnlySuccessDiffers) {
  EXPECT_STREQ(MessageForBuildResult(0).text, "Successfully created GBA e-Book ROM.");
  EXPECT_STREQ(MessageForBuildResult(0).caption, "Success");
  // Each failure tried, -1 included, gives the same fixed text and caption; the details are added
  // elsewhere, by DialogMessageForBuild.
  for (int result : {1, 2, 3, 4, 5, 6, -1}) {
    EXPECT_STREQ(MessageForBuildResult(result).text, "Unable to open files.");
    EXPECT_STREQ(MessageForBuildResult(result).caption, "Error!");
  }
}

}  // namespace
