// End to end: a UTF-8 book, built by the quillark command with the encoding
// guessed, reaches the console in its own character set, and the emulator
// shows its first page with those glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/tests/zip_writer.h"
#include "preview/page_renderer.h"
#include "reader/reader_layout.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"
#include "tests/support/book_bytes.h"
#include "tests/support/files.h"
#include "tests/support/run_shell.h"
#include "tests/support/scratch_directory.h"

namespace {

using UnicodeBookTest = ScratchDirectoryTest;

// Each line short enough to stay one line on the screen: a UTF-8 source
// line and the Windows-1252 bytes the console should get for it.
struct BookLine {
  const char* utf8;
  const char* console;
};

constexpr BookLine kLines[] = {
    // Curly quotes, in the Windows-1252 repertoire.
    {"\xE2\x80\x9CWhat a pity,\xE2\x80\x9D said Madame.", "\x93What a pity,\x94 said Madame."},
    // Accents, an apostrophe, an em dash, an ellipsis and the euro sign.
    {"Na\xC3\xAFve fa\xC3\xA7"
     "ade \xE2\x80\x94 Zo\xC3\xAB\xE2\x80\x99s cr\xC3\xA8me\xE2\x80\xA6 \xE2\x82\xAC"
     "5",
     "Na\xEFve fa\xE7"
     "ade \x97 Zo\xEB\x92s cr\xE8me\x85 \x80"
     "5"},
    // Letters beyond Windows-1252 take the codes the book leaves free (the
    // euro sign keeps 0x80); a ligature is spelt out, a minus sign is a
    // hyphen.
    {"\xC5\x81\xC3\xB3"
     "d\xC5\xBA, Dvo\xC5\x99\xC3\xA1k, \xEF\xAC\x81ne \xE2\x88\x92"
     "1",
     "\x81\xF3"
     "d\x83, Dvo\x82\xE1k, fine -1"},
    // A character with no glyph and no stand-in.
    {"Tokyo \xE6\x9D\xB1\xE4\xBA\xAC.", "Tokyo ??."},
};

// The first page of a built book as the preview draws it from the book's
// own image.
std::vector<std::uint8_t> PreviewedFirstPage(const std::vector<std::uint8_t>& book) {
  Book read;
  std::string why;
  EXPECT_TRUE(ReadBook(book, read, why)) << why;
  return RenderPage(read, 0).pixels;
}

TEST_F(UnicodeBookTest, Utf8BookShowsItsCharactersOnTheConsole) {
  std::string source, expected;
  for (const BookLine& line : kLines) {
    source += std::string(line.utf8) + "\r\n";
    expected += std::string(line.console) + "\r";
  }
  WriteFile("book.txt", source);
  const ShellResult built = RunShell(Quillark() + " build book.txt -o book.gba");
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.out.find(", 2 characters without a glyph"), std::string::npos) << built.out;

  const std::string bytes = ReadFile("book.gba");
  const std::string text = TextOfBook(bytes);  // its NUL last
  ASSERT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_EQ(text.find_first_not_of('\r', expected.size()), text.size() - 1) << "more than the book's lines";

  const std::vector<std::uint8_t> book(bytes.begin(), bytes.end());
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    Console console(book, mode);
    ASSERT_TRUE(console.WaitForFirstPage()) << BootModeName(mode);
    EXPECT_TRUE(console.ShownPage() == PreviewedFirstPage(book)) << BootModeName(mode);
  }
}

// A language (or a script) by name, and sentences in it written for these
// tests.
struct Language {
  const char* name;
  const char* text;
};

// Each language as plain text, as a web page and as an EPUB: each builds in
// a set of its own with every letter drawn, and the console shows exactly
// what the preview draws.
constexpr Language kLanguages[] = {
    {"Russian",
     "\xD0\xA3\xD1\x82\xD1\x80\xD0\xBE\xD0\xBC \xD0\xBC\xD1\x8B \xD0\xBF\xD0\xBE\xD1\x88\xD0\xBB\xD0\xB8 \xD0\xBA "
     "\xD1\x80\xD0\xB5\xD0\xBA\xD0\xB5. "
     "\xC2\xAB\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA \xD0\xB6\xD0\xB8\xD0\xB2\xD1\x91\xD1\x82 \xD0\xBF\xD0\xBE\xD0\xB4 "
     "\xD0\xBF\xD0\xBD\xD1\x91\xD0\xBC\xC2\xBB, "
     "\xE2\x80\x94 \xD1\x81\xD0\xBA\xD0\xB0\xD0\xB7\xD0\xB0\xD0\xBB\xD0\xB0 "
     "\xD0\xB1\xD0\xB0\xD0\xB1\xD1\x83\xD1\x88\xD0\xBA\xD0\xB0. \xD0\xA9\xD1\x83\xD0\xBA\xD0\xB0, "
     "\xD1\x8D\xD1\x85\xD0\xBE, \xD1\x8A\xD1\x8E\xD1\x8F."},
    {"Greek",
     "\xCE\xA4\xCE\xBF \xCF\x80\xCF\x81\xCF\x89\xCE\xAF "
     "\xCF\x80\xCE\xB5\xCF\x81\xCF\x80\xCE\xB1\xCF\x84\xCE\xAE\xCF\x83\xCE\xB1\xCE\xBC\xCE\xB5 \xCF\x89\xCF\x82 "
     "\xCF\x84\xCE\xB7 \xCE\xB8\xCE\xAC\xCE\xBB\xCE\xB1\xCF\x83\xCF\x83\xCE\xB1. "
     "\xCE\x9F \xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82 "
     "\xCE\xBA\xCF\x81\xCE\xB1\xCF\x84\xCE\xBF\xCF\x8D\xCF\x83\xCE\xB5 \xCF\x83\xCF\x8D\xCE\xBA\xCE\xB1, "
     "\xCF\x88\xCF\x89\xCE\xBC\xCE\xAF \xCE\xBA\xCE\xB1\xCE\xB9 \xCE\xBE\xCF\x8D\xCE\xBB\xCE\xB1. "
     "\xCE\x8C\xCE\xBB\xCE\xBF\xCE\xB9 \xCE\x86\xCE\xB3\xCE\xB9\xCE\xBF\xCE\xB9."},
    {"Polish",
     "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84. \xC5\x81\xC3\xB3"
     "d\xC5\xBA le\xC5\xBCy nad rzek\xC4\x85; \xC5\x9Awit by\xC5\x82 \xC5\xBC\xC3\xB3\xC5\x82ty."},
    {"Czech",
     "P\xC5\x99\xC3\xAD\xC5\xA1"
     "ern\xC4\x9B \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88 \xC3\xBAp\xC4\x9Bl \xC4\x8F\xC3\xA1"
     "belsk\xC3\xA9 \xC3\xB3"
     "dy. \xC4\x8C"
     "esk\xC3\xA9 \xC5\x98\xC3\xADjen \xC5\xA0umava."},
    {"Romanian",
     "\xC8\x98tiu c\xC4\x83 \xC3\xAEn p\xC4\x83"
     "dure \xC8\x9Bip\xC4\x83 o bufni\xC8\x9B\xC4\x83; \xC3\x8Entr-o zi am v\xC4\x83zut-o \xC8\x99i \xC3\xAEn "
     "\xC8\x9A"
     "ara Ha\xC8\x9B"
     "egului."},
    {"Turkish",
     "Ya\xC4\x9Fmurlu bir g\xC3\xBCnde \xC4\xB0stanbul'da \xC3\xA7"
     "ay i\xC3\xA7tik. \xC5\x9E"
     "air \xC3\x96zg\xC3\xBCr \xC4\x9F"
     "a\xC4\x9Flar\xC4\xB1 ve \xC4\xB1\xC5\x9F\xC4\xB1\xC4\x9F\xC4\xB1 anlatt\xC4\xB1."},
    {"Vietnamese",
     "Bu\xE1\xBB\x95i s\xC3\xA1ng, ch\xC3\xBAng t\xC3\xB4i \xC4\x91i d\xE1\xBA\xA1o b\xC3\xAAn b\xE1\xBB\x9D "
     "s\xC3\xB4ng. "
     "B\xC3\xA0 n\xC3\xB3i: \xC4\x90\xE1\xBB\xABng v\xE1\xBB\x81 mu\xE1\xBB\x99n nh\xC3\xA9, tr\xE1\xBB\x9Di "
     "s\xE1\xBA\xAFp m\xC6\xB0"
     "a r\xE1\xBB\x93i. "
     "Tr\xE1\xBA\xBB em c\xC6\xB0\xE1\xBB\x9Di vui v\xE1\xBA\xBB d\xC6\xB0\xE1\xBB\x9Bi g\xE1\xBB\x91"
     "c c\xC3\xA2y ph\xC6\xB0\xE1\xBB\xA3ng."},
};

TEST_F(UnicodeBookTest, EveryEuropeanScriptShowsOnTheConsoleAsThePreviewDrawsIt) {
  for (const Language& language : kLanguages) {
    WriteFile("book.txt", std::string(language.text) + "\n");
    WriteFile("page.xhtml", std::string("<?xml version='1.0' encoding='utf-8'?><html><body><h1>") + language.name +
                                "</h1><p>" + language.text + "</p></body></html>");
    WriteFile("book.epub",
              MakeZip(EpubFiles(language.name, "Quillark", {std::string("<p>") + language.text + "</p>"})));
    for (const char* source : {"book.txt", "page.xhtml", "book.epub"}) {
      const ShellResult built = RunShell(Quillark() + " build " + source + " -o book.gba");
      ASSERT_EQ(built.status, 0) << language.name << " " << source << built.err;
      EXPECT_NE(built.out.find(", 0 characters without a glyph"), std::string::npos)
          << language.name << " " << source << ": " << built.out;
      const std::string bytes = ReadFile("book.gba");
      const std::string text = TextOfBook(bytes);
      EXPECT_EQ(text.find('?'), std::string::npos) << language.name << " " << source;
      const std::vector<std::uint8_t> book(bytes.begin(), bytes.end());
      const std::vector<std::uint8_t> previewed = PreviewedFirstPage(book);
      for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
        Console console(book, mode);
        ASSERT_TRUE(console.WaitForFirstPage()) << BootModeName(mode);
        EXPECT_TRUE(console.ShownPage() == previewed)
            << language.name << " " << source << " " << BootModeName(mode);
      }
    }
  }
}

// Chinese, Japanese and Korean books are wide books: each character a glyph
// of the book's own 12-pixel font, which the console draws as the tests'
// model of the page and the preview do, with ASCII in the console's own
// font.
TEST_F(UnicodeBookTest, ChineseJapaneseAndKoreanBooksShowInTheirOwnWideFont) {
  const Language cases[] = {
      {"Japanese",
       "~\u7B2C\u4E00\u7AE0\n\u671D\u306E\u5149\u304C\u7A93\u304B\u3089\u5DEE\u3057\u8FBC\u3093\u3060\u3002"
       "\u300C\u4ECA\u65E5\u306F\u3044\u3044\u5929\u6C17\u3067\u3059\u306D\u300D\u3068\u732B\u304C"
       "\u8A00\u3063\u305F\u3002\u30AB\u30BF\u30AB\u30CA\u3082 ABC 123."},
      {"Chinese",
       "\u6625\u5929\u6765\u4E86\uFF0C\u5C71\u4E0A\u7684\u82B1\u90FD\u5F00\u4E86\u3002\u5C0F\u660E"
       "\u6BCF\u5929\u65E9\u4E0A\u53BB\u6CB3\u8FB9\u6563\u6B65\uFF0C\u770B\u89C1\u5F88\u591A\u9E1F"
       "\u5728\u6811\u4E0A\u5531\u6B4C\u3002"},
      {"Korean",
       "\uBD04\uC774 \uC624\uBA74 \uC0B0\uC5D0 \uAF43\uC774 \uD54D\uB2C8\uB2E4. \uC544\uC774\uB4E4\uC740 "
       "\uAC15\uAC00\uC5D0\uC11C \uB180\uACE0, \uC0C8\uB4E4\uC740 \uB098\uBB34 \uC704\uC5D0\uC11C "
       "\uB178\uB798\uD569\uB2C8\uB2E4."},
  };
  for (const Language& c : cases) {
    WriteFile("book.txt", std::string(c.text) + "\n");
    WriteFile("page.xhtml", std::string("<?xml version='1.0' encoding='utf-8'?><html><body><p>") + c.text +
                                "</p></body></html>");
    WriteFile("book.epub", MakeZip(EpubFiles(c.name, "Quillark", {std::string("<p>") + c.text + "</p>"})));
    for (const char* source : {"book.txt", "page.xhtml", "book.epub"}) {
      SCOPED_TRACE(std::string(c.name) + " " + source);
      const ShellResult built = RunShell(Quillark() + " build " + source + " -o book.gba");
      ASSERT_EQ(built.status, 0) << built.err;
      EXPECT_NE(built.out.find(", 0 characters without a glyph"), std::string::npos) << built.out;
      const std::string bytes = ReadFile("book.gba");
      const std::vector<std::uint8_t> book(bytes.begin(), bytes.end());
      WideFont font;
      ASSERT_TRUE(WideFontOfBook(book, font));
      const std::string text = bytes.substr(IMAGE_TEXT, bytes.find('\0', IMAGE_TEXT) - IMAGE_TEXT);
      EXPECT_EQ(text.find('?'), std::string::npos);
      const std::vector<std::uint8_t> expected = RenderExpectedPage(text, 0, &font).pixels;
      EXPECT_GT(std::count(expected.begin(), expected.end(), WIDE_INK), 500);
      EXPECT_TRUE(PreviewedFirstPage(book) == expected) << "the preview draws another page";
      for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
        Console console(book, mode);
        ASSERT_TRUE(console.WaitForFirstPage()) << BootModeName(mode);
        EXPECT_TRUE(console.ShownPage() == expected) << BootModeName(mode);
      }
    }
  }
}

// A wide book's font counts in its size: a text under 256 KiB whose book
// passes it with the font is too big for a multiboot transfer, as any book
// is, and the size the summary gives is the file's.
TEST_F(UnicodeBookTest, AWideBookOver256KiBWithItsFontIsCartridgeOnly) {
  std::string text;
  for (char32_t c = 0x4E00; text.size() < 330000; c = c == 0x4E00 + 3999 ? 0x4E00 : c + 1) {
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
    if (text.size() % 300 == 0) text += "\n\n";
  }
  WriteFile("book.txt", text);
  const ShellResult built = RunShell(Quillark() + " build book.txt -o book.mb");
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string bytes = ReadFile("book.mb");
  const std::size_t textBytes = bytes.find('\0', IMAGE_TEXT) - IMAGE_TEXT;
  EXPECT_LT(IMAGE_TEXT + textBytes, 256u * 1024) << "the text alone must fit work RAM";
  EXPECT_GT(bytes.size(), 256u * 1024);
  EXPECT_NE(built.out.find(std::to_string(bytes.size()) + " bytes"), std::string::npos) << built.out;
  EXPECT_NE(built.err.find("book.mb is larger than 256 KiB: too big for a multiboot transfer"), std::string::npos)
      << built.err;
}

// A book mostly in a script the font cannot show fails, naming it; with
// --allow-missing-glyphs it builds and the summary gives the share.
TEST_F(UnicodeBookTest, BookInAScriptWithoutGlyphsFailsNamingTheScript) {
  const Language cases[] = {
      {"Arabic",
       "\xD9\x83\xD8\xA7\xD9\x86 \xD8\xA7\xD9\x84\xD8\xB5\xD8\xA8\xD8\xA7\xD8\xAD "
       "\xD9\x87\xD8\xA7\xD8\xAF\xD8\xA6\xD8\xA7 \xD8\xAC\xD8\xAF\xD8\xA7."},
      {"Hebrew",
       "\xD7\x94\xD7\x91\xD7\x95\xD7\xA7\xD7\xA8 \xD7\x94\xD7\x99\xD7\x94 \xD7\xA9\xD7\xA7\xD7\x98 "
       "\xD7\x9E\xD7\x90\xD7\x95\xD7\x93."},
      {"Devanagari",
       "\xE0\xA4\xB8\xE0\xA5\x81\xE0\xA4\xAC\xE0\xA4\xB9 \xE0\xA4\xAC\xE0\xA4\xB9\xE0\xA5\x81\xE0\xA4\xA4 "
       "\xE0\xA4\xB6\xE0\xA4\xBE\xE0\xA4\x82\xE0\xA4\xA4 \xE0\xA4\xA5\xE0\xA5\x80\xE0\xA5\xA4"},
  };
  for (const Language& c : cases) {
    std::remove("book.gba");
    WriteFile("book.epub", MakeZip(EpubFiles("", "", {std::string("<p>") + c.text + "</p>"})));
    const ShellResult refused = RunShell(Quillark() + " build book.epub -o book.gba");
    EXPECT_EQ(refused.status, 12) << c.name;
    EXPECT_NE(refused.err.find(std::string("% ") + c.name + ", which the console's font cannot show"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(Exists("book.gba")) << c.name;
    const ShellResult allowed = RunShell(Quillark() + " build book.epub --allow-missing-glyphs -o book.gba");
    ASSERT_EQ(allowed.status, 0) << c.name << allowed.err;
    EXPECT_NE(allowed.out.find(std::string(" characters without a glyph (") + c.name + " "), std::string::npos)
        << allowed.out;
  }
}

}  // namespace
