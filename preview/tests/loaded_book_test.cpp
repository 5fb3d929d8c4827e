// Reading a book file through its reader image, and the files that are not
// books. The pages themselves are checked against the emulator in
// console_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "preview/loaded_book.h"
#include "preview/page_renderer.h"
#include "preview/page_steps.h"
#include "reader/image/reader_image.h"

namespace {

std::vector<std::uint8_t> MakeBook(const std::string& text) {
  const std::string book = std::string(reinterpret_cast<const char*>(ReaderImage), kReaderImageSize) + text + '\0';
  return std::vector<std::uint8_t>(book.begin(), book.end());
}

void PutWord(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

std::uint32_t WordAt(const std::vector<std::uint8_t>& file, std::size_t at) {
  return file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (std::uint32_t{file[at + 3]} << 24);
}

// The offset of the start of line `line` (0 = the first).
std::size_t LineStart(const std::string& text, int line) {
  std::size_t at = 0;
  for (int i = 0; i < line; ++i) at = text.find('\r', at) + 1;
  return at;
}

// File offset of what pointer table entry `entry` points at.
std::size_t EntryTarget(const std::vector<std::uint8_t>& file, int entry) {
  return WordAt(file, 0xC8 + 4 * entry) - 0x08000000;
}

TEST(ReadBook, TakesFontTablesAndTextFromTheImage) {
  const std::vector<std::uint8_t> file = MakeBook("One\rTwo\r");
  Book book;
  std::string why;
  ASSERT_TRUE(ReadBook(file, book, why)) << why;
  EXPECT_EQ(std::string(book.text.begin(), book.text.end()), "One\rTwo\r");
  EXPECT_EQ(book.font.palette[0], 0x7FFF);  // white background
  EXPECT_EQ(book.font.palette[80], 0);      // not loaded by start-up
  EXPECT_EQ(book.font.widths['W' - 32], file[EntryTarget(file, 2) + 'W' - 32]);
  // Every glyph's columns lie in the strip; the strip is the font's whole size.
  const std::size_t font = EntryTarget(file, 1);
  EXPECT_EQ(book.font.strip.size(), std::size_t(file[font + 1] | (file[font + 2] << 8) | (file[font + 3] << 16)));
}

// The reader stops at the first NUL; so does the book's text.
TEST(ReadBook, TextEndsAtTheFirstNul) {
  Book book;
  std::string why;
  ASSERT_TRUE(ReadBook(MakeBook(std::string("ab\0cd\r", 6)), book, why)) << why;
  EXPECT_EQ(std::string(book.text.begin(), book.text.end()), "ab");
}

TEST(ReadBook, FilesThatAreNoBook) {
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    const char* why;
  };
  const Case cases[] = {
      {"a text file", [](auto& f) { f.assign(300, 'x'); }, "no GBA cartridge header"},
      {"too short", [](auto& f) { f.resize(0xC0); }, "too short"},
      {"the palette entry outside the file", [](auto& f) { PutWord(f, 0xC8, 0x08000000 + f.size()); }, "palette"},
      {"the font entry in work RAM", [](auto& f) { PutWord(f, 0xCC, 0x020008DC); }, "font"},
      {"the text entry past the end", [](auto& f) { PutWord(f, 0xE0, 0x08000000 + f.size() + 1); }, "text"},
      {"a font that is no LZ77 stream", [](auto& f) { f[EntryTarget(f, 1)] = 0x11; }, "LZ77"},
      {"a truncated font",
       [](auto& f) {
         f.resize(EntryTarget(f, 1) + 64);
         PutWord(f, 0xE0, 0x08000000 + 0x100);
       },
       "LZ77"},
      {"a font larger than work RAM", [](auto& f) { f[EntryTarget(f, 1) + 3] = 0x01; }, "larger than"},
      {"a glyph of width 0", [](auto& f) { f[EntryTarget(f, 2) + 'A' - 32] = 0; }, "code 65"},
      {"a glyph past the strip", [](auto& f) { PutWord(f, EntryTarget(f, 3) + 2 * ('z' - 32), 0xFFFF); },
       "code 122"},
      {"no NUL", [](auto& f) { f.pop_back(); }, "no NUL"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> file = MakeBook("Text\r");
    c.spoil(file);
    Book book;
    std::string why;
    EXPECT_FALSE(ReadBook(file, book, why)) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
}

// The position start-up takes from a saved offset, and the page count
// from it; the screens themselves are compared with the emulator.
TEST(PageSteps, StartupPositionAndPagesBeyondTheEnd) {
  Book book;
  std::string why;
  std::string text;
  for (int line = 0; line < 27; ++line) text += "line " + std::to_string(line) + "\r";
  ASSERT_TRUE(ReadBook(MakeBook(text), book, why)) << why;
  const std::size_t second = text.find('\r') + 1;
  EXPECT_EQ(StartupPosition(book, 0), 0u);
  EXPECT_EQ(StartupPosition(book, second + 3), second);  // mid-line: that line's start
  EXPECT_EQ(StartupPosition(book, text.size() - 1), text.rfind('\r', text.size() - 2) + 1);
  EXPECT_EQ(StartupPosition(book, text.size()), 0u);  // the NUL
  EXPECT_EQ(StartupPosition(book, 0xFFFFFFFF), 0u);

  std::size_t start = 0;
  long long pages = 0;
  EXPECT_TRUE(FindPage(book, 0, 3, start, pages));  // 27 lines: 13 + 13 + 1
  EXPECT_EQ(start, LineStart(text, 26));
  EXPECT_FALSE(FindPage(book, 0, 4, start, pages));
  EXPECT_EQ(pages, 3);
  EXPECT_FALSE(FindPage(book, LineStart(text, 26), 2, start, pages));
  EXPECT_EQ(pages, 1);
}

// Pages found by counting CRs in blocks land where presses of A lead, also
// where a count block's edge, a NUL that a forged index covers, or a CR as
// the last byte before the end falls among the lines.
TEST(PageSteps, PagesFoundByCountingAreWhereALeads) {
  // A whole number of pages, so that the last CR ends a page's 13th line.
  std::string lines;
  for (int line = 0; lines.size() < 70000 || line % kLinesPerPage != 0; ++line) {
    lines += std::string(line % 37, 'x') + "\r";
  }
  std::size_t page100 = 0;  // just past the CR that ends page 100
  for (int line = 0; line < 100 * kLinesPerPage; ++line) page100 = lines.find('\r', page100) + 1;
  struct Case {
    const char* what;
    std::string text;
    std::size_t from;
  };
  const Case cases[] = {
      {"lines ending in a CR", lines, 0},
      {"a last line without one", lines + "end", 0},
      {"from the middle of a line", lines, 40000},
      {"a NUL inside the text", lines.substr(0, 50000) + '\0' + lines, 0},
      {"a NUL right behind a page's last CR", lines.substr(0, page100) + '\0' + lines, 0},
      {"from beyond a NUL", lines.substr(0, 20000) + '\0' + lines, 20001},
      {"no text", "", 0},
  };
  for (const Case& c : cases) {
    Book book;
    book.text = ByteView(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
    // The page starts by A, one press at a time.
    std::vector<std::size_t> starts{c.from};
    for (std::size_t next; (next = NextPageStart(book.text, starts.back())) != starts.back();)
      starts.push_back(next);
    std::vector<long long> numbers{0, 1LL << 62};
    for (std::size_t number = 1; number <= starts.size() + 1; ++number) numbers.push_back(number);
    for (long long number : numbers) {
      std::size_t start = 0;
      long long pages = 0;
      const bool exists = number >= 1 && number <= static_cast<long long>(starts.size());
      EXPECT_EQ(FindPage(book, c.from, number, start, pages), exists) << c.what << ", page " << number;
      if (exists) {
        EXPECT_EQ(start, starts[number - 1]) << c.what << ", page " << number;
      } else if (number >= 1) {
        EXPECT_EQ(pages, static_cast<long long>(starts.size())) << c.what << ", page " << number;
        EXPECT_EQ(start, starts.back()) << c.what << ", page " << number;
      }
    }
    if (c.from != 0) continue;
    for (std::size_t position = 0; position <= c.text.size() + 1; position += 997) {
      const long long expected = std::upper_bound(starts.begin(), starts.end(), position) - starts.begin();
      EXPECT_EQ(PageAt(book, position), expected) << c.what << ", offset " << position;
    }
  }
}

// A line of millions of glyphs as wide as the font allows (a damaged or
// hostile file: no build makes one) shows as clipped as a short one, and
// the next line follows it.
TEST(RenderPage, ALineOfMillionsOfWideGlyphsIsClipped) {
  const auto widest = [](std::vector<std::uint8_t>& file) {
    file[EntryTarget(file, 2) + 'W' - 32] = 255;
    PutWord(file, EntryTarget(file, 3) + 2 * ('W' - 32), 0);  // columns 0 to 254 of the strip
  };
  std::vector<std::uint8_t> longFile = MakeBook(std::string(9000000, 'W') + "\rnext\r");
  std::vector<std::uint8_t> shortFile = MakeBook("W\rnext\r");
  widest(longFile);
  widest(shortFile);
  Book longBook, shortBook;
  std::string why;
  ASSERT_TRUE(ReadBook(longFile, longBook, why)) << why;
  ASSERT_TRUE(ReadBook(shortFile, shortBook, why)) << why;
  EXPECT_TRUE(RenderPage(longBook, 0).pixels == RenderPage(shortBook, 0).pixels);
}

}  // namespace
