#include "builder/book/build_rom.h"
#include "builder/charset/book_font.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "builder/book/book_index.h"
#include "builder/book/reading_aids.h"
#include "builder/book/wide_book.h"
#include "builder/book/wide_font_block.h"
#include "builder/tests/zip_writer.h"
#include "reader/image/reader_image.h"
#include "reader/reader_layout.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::string_literals;

const std::string kImage(reinterpret_cast<const char*>(ReaderImage), kReaderImageSize);

const char* const kTemporaryFiles[] = {"decode.tmp", "epub.tmp",   "tagstrip.tmp",
                                       "html5.tmp",  "unwrap.tmp", "chapters.tmp"};

// What a build puts behind the text's NUL: the index of `text`.
std::string IndexOf(const std::string& text) {
  std::vector<std::uint32_t> chapters;
  for (std::size_t at = 0; at < text.size(); at = text.find('\r', at) + 1) {
    if (text[at] == '~') chapters.push_back(static_cast<std::uint32_t>(at));
    if (text.find('\r', at) == std::string::npos) break;
  }
  const std::vector<unsigned char> index = MakeBookIndex(static_cast<std::uint32_t>(text.size()), chapters);
  return std::string(index.begin(), index.end());
}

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

  // Builds into `output` with the labels kept off the test's output.
  int BuildInto(const char* source, const char* output, BuildFlags flags, BuildReport* report = nullptr) {
    testing::internal::CaptureStderr();
    int result = BuildRom(source, output, flags, &failure_, report);
    labels_ = testing::internal::GetCapturedStderr();
    return result;
  }

  // The names in the working directory.
  static std::set<std::string> Files() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      names.insert(entry.path().filename().string());
    }
    return names;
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
      {"CtrlZEndsTheSource",
       "ab\x1a"
       "cd\n",
       0, "ab\r"},
      {"NulInTheSourceIsLeftOut", "a\0b"s, 0, "ab\r"},
      {"Html", "<b>x</b>&amp;y\r\n", InputIsHtml, "*x*&y\r"},
      {"Unwrap", "one\r\ntwo\r\n\r\nthree\r\n", UnwrapFirst, "one two\r\rthree\r"},
      {"HtmlThenUnwrap", "<p>a\r\nb</p>c", InputIsHtml | UnwrapFirst, " a b c\r"},
      {"Utf8Detected", "\xEF\xBB\xBF\xE2\x80\x9Cq\xE2\x80\x9D\r\n", EncodingAuto, "\x93q\x94\r\r"},
      {"Windows1252Detected", "caf\xE9\r\n", EncodingAuto, "caf\xE9\r\r"},
      {"Utf16ThenHtml", "\xFF\xFE<\0b\0>\0\xE9\0&\0a\0m\0p\0;\0"s, EncodingAuto | InputIsHtml, "*\xE9&\r"},
      {"Utf8ThenUnwrap", "na\xC3\xAFve\r\nline", EncodingUtf8 | UnwrapFirst, "na\xEFve line\r"},
      {"Chapters", "~One\none\n~Two\n", 0, "~One\rone\r~Two\r\r"},
      {"Html5", "<head><style>p{}</style></head><h1>One</h1><p>a<br>b &mdash;</p>", InputIsHtml5,
       "~One\r\ra\rb \x97\r\r"},
      // The converter finds the charset itself: UTF-8 is not decoded twice.
      {"Html5WithDetection", "\xE2\x80\x9Cq\xE2\x80\x9D", InputIsHtml5 | EncodingAuto, "\x93q\x94\r\r"},
      {"Html5OverHtml", "<p>a</p><p>b</p>", InputIsHtml | InputIsHtml5, "a\r\rb\r\r"},
      {"Epub", MakeZip(EpubFiles("T", "A", {"<h1>I</h1><p>\xE2\x80\x9Cx\xE2\x80\x9D</p>"})),
       InputIsEpub | InputIsHtml | EncodingAuto, "T\r\rA\r\r~I\r\r\x93x\x94\r\r"},
      {"MarkedChapters", "text\r\n\r\nCHAPTER I\r\n\r\none\r\ntwo\r\n", UnwrapFirst | MarkChapters,
       "text\r\r~CHAPTER I\r\rone two\r"},
  };
  for (const SuccessCase& c : cases) {
    ASSERT_EQ(Build(c.source, c.flags), BuildOk) << c.name;
    std::string rom = ReadFile("book.gba");
    EXPECT_EQ(rom, kImage + c.text + '\0' + IndexOf(c.text)) << c.name;
    for (const char* name : kTemporaryFiles) EXPECT_FALSE(Exists(name)) << c.name << " " << name;
  }
}

// A source that is not an EPUB fails with the reason, leaves the output as
// it was and keeps nothing of the stage.
TEST_F(BuildRomTest, BrokenEpubFailsWithItsReason) {
  WriteFile("book.gba", "keep");
  EXPECT_EQ(Build("just text", InputIsEpub), EpubInvalid);
  EXPECT_NE(failure_.reason.find("not a ZIP file"), std::string::npos) << failure_.reason;
  EXPECT_STREQ(failure_.path, "book.txt");
  EXPECT_EQ(ReadFile("book.gba"), "keep");
  EXPECT_FALSE(Exists("epub.tmp"));
}

// A book that is not UTF-8 builds with automatic detection byte for byte as
// it does with its bytes as they are, whatever the other stages.
TEST_F(BuildRomTest, EightBitBooksBuildAsTheyAreWithDetection) {
  std::string source = "ascii\r\n";
  for (int c = 0; c < 256; ++c) {
    if (c != 0x1A) source += static_cast<char>(c);
  }
  source += "\r\n<p>caf\xE9 \x93quoted\x94\r\n\x1A after";
  for (BuildFlags flags : {0, UnwrapFirst, InputIsHtml, InputIsHtml | UnwrapFirst}) {
    ASSERT_EQ(Build(source, flags), BuildOk);
    std::string asTheyAre = ReadFile("book.gba");
    ASSERT_EQ(Build(source, flags | EncodingAuto), BuildOk);
    EXPECT_EQ(ReadFile("book.gba"), asTheyAre) << flags;
    ASSERT_EQ(Build(source, flags | EncodingWindows1252), BuildOk);
    EXPECT_EQ(ReadFile("book.gba"), asTheyAre) << flags;
  }
}

TEST_F(BuildRomTest, ReportCountsCharactersWithoutGlyph) {
  BuildReport report;
  WriteFile("book.txt", "\xCE\xB1\xCE\xB2 \xC5\x82 \xE2\x80\x9C \xF0\x9F\x98\x80\x80\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(BuildRom("book.txt", "book.gba", EncodingUtf8, &failure_, &report), BuildOk);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DECODE\nWRAP\n");
  EXPECT_EQ(report.charactersWithoutGlyph, 2);          // the emoji, the stray byte
  EXPECT_EQ(report.MissingScripts(), "symbols 20.0%");  // of the 10 characters
  // A set of its own: l with stroke, alpha and beta take the free codes
  // from 128 on, the curly quote keeps its own; its font in the image.
  ASSERT_FALSE(report.charset.isWindows1252());
  const auto image = MakeBookImage(MakeBookFont(report.charset));
  EXPECT_EQ(ReadFile("book.gba"), std::string(image.begin(), image.end()) + "\x81\x82 \x80 \x93 ??\r\r" + '\0' +
                                      IndexOf("\x81\x82 \x80 \x93 ??\r\r"));
  EXPECT_EQ(report.bytesNotValidUtf8, 1);

  // In UTF-16 the text ends at the character U+001A, not at a byte 0x1A
  // (U+1E1A, E with tilde below, which reads E).
  WriteFile("book.txt", "\xFF\xFE\x1A\x1E\x1A\0x\0"s);
  testing::internal::CaptureStderr();
  ASSERT_EQ(BuildRom("book.txt", "book.gba", EncodingAuto, &failure_, &report), BuildOk);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(report.charactersWithoutGlyph, 0);
  EXPECT_EQ(report.bytesAfterCtrlZ, 2);
  EXPECT_EQ(ReadFile("book.gba"), kImage + "E\r" + '\0' + IndexOf("E\r"));
}

// The image, the text, its NUL, then the index at the first 2048-byte
// boundary of the text behind the NUL.
TEST_F(BuildRomTest, FileIsImageTextNulAndIndex) {
  ASSERT_EQ(Build("", 0), BuildOk);
  EXPECT_EQ(std::filesystem::file_size("book.gba"), 8194u + BookIndexBytes(1));
  ASSERT_EQ(Build("abc\n", 0), BuildOk);
  EXPECT_EQ(std::filesystem::file_size("book.gba"), 8198u + BookIndexBytes(5));
  EXPECT_EQ(ReadFile("book.gba").compare(8192 + 2048, 8, "QuillIdx"), 0);
  BuildReport report;
  testing::internal::CaptureStderr();
  ASSERT_EQ(BuildRom("book.txt", "book.gba", 0, &failure_, &report), BuildOk);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(report.bytes, static_cast<long long>(std::filesystem::file_size("book.gba")));
}

// With the smooth font a book differs only in its image's palette, whose
// colours are all greys: the font block, widths, text and index stay, in
// Windows-1252 and in a set of the book's own.
TEST_F(BuildRomTest, TheSmoothFontChangesOnlyThePaletteToGreys) {
  const std::size_t palette = (static_cast<std::size_t>(kImage[0xC8] & 0xFF) | (kImage[0xC9] & 0xFF) << 8);
  const std::vector<std::pair<const char*, BuildFlags>> books = {
      {"Plain text, \x93quoted\x94.\n", 0},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80.\n", EncodingAuto},
  };
  for (const auto& [text, flags] : books) {
    ASSERT_EQ(Build(text, flags), BuildOk) << text;
    const std::string sharp = ReadFile("book.gba");
    ASSERT_EQ(Build(text, flags | SmoothFont), BuildOk) << text;
    const std::string smooth = ReadFile("book.gba");
    ASSERT_EQ(smooth.size(), sharp.size()) << text;
    for (std::size_t i = 0; i < smooth.size(); ++i) {
      if (i < palette || i >= palette + 2 * kPaletteColours) {
        ASSERT_EQ(smooth[i], sharp[i]) << text << " at " << i;
      }
    }
    for (std::size_t i = 0; i < kPaletteColours; ++i) {
      const int colour = (smooth[palette + 2 * i] & 0xFF) | (smooth[palette + 2 * i + 1] & 0xFF) << 8;
      EXPECT_TRUE((colour & 31) == ((colour >> 5) & 31) && (colour & 31) == ((colour >> 10) & 31))
          << text << ": colour " << i << " is not grey";
    }
    EXPECT_NE(smooth, sharp) << text;
  }
}

TEST_F(BuildRomTest, LabelsComeBeforeEachStageInOrder) {
  ASSERT_EQ(Build("x", InputIsHtml | UnwrapFirst), BuildOk);
  EXPECT_EQ(labels_, "TAGSTRIP\nUNWRAP\nWRAP\n");
  ASSERT_EQ(Build("x", 0), BuildOk);
  EXPECT_EQ(labels_, "WRAP\n");
  ASSERT_EQ(Build("x", EncodingAuto | InputIsHtml5 | UnwrapFirst | MarkChapters), BuildOk);
  EXPECT_EQ(labels_, "HTML5\nUNWRAP\nCHAPTERS\nWRAP\n");
  ASSERT_EQ(Build(MakeZip(EpubFiles("T", "A", {"x"})), EncodingAuto | InputIsEpub | InputIsHtml5), BuildOk);
  EXPECT_EQ(labels_, "EPUB\nWRAP\n");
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

  const std::pair<const char*, BuildFlags> stages[] = {
      {"epub.tmp", InputIsEpub}, {"html5.tmp", InputIsHtml5}, {"chapters.tmp", MarkChapters}};
  for (const auto& [name, flags] : stages) {
    std::filesystem::create_directory(name);
    EXPECT_EQ(Build("x", flags), flags == MarkChapters ? ChapterStageFailed : HtmlStageFailed);
    EXPECT_STREQ(failure_.action, "create");
    EXPECT_STREQ(failure_.path, name);
    EXPECT_EQ(ReadFile("book.gba"), "keep");
  }

  // The decoding has no file of its own: it runs on the way into the next
  // stage, so nothing in the way of the name it once had matters.
  std::filesystem::create_directory("decode.tmp");
  EXPECT_EQ(Build("caf\xC3\xA9", EncodingAuto), BuildOk);
  EXPECT_EQ(ReadFile("book.gba"), kImage + "caf\xE9\r" + '\0' + IndexOf("caf\xE9\r"));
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

namespace {

// The report tells what the text holds without reading the file again.
TEST_F(BuildRomTest, ReportCountsWhileWriting) {
  struct Case {
    std::string source;
    BuildFlags flags;
    long long lines;
    std::vector<std::uint32_t> chapterLines;
    long long bytesAfterCtrlZ;
  };
  const Case cases[] = {
      {"", 0, 1, {}, 0},
      {"~One\ntext\n~Two", 0, 3, {0, 10}, 0},
      {"<p>~One<br>~Two", InputIsHtml, 3, {1, 6}, 0},
      {"ab\x1a" + std::string(70000, 'z'), 0, 1, {}, 70000},
      {"<b>a</b>\x1a<b>", InputIsHtml, 1, {}, 3},
  };
  for (const Case& c : cases) {
    WriteFile("book.txt", c.source);
    BuildReport report;
    ASSERT_EQ(BuildInto("book.txt", "book.gba", c.flags, &report), BuildOk) << c.source;
    EXPECT_EQ(report.bytes, static_cast<long long>(std::filesystem::file_size("book.gba")));
    EXPECT_EQ(report.lines, c.lines) << c.source;
    EXPECT_EQ(report.chapters, static_cast<long long>(c.chapterLines.size())) << c.source;
    EXPECT_EQ(report.chapterLines, c.chapterLines) << c.source;
    EXPECT_EQ(report.bytesAfterCtrlZ, c.bytesAfterCtrlZ) << c.source.substr(0, 10);
  }
}

// Line ends alone: each LF becomes one CR, so the size is exact. A book
// that fills the cartridge to its last byte builds; one byte more fails,
// leaving the previous output and no temporary file.
TEST_F(BuildRomTest, TheCartridgeLimitIsExact) {
  // The longest text whose file (image, text, NUL and index) fits: one
  // byte less of LFs, which the final CR makes up.
  const std::uint32_t longest = LongestIndexedText(kCartridgeLimit);
  const long long fits = longest - 1;
  WriteFile("fits.txt", std::string(static_cast<std::size_t>(fits), '\n'));
  ASSERT_EQ(BuildInto("fits.txt", "book.gba", 0), BuildOk);
  const long long size = static_cast<long long>(std::filesystem::file_size("book.gba"));
  EXPECT_EQ(size, static_cast<long long>(kReaderImageSize) + longest + 1 +
                      static_cast<long long>(BookIndexBytes(longest)));
  EXPECT_LE(size, kCartridgeLimit);

  WriteFile("book.gba", "keep");
  WriteFile("over.txt", std::string(static_cast<std::size_t>(fits + 1), '\n'));
  EXPECT_EQ(BuildInto("over.txt", "book.gba", 0), BookTooLarge);
  EXPECT_STREQ(failure_.action, "write");
  EXPECT_STREQ(failure_.path, "book.gba");
  EXPECT_EQ(ReadFile("book.gba"), "keep");
  EXPECT_EQ(Files(), (std::set<std::string>{"book.gba", "fits.txt", "over.txt"}));
}

// A stage's file is bounded too, and so is what a build reads of a source
// that never ends.
TEST_F(BuildRomTest, StagesAndEndlessSourcesStopAtTheLimit) {
  WriteFile("book.gba", "keep");
  WriteFile("big.html", std::string(static_cast<std::size_t>(kCartridgeLimit) + 1, 'a'));
  EXPECT_EQ(BuildInto("big.html", "book.gba", InputIsHtml), BookTooLarge);
  EXPECT_STREQ(failure_.path, "tagstrip.tmp");
  EXPECT_EQ(labels_, "TAGSTRIP\n");
  EXPECT_FALSE(Exists("tagstrip.tmp"));

  for (BuildFlags flags : {0, InputIsHtml, UnwrapFirst}) {
    EXPECT_EQ(BuildInto("/dev/zero", "book.gba", flags), BookTooLarge) << flags;
    EXPECT_STREQ(failure_.action, flags == 0 ? "read" : "write") << flags;  // wrap drops NULs
  }
  EXPECT_EQ(ReadFile("book.gba"), "keep");
  EXPECT_EQ(Files(), (std::set<std::string>{"big.html", "book.gba"}));
}

// The output is replaced only by a whole book: a failure after it was
// created leaves the previous one, and a success keeps its permissions.
TEST_F(BuildRomTest, OutputIsReplacedOnlyByACompleteBook) {
  WriteFile("book.gba", "keep");
  chmod("book.gba", 0640);
  std::filesystem::create_directory("folder");
  EXPECT_EQ(BuildInto("folder", "book.gba", 0), WriteOrReadFailed);
  EXPECT_EQ(ReadFile("book.gba"), "keep");
  EXPECT_EQ(Files(), (std::set<std::string>{"book.gba", "folder"}));

  WriteFile("book.txt", "abc\n");
  ASSERT_EQ(BuildInto("book.txt", "book.gba", 0), BuildOk);
  EXPECT_EQ(ReadFile("book.gba"), kImage + "abc\r\r" + '\0' + IndexOf("abc\r\r"));
  struct stat status {};
  stat("book.gba", &status);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// An output whose name is as long as names go (255 bytes) builds, new and
// over an old book, and leaves no temporary file.
TEST_F(BuildRomTest, OutputOfTheLongestName) {
  WriteFile("book.txt", "abc\n");
  std::string cyrillic = "x";
  for (int i = 0; i < 127; ++i) cyrillic += "\xD0\x94";
  for (const std::string& name : {std::string(251, 'n') + ".gba", cyrillic}) {
    ASSERT_EQ(name.size(), 255u);
    ASSERT_EQ(BuildInto("book.txt", name.c_str(), 0), BuildOk) << name;
    ASSERT_EQ(BuildInto("book.txt", name.c_str(), 0), BuildOk) << name;
    EXPECT_EQ(ReadFile(name), kImage + "abc\r\r" + '\0' + IndexOf("abc\r\r"));
    EXPECT_EQ(Files(), (std::set<std::string>{"book.txt", name}));
    std::filesystem::remove(name);
  }
}

// A link as the output: the book goes where it points, and it stays a link.
TEST_F(BuildRomTest, OutputThroughALink) {
  WriteFile("book.txt", "abc\n");
  WriteFile("real.gba", "old");
  std::filesystem::create_symlink("real.gba", "link.gba");
  ASSERT_EQ(BuildInto("book.txt", "link.gba", 0), BuildOk);
  EXPECT_TRUE(std::filesystem::is_symlink("link.gba"));
  EXPECT_EQ(ReadFile("real.gba"), kImage + "abc\r\r" + '\0' + IndexOf("abc\r\r"));
  EXPECT_EQ(Files(), (std::set<std::string>{"book.txt", "link.gba", "real.gba"}));

  // A link to a file not made yet gets one only from a build that
  // succeeds, and whole.
  std::filesystem::create_directory("folder");
  std::filesystem::create_symlink("new.gba", "new-link.gba");
  EXPECT_EQ(BuildInto("folder", "new-link.gba", 0), WriteOrReadFailed);
  EXPECT_FALSE(Exists("new.gba"));
  ASSERT_EQ(BuildInto("book.txt", "new-link.gba", 0), BuildOk);
  EXPECT_TRUE(std::filesystem::is_symlink("new-link.gba"));
  EXPECT_EQ(ReadFile("new.gba"), kImage + "abc\r\r" + '\0' + IndexOf("abc\r\r"));
  EXPECT_EQ(Files(),
            (std::set<std::string>{"book.txt", "folder", "link.gba", "new-link.gba", "new.gba", "real.gba"}));

  ASSERT_EQ(BuildInto("book.txt", "/dev/null", 0), BuildOk);  // a device, written in place
}

// The source is never the output, however either is named; the source is
// left untouched, with any flags.
TEST_F(BuildRomTest, OutputThatIsTheSourceIsRefused) {
  WriteFile("book.txt", "text\n");
  std::filesystem::create_directory("sub");
  std::filesystem::create_symlink("book.txt", "link.txt");
  std::filesystem::create_hard_link("book.txt", "hard.txt");
  const std::pair<const char*, BuildFlags> outputs[] = {{"book.txt", 0},
                                                        {"./sub/../book.txt", InputIsHtml},
                                                        {"link.txt", UnwrapFirst},
                                                        {"hard.txt", InputIsHtml | UnwrapFirst}};
  for (const auto& [output, flags] : outputs) {
    EXPECT_EQ(BuildInto("book.txt", output, flags), OutputIsSource) << output;
    EXPECT_STREQ(failure_.path, output);
    EXPECT_EQ(labels_, "") << "a stage ran";
  }
  EXPECT_EQ(BuildInto("link.txt", "hard.txt", 0), OutputIsSource);
  EXPECT_EQ(ReadFile("book.txt"), "text\n");
}

}  // namespace

// Into a file, a book whose encoding is guessed gets its set when the text
// meets its first character beyond ASCII (here a block and more into it),
// with the image written anew; into a stream the caller gives (here a
// pipe, which cannot be written again), the set is chosen ahead of the
// text. The books are the same.
TEST_F(BuildRomTest, SetChosenOnTheWayIsTheSetChosenAhead) {
  std::string ascii;
  while (ascii.size() < 300 * 1024) ascii += "An ASCII line, one of many before the letters come.\r\n";
  const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xCE\xB1\xCE\xB2 \xE2\x80\x9C\n";
  std::string utf16 = "\xFF\xFE"s;
  for (unsigned char c : ascii + "x") utf16 += std::string{static_cast<char>(c), '\0'};
  utf16 += "\x1F\x04\x40\x04\n\0"s;  // Cyrillic Pe, er
  // A wide book: the set chosen on the way into the wrap is wide, and the
  // wrap starts again with it.
  std::string japanese = ascii.substr(0, 20000);
  while (japanese.size() < 200000) japanese += "\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB\xE3\x80\x82";
  japanese += "\n";
  const struct {
    std::string source;
    BuildFlags flags;
    bool wide = false;
  } cases[] = {
      {ascii + cyrillic, EncodingAuto},
      {ascii + cyrillic, EncodingAuto | UnwrapFirst},  // chosen on the way into a stage
      {"\xEF\xBB\xBF" + ascii + cyrillic, EncodingAuto},
      {utf16, EncodingAuto},
      {japanese, EncodingAuto, true},
      {japanese, EncodingAuto | UnwrapFirst, true},
  };
  for (const auto& c : cases) {
    WriteFile("book.txt", c.source);
    BuildReport report;
    ASSERT_EQ(BuildInto("book.txt", "book.gba", c.flags, &report), BuildOk) << c.flags;
    EXPECT_FALSE(report.charset.isWindows1252()) << c.flags;
    EXPECT_EQ(report.charset.wide() != nullptr, c.wide && HasWideFontArt()) << c.flags;
    std::FILE* pipe = popen("cat > piped.gba", "w");
    ASSERT_NE(pipe, nullptr);
    testing::internal::CaptureStderr();
    const BuildResult piped = BuildRomInto("book.txt", pipe, c.flags, &failure_, nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_EQ(piped, BuildOk) << c.flags;
    EXPECT_EQ(ReadFile("book.gba"), ReadFile("piped.gba")) << c.flags;
  }
}

namespace {

std::uint32_t WordIn(const std::string& bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(bytes.at(at + i))}; };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

}  // namespace

// A wide book: its characters in two bytes of their glyph numbers (in code
// point order), an index with the wide bit, the reader extension without
// the aids' data, and the font: each glyph's width and columns from the
// fonts' art, Baekmuk's notice only with Korean glyphs, the checksum.
TEST_F(BuildRomTest, AWideBookCarriesItsOwnGlyphsBehindTheExtension) {
  if (!HasWideFontArt()) GTEST_SKIP() << "built without " << kWideFontPackages;
  const struct {
    const char* text;
    std::u32string glyphs;  // its characters beyond ASCII, in code point order
    bool notice;
  } cases[] = {
      {"\xE7\x8C\xAB\xE3\x81\xAF\xE7\x8C\xAB\xE3\x80\x82ok\n", U"\u3002\u306F\u732B", false},  // 猫は猫。ok
      {"\xED\x95\x9C\xEA\xB8\x80\xEC\x9D\x80 \xED\x95\x9C\xEA\xB8\x80.\n", U"\uAE00\uC740\uD55C",
       true},  // 한글은 한글.
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile("book.txt", c.text);
    BuildReport report;
    ASSERT_EQ(BuildInto("book.txt", "book.gba", EncodingAuto, &report), BuildOk);
    EXPECT_EQ(report.wideGlyphs, static_cast<long long>(c.glyphs.size()));
    EXPECT_EQ(report.aids, 0u);
    const std::string rom = ReadFile("book.gba");
    const std::size_t nul = rom.find('\0', kReaderImageSize);
    const std::string text = rom.substr(kReaderImageSize, nul - kReaderImageSize);
    EXPECT_EQ(text.substr(0, 2), "\x80\x82"s) << "the first character's glyph, 2 (猫 or 한)";
    const std::size_t length = nul - kReaderImageSize;
    const std::size_t index = kReaderImageSize + (length / BOOK_INDEX_ALIGN + 1) * BOOK_INDEX_ALIGN;
    ASSERT_EQ(WordIn(rom, index + 8), std::uint32_t{BOOK_INDEX_VERSION_AIDS});
    const std::size_t features = index + 4 * (BOOK_INDEX_HEADER_WORDS + 2 * WordIn(rom, index + 16));
    EXPECT_EQ(WordIn(rom, features), std::uint32_t{BOOK_AID_WIDE_TEXT});
    const std::size_t extension = features + 8;
    EXPECT_EQ(WordIn(rom, extension + 12), kReaderAidsCodeSize);
    EXPECT_EQ(WordIn(rom, extension + 16), 0u) << "no aids, no data";
    const std::size_t font = extension + 4 * READER_EXTENSION_HEADER_WORDS + kReaderAidsCodeSize + 4;
    ASSERT_EQ(WordIn(rom, font), std::uint32_t{WIDE_FONT_SIGNATURE_0});
    const std::size_t glyphs = WordIn(rom, font + 12), notice = WordIn(rom, font + 16);
    ASSERT_EQ(glyphs, c.glyphs.size());
    EXPECT_EQ(notice, c.notice ? std::string(kBaekmukNotice).size() : 0u);
    const std::size_t art = font + 4 * WIDE_FONT_HEADER_WORDS + (glyphs + 3) / 4 * 4;
    for (std::size_t g = 0; g < glyphs; ++g) {
      const WideGlyph* glyph = WideGlyphOf(c.notice ? Script::Korean : Script::Japanese, c.glyphs[g]);
      ASSERT_NE(glyph, nullptr);
      EXPECT_EQ(static_cast<unsigned char>(rom[font + 4 * WIDE_FONT_HEADER_WORDS + g]), glyph->width);
      for (int x = 0; x < WIDE_GLYPH_COLUMNS; ++x) {
        const std::size_t at = art + g * WIDE_GLYPH_BYTES + 2 * x;
        const unsigned column = static_cast<unsigned char>(rom[at]) | static_cast<unsigned char>(rom[at + 1]) << 8;
        for (int row = 0; row < 12; ++row) {
          const bool ink = x < glyph->width && (glyph->rows[row] >> x & 1) != 0;
          EXPECT_EQ((column >> row & 1) != 0, ink) << "glyph " << g << " column " << x << " row " << row;
        }
      }
    }
    const std::size_t words =
        WIDE_FONT_HEADER_WORDS + (glyphs + 3) / 4 + glyphs * WIDE_GLYPH_BYTES / 4 + (notice + 3) / 4;
    ASSERT_EQ(rom.size(), font + 4 * words + 4) << "the font ends the book";
    EXPECT_EQ(WordIn(rom, font + 4 * words),
              IndexChecksum(reinterpret_cast<const unsigned char*>(rom.data() + font), words));
    if (c.notice) {
      EXPECT_EQ(rom.substr(art + glyphs * WIDE_GLYPH_BYTES, notice), kBaekmukNotice);
    }
  }
}
