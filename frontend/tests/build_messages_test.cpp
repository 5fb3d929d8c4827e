/*
 * Checks the caption and text of the dialog shown after a build, and the notes and warnings that
 * go into it. Most tests fill a PrivateBuild or BuildReport by hand and compare whole strings, so
 * a changed word or line break fails them. One test runs a real build in a scratch directory, then
 * edits the returned report to bring out the warnings. System reasons are fetched with strerror or
 * from the error code at run time, since their wording differs between C libraries.
 */
#include "frontend/build_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace {

using BuildMessagesTest = ScratchDirectoryTest;

// Makes a failed result without running a build. An error of 0 means there is no system reason;
// the notEpub and arabic cases then set failure.reason themselves. In the stage rows, temporary is
// what brings "(temporary file)" after the path.
PrivateBuild Failed(BuildResult result, const char* action, const std::string& path, int error,
                    bool temporary = false) {
  PrivateBuild build;
  build.result = result;
  build.failure.action = action;
  build.failure.systemError = error;
  build.failedPath = path;
  build.failedPathIsTemporary = temporary;
  return build;
}

// Each failure keeps the fixed first line and caption, and below it the
// command line's wording: the step, the file, the system's reason.
TEST(BuildMessages, FailuresSayTheStepTheFileAndTheReason) {
  const std::string noFile = std::strerror(ENOENT);
  PrivateBuild notEpub = Failed(EpubInvalid, "read", "book.txt", 0);
  notEpub.failure.reason = "not a ZIP file (no ZIP directory at its end)";
  // Only setupError is set, with no result, action or path, so the text about the working
  // directory has to be chosen from setupError alone.
  PrivateBuild noFolder;
  noFolder.setupError = std::make_error_code(std::errc::permission_denied);
  PrivateBuild arabic = Failed(GlyphsMissing, "read", "book.epub", 0);
  arabic.failure.reason = "the text is 79% Arabic, which the console's font cannot show";
  struct Case {
    PrivateBuild build;
    std::string details;
  } cases[] = {
      {Failed(SourceOpenFailed, "open", "C:\\Книги\\Война.txt", ENOENT),
       "build failed while opening the source: cannot open 'C:\\Книги\\Война.txt': " + noFile},
      {Failed(UnwrapStageFailed, "write", "unwrap.tmp", ENOSPC, true),
       "build failed in the unwrap stage: cannot write 'unwrap.tmp' (temporary file): " +
           std::string(std::strerror(ENOSPC))},
      {Failed(OutputOpenFailed, "create", "D:\\no\\book.gba", ENOENT),
       "build failed while creating the output: cannot create 'D:\\no\\book.gba': " + noFile},
      {Failed(OutputIsSource, "write", "book.txt", EEXIST),
       "build refused: the output 'book.txt' is the source 'book.txt' itself; choose another ROM file"},
      {Failed(BookTooLarge, "write", "unwrap.tmp", EFBIG, true),
       "build failed: the book is too large: the text of 'book.txt' passes the largest cartridge (32 MiB)"},
      {notEpub,
       "build failed: 'book.txt' is not a readable EPUB book: not a ZIP file (no ZIP directory at "
       "its end)"},
      {Failed(ChapterStageFailed, "create", "chapters.tmp", EACCES, true),
       "build failed in the chapters stage: cannot create 'chapters.tmp' (temporary file): " +
           std::string(std::strerror(EACCES))},
      {noFolder, "cannot create a private working directory: " + noFolder.setupError.message()},
      {arabic, "build failed: 'book.txt': the text is 79% Arabic, which the console's font cannot show"},
  };
  // Source and output are both "book.txt" here, which is why the refusal names one file twice. In
  // the too-large row the failed path is unwrap.tmp, yet the text names the book and leaves out
  // both the temporary file and the EFBIG reason.
  for (const Case& c : cases) {
    DialogMessage message = DialogMessageForBuild(c.build, "book.txt", "book.txt");
    EXPECT_EQ(message.caption, "Error!");
    EXPECT_EQ(message.text, "Unable to open files.\n\n" + c.details);
  }
}

TEST(BuildMessages, PathsPastTheOldWindowsLimitAreNamedAsSuch) {
  // The folder takes 3 + 247 + 1 = 251 characters. The 8 of book.txt make 259, which brings no
  // note; the 9 of book1.txt make 260, which does.
  const std::string folder = "C:\\" + std::string(247, 'd') + "\\";
  EXPECT_EQ(LongPathNote(folder + "book.txt"), "");  // 259 characters
  EXPECT_EQ(LongPathNote(folder + "book1.txt"),
            " (the path is 260 characters long: Windows opens paths of 260 characters or more only "
            "where long paths are enabled)");
  // Counted in UTF-16 units, not bytes: 255 Cyrillic letters are 510 bytes.
  std::string cyrillic;
  // With the 3 characters of the drive prefix this makes 258 units, below the limit, although it
  // is 513 bytes.
  for (int i = 0; i < 255; ++i) cyrillic += "Ж";
  EXPECT_EQ(LongPathNote("C:\\" + cyrillic), "");
  // The added character is one code point, four UTF-8 bytes and a surrogate pair in UTF-16. So 258
  // + 2 = 260 brings the note, where a count of code points would stop at 259 and miss it.
  EXPECT_NE(LongPathNote("C:\\" + cyrillic + "\xF0\x9F\x93\x96"), "");  // one more letter, two units
}

TEST(BuildMessages, AnOutputThatIsTheSourceIsRefused) {
  // The source is passed first, but the text names the output first. The spellings differ in case,
  // so swapped arguments would show.
  DialogMessage message = DialogMessageForOutputIsSource("a.txt", "A.TXT");
  EXPECT_EQ(message.caption, "Error!");
  EXPECT_EQ(message.text,
            "Unable to open files.\n\nbuild refused: the output 'A.TXT' is the source 'a.txt' itself; "
            "choose another ROM file");
}

// Success adds the summary of the book that was really written, and the
// warnings below it.
TEST_F(BuildMessagesTest, SuccessAddsTheSummaryAndTheWarnings) {
  WriteFile("book.txt", "~One\ntwo");
  // Keeps what the build prints to stderr out of the test log. The capture must be ended with
  // GetCapturedStderr, or stderr stays redirected for what runs later.
  testing::internal::CaptureStderr();
  PrivateBuild build = BuildInPrivateFolder("book.txt", "book.gba", 0);
  testing::internal::GetCapturedStderr();
  // Stops the test on failure, because file_size below throws if book.gba does not exist.
  ASSERT_EQ(build.result, BuildOk);
  DialogMessage message = DialogMessageForBuild(build, "book.txt", "book.gba");
  EXPECT_EQ(message.caption, "Success");
  // The size comes from the file on disk, so the report's byte count has to agree with it. The
  // noun does not follow the number: one chapter is still "1 chapters".
  EXPECT_EQ(message.text, "Successfully created GBA e-Book ROM.\n\nbook.gba: " +
                              std::to_string(std::filesystem::file_size("book.gba")) +
                              " bytes, 2 lines, 1 chapters, 0 characters without a glyph");

  // The warnings come first, right below the fixed text.
  build.report.bytes = 256 * 1024 + 1;
  // Only the report is edited, no book.MB is built; the size in the text therefore comes from
  // report.bytes, 256 * 1024 + 1 = 262145.
  build.report.bytesAfterCtrlZ = 3;
  build.report.bytesNotValidUtf8 = 2;
  message = DialogMessageForBuild(build, "book.txt", "book.MB");
  EXPECT_EQ(message.text,
            "Successfully created GBA e-Book ROM.\n\n"
            "Warning: 'book.txt': the 3 bytes after a Ctrl-Z (0x1A) byte are left out, as text-mode reading ends "
            "there\n"
            "Warning: 'book.txt': 2 bytes were not valid UTF-8\n"
            "Warning: book.MB is larger than 256 KiB: too big for a multiboot transfer\n"
            "book.MB: 262145 bytes, 2 lines, 1 chapters, 0 characters without a glyph");

  // Characters without a glyph: their scripts and shares of the text.
  build.report.bytesAfterCtrlZ = build.report.bytesNotValidUtf8 = build.report.bytes = 0;
  // 312 of 78000 characters is 0.004 of the text, shown as 0.4%.
  build.report.charactersWithoutGlyph = 312;
  build.report.characters = 78000;
  // The count by script is stored apart from the total above, so a test must set both; here Greek
  // accounts for all 312.
  build.report.missingByScript[static_cast<int>(Script::Greek)] = 312;
  EXPECT_EQ(BuildSummaryText("book.gba", build.report),
            "book.gba: 0 bytes, 2 lines, 1 chapters, 312 characters without a glyph (Greek 0.4%)");
}

// An empty box is named as such.
TEST(BuildMessages, AnEmptyBoxIsNamed) {
  // Both names are empty, and the missing text file is the one reported. The advice takes the
  // place of the "cannot open" wording, which would quote an empty name.
  DialogMessage noText = DialogMessageForBuild(Failed(SourceOpenFailed, "open", "", ENOENT), "", "");
  EXPECT_EQ(noText.caption, "Error!");
  EXPECT_EQ(noText.text,
            "Unable to open files.\n\nNo text file is named: type its path in the Text file box, "
            "choose it with Browse... or drop it on the window.");
  // With a source named, the empty output is reported, although the result is a general write
  // failure.
  DialogMessage noRom = DialogMessageForBuild(Failed(WriteOrReadFailed, "write", "", ENOENT), "book.txt", "");
  EXPECT_EQ(noRom.text,
            "Unable to open files.\n\nNo ROM file is named: type its path in the ROM file box, or "
            "choose it with Browse...");
}

// Past 256 KiB only a book named for a multiboot transfer (.mb) warns that
// it is too big for one; a cartridge or an emulator reads any size.
TEST(BuildWarningTextsTest, MultibootOnlyForMbOutputs) {
  // Case does not matter and only the last extension counts, so book.mb.gba does not warn. A bare
  // "mb" has no dot and so no extension.
  const std::pair<const char*, bool> outputs[] = {{"book.mb", true},   {"dir/Book.Mb", true},
                                                  {"book.gba", false}, {"book.mb.gba", false},
                                                  {"book.gb", false},  {"mb", false}};
  // The other fields keep their defaults, which bring no warning, so the list's size depends on
  // the output name alone.
  BuildReport report;
  report.bytes = 256 * 1024 + 1;
  for (const auto& [output, warns] : outputs) {
    EXPECT_EQ(BuildWarningTexts("book.txt", output, report).size(), warns ? 1u : 0u) << output;
  }
  // Exactly 262144 bytes still brings no warning; it starts one byte later.
  report.bytes = 256 * 1024;
  EXPECT_TRUE(BuildWarningTexts("book.txt", "book.mb", report).empty());
}

// A source with no text at all, or one that plainly is no text, is said so
// in words; an ordinary book gets neither.
TEST(BuildWarningTextsTest, EmptyAndBinarySourcesAreNamed) {
  BuildReport report;
  // The whole list is compared below, so an extra warning beside the expected one would fail as
  // well.
  report.sourceKind = SourceKind::kEmpty;
  EXPECT_EQ(BuildWarningTexts("empty.txt", "empty.GBA", report),
            std::vector<std::string>{"'empty.txt' is empty: the book is one blank page"});
  report.sourceKind = SourceKind::kBinary;
  EXPECT_EQ(BuildWarningTexts("photo.jpg", "photo.GBA", report),
            std::vector<std::string>{"'photo.jpg' looks like a picture, an archive or a word "
                                     "processor's document, not text: its pages will show its "
                                     "bytes as stray characters"});
  report.sourceKind = SourceKind::kText;
  EXPECT_TRUE(BuildWarningTexts("book.txt", "book.GBA", report).empty());
}

}  // namespace
