// The preview equals the reader's own screen: each case boots a book in
// the emulator core, turns to a page with A (or starts from a saved
// offset), and compares the screen with the preview in the console's
// 5-bit colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "builder/book/book_index.h"
#include "builder/book/build_rom.h"
#include "builder/text/wrap_text.h"
#include "preview/loaded_book.h"
#include "preview/page_renderer.h"
#include "preview/page_steps.h"
#include "preview/reader_moves.h"
#include "reader/reader_layout.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"
#include "tests/support/scratch_directory.h"

namespace {

// The emulator's frame in BGR555, as the console's colours.
std::vector<std::uint16_t> ScreenColours(const Console& console) {
  std::vector<std::uint16_t> colours;
  for (std::uint32_t pixel : console.Frame()) {
    const int red = (pixel & 0xFF) >> 3, green = ((pixel >> 8) & 0xFF) >> 3, blue = ((pixel >> 16) & 0xFF) >> 3;
    colours.push_back(static_cast<std::uint16_t>(red | (green << 5) | (blue << 10)));
  }
  return colours;
}

// The first differing pixel, for a readable failure.
std::string FirstDifference(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) {
      return "first difference at (" + std::to_string(i % 240) + ", " + std::to_string(i / 240) + ")";
    }
  }
  return a.size() == b.size() ? "equal" : "sizes differ";
}

// What the console shows: booted with the save holding `offset` (blank
// save when none), then `presses` presses of A.
std::vector<std::uint16_t> ConsoleScreen(const std::vector<std::uint8_t>& file, BootMode mode,
                                         std::optional<std::uint32_t> offset, int presses) {
  Console console(file, mode, offset ? SignedSave(*offset) : std::vector<std::uint8_t>{});
  EXPECT_TRUE(console.WaitForFirstPage());
  for (int i = 0; i < presses; ++i) console.Press(KEY_A);
  console.RunFrames(1);
  return ScreenColours(console);
}

// Every code from 32 to 255, sixteen to a line.
std::string AllGlyphs() {
  std::string text;
  for (int code = 32; code < 256; ++code) {
    text += static_cast<char>(code);
    if (code % 16 == 15) text += '\r';
  }
  return text;
}

struct Case {
  const char* name;
  std::string text;
  std::optional<std::uint32_t> offset;
  int page;  // 1 = the page shown first
};

std::vector<Case> Cases() {
  const std::string lines = NumberedLines(40);
  return {
      {"the first page", lines, {}, 1},
      {"a page after A", lines, {}, 2},
      {"the last page, one line and then blank", lines, {}, 4},
      {"a page that ends exactly at the end of the text", NumberedLines(26), {}, 2},
      {"a clipped long line", std::string(30, 'W') + "\r" + std::string(24, 'W') + "\rnext line\r", {}, 1},
      {"tabs and other control codes",
       "Name:\tvalue\r\t\tindented\ra\x01"
       "b\x1B"
       "c\x1F"
       "d\r",
       {},
       1},
      {"a NUL inside a line", std::string("Before\0after\r", 13) + lines, {}, 1},
      {"every glyph", AllGlyphs(), {}, 1},
      {"the densest page", DensestPages(2), {}, 2},
      {"a blank page of empty lines", std::string(13, '\r') + lines, {}, 1},
      {"a saved offset in the middle of a line", lines, static_cast<std::uint32_t>(LineStart(lines, 5) + 4), 1},
      {"a saved offset, then A", lines, static_cast<std::uint32_t>(LineStart(lines, 20)), 2},
      {"a saved offset beyond the text", lines, static_cast<std::uint32_t>(lines.size() + 7), 1},
      {"an empty book", "", {}, 1},
  };
}

// Books with the index behind their NUL (as builds make them) and without
// (as older builds did): the reader finds a saved position through the
// index when there is one, and the preview must show the same page.
TEST(PreviewOnTheConsole, PagesEqualTheReadersScreen) {
  for (const Case& c : Cases()) {
    for (BookKind kind : {BookKind::kPlain, BookKind::kIndexed}) {
      const std::string name = std::string(c.name) + ", " + BookKindName(kind);
      const std::vector<std::uint8_t> file = MakeBook(c.text, kind);
      Book book;
      std::string why;
      ASSERT_TRUE(ReadBook(file, book, why)) << name << ": " << why;
      const std::size_t from = c.offset ? StartupPosition(book, *c.offset) : 0;
      std::size_t start = 0;
      long long pages = 0;
      ASSERT_TRUE(FindPage(book, from, c.page, start, pages)) << name;
      const std::vector<std::uint16_t> preview = PageColours(book, RenderPage(book, start));
      for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
        const std::vector<std::uint16_t> screen = ConsoleScreen(file, mode, c.offset, c.page - 1);
        EXPECT_TRUE(screen == preview) << name << " (" << BootModeName(mode)
                                       << "): " << FirstDifference(screen, preview);
      }
    }
  }
}

// A random source as the wrapper sees it: words of every glyph, tabs and
// other control codes, words too wide for a line, empty lines and chapter
// lines.
std::string RandomSource(std::mt19937& random) {
  std::string source;
  const int words = std::uniform_int_distribution<int>(20, 500)(random);
  for (int i = 0; i < words; ++i) {
    const int kind = std::uniform_int_distribution<int>(0, 19)(random);
    if (kind == 0) source += "\n\n";
    if (kind == 1) source += "\n~";
    if (kind == 2) source += '\t';
    if (kind == 3) source += static_cast<char>(std::uniform_int_distribution<int>(1, 31)(random));
    const int length = kind == 4 ? std::uniform_int_distribution<int>(20, 60)(random)
                                 : std::uniform_int_distribution<int>(1, 9)(random);
    for (int j = 0; j < length; ++j) {
      source += static_cast<char>(std::uniform_int_distribution<int>(kFirstGlyphCode, 255)(random));
    }
    source += ' ';
  }
  return source;
}

// The source wrapped for the screen, as a build wraps it.
std::string Wrapped(const std::string& source) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::fwrite(source.data(), 1, source.size(), in);
  std::rewind(in);
  EXPECT_EQ(WrapText(in, out, kScreenLineLimit), 0);
  std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), out), text.size());
  std::fclose(in);
  std::fclose(out);
  return text;
}

// Every page of random wrapped books, turned with A to the last one.
TEST(PreviewOnTheConsole, EveryPageOfRandomBooks) {
  std::mt19937 random(16);
  for (int round = 0; round < 12; ++round) {
    const BookKind kind = round % 2 == 0 ? BookKind::kIndexed : BookKind::kPlain;
    const std::vector<std::uint8_t> file = MakeBook(Wrapped(RandomSource(random)), kind);
    Book book;
    std::string why;
    ASSERT_TRUE(ReadBook(file, book, why)) << why;
    Console console(file, BootMode::kCartridge);
    ASSERT_TRUE(console.WaitForFirstPage());
    console.RunFrames(1);
    for (Page page = RenderPage(book, 0);; page = RenderPage(book, page.next)) {
      const std::vector<std::uint16_t> screen = ScreenColours(console), preview = PageColours(book, page);
      ASSERT_TRUE(screen == preview) << "book " << round << ", page at " << page.start << ": "
                                     << FirstDifference(screen, preview);
      if (page.reachesEnd()) break;
      console.Press(KEY_A);
      console.RunFrames(1);
    }
  }
}

// A beyond the last page stays on it; the preview has no page there and
// knows how many there are.
TEST(PreviewOnTheConsole, ThereIsNoPageBeyondTheLast) {
  const std::string lines = NumberedLines(40);
  const std::vector<std::uint8_t> file = MakeBook(lines);
  Book book;
  std::string why;
  ASSERT_TRUE(ReadBook(file, book, why)) << why;
  std::size_t start = 0, last = 0;
  long long pages = 0;
  EXPECT_FALSE(FindPage(book, 0, 5, start, pages));
  EXPECT_EQ(pages, 4);
  ASSERT_TRUE(FindPage(book, 0, 4, last, pages));
  EXPECT_TRUE(ConsoleScreen(file, BootMode::kCartridge, {}, 6) == PageColours(book, RenderPage(book, last)));
}

// A book whose image differs from today's (its palette elsewhere and
// tinted, a glyph narrower) shows its own colours and widths, as the
// reader finds them through the image's pointer table.
TEST(PreviewOnTheConsole, AnOlderBookShowsItsOwnFontAndPalette) {
  std::vector<std::uint8_t> file = MakeBook("Here every letter e is narrower.\rAnd the ink is red.\r");
  const std::uint32_t palette = ImageWord(0xC8) - ROM_BASE, widths = ImageWord(0xD0) - ROM_BASE;
  // The tinted copy goes into the zero padding before the save-type id.
  const std::uint32_t moved = IMAGE_SAVE_TYPE_ID - 2 * 80;
  for (int i = 0; i < 80; ++i) {
    const int colour = file[palette + 2 * i] | (file[palette + 2 * i + 1] << 8);
    const int tinted = (colour & 0x7FE0) | 0x1F;  // full red
    file[moved + 2 * i] = static_cast<std::uint8_t>(tinted);
    file[moved + 2 * i + 1] = static_cast<std::uint8_t>(tinted >> 8);
  }
  for (int i = 0; i < 4; ++i) file[0xC8 + i] = static_cast<std::uint8_t>((ROM_BASE + moved) >> (8 * i));
  file[widths + 'e' - 32] = 2;

  Book book, today;
  std::string why;
  ASSERT_TRUE(ReadBook(file, book, why)) << why;
  ASSERT_TRUE(ReadBook(MakeBook("Here every letter e is narrower.\rAnd the ink is red.\r"), today, why)) << why;
  const std::vector<std::uint16_t> preview = PageColours(book, RenderPage(book, 0));
  ASSERT_FALSE(preview == PageColours(today, RenderPage(today, 0)));
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    const std::vector<std::uint16_t> screen = ConsoleScreen(file, mode, {}, 0);
    EXPECT_TRUE(screen == preview) << BootModeName(mode) << ": " << FirstDifference(screen, preview);
  }
}

// Lines of a forged book appended to `text` until it holds `size` bytes.
std::string LinesUpTo(std::string text, std::size_t size) {
  while (text.size() < size) text += "A line of a hand-made book, at " + std::to_string(text.size()) + ".\r";
  return text;
}

// `text` behind the reader image, its NUL, and an index for a text of
// `length` bytes whose chapter lines are `chapters`, with `forge` applied
// to the index's words and the checksum then made to hold again (unless
// `keepChecksum`).
struct Forgery {
  std::size_t word;
  std::uint32_t value;
};
std::vector<std::uint8_t> ForgedBook(const std::string& text, std::uint32_t length,
                                     const std::vector<std::uint32_t>& chapters, std::vector<Forgery> forge,
                                     bool keepChecksum = false) {
  std::vector<std::uint8_t> file = MakeBook(text);
  const std::vector<unsigned char> index = MakeBookIndex(length, chapters);
  file.insert(file.end(), index.begin(), index.end());
  const std::size_t at = IMAGE_TEXT + (std::size_t{length} / BOOK_INDEX_ALIGN + 1) * BOOK_INDEX_ALIGN;
  const std::size_t words = (file.size() - at) / 4 - 1;
  const auto put = [&](std::size_t word, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + 4 * word + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  for (const Forgery& f : forge) put(f.word, f.value);
  if (!keepChecksum) put(words, IndexChecksum(&file[at], words));
  return file;
}

// Hand-made indexes that disagree with their text, each booted in the
// emulator core and read by the preview: both take the index or both
// refuse it (a refused one reads as a book without an index), and then the
// same presses lead to the same positions and the same screens.
TEST(PreviewOnTheConsole, ForgedIndexesReadAsOnTheConsole) {
  // A NUL in the second block, a chapter line behind it in the third.
  std::string nul = LinesUpTo("", 20000) + std::string("Before\0behind the NUL\r", 22);
  nul = LinesUpTo(nul, 36000);
  const std::uint32_t behindNul = static_cast<std::uint32_t>(nul.size());
  nul = LinesUpTo(nul + "~Chapter behind the NUL\r", 52000);
  const std::uint32_t nulLength = static_cast<std::uint32_t>(nul.size());
  // Chapter lines in the second and third blocks.
  std::string two = LinesUpTo("", 20000);
  const std::uint32_t one = static_cast<std::uint32_t>(two.size());
  two = LinesUpTo(two + "~One\r", 40000);
  const std::uint32_t second = static_cast<std::uint32_t>(two.size());
  two = LinesUpTo(two + "~Two\r", 52000);
  const std::uint32_t length = static_cast<std::uint32_t>(two.size());
  const std::vector<std::uint32_t> both{one, second};
  // Words of the index: 2 version, 3 n, then block b's before at 5 + 2b
  // and behind at 6 + 2b.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    bool taken;
    std::optional<std::uint32_t> offset;  // the saved offset, if any
    std::size_t afterSelect;              // where the first Select leads (kStays: nowhere)
  };
  constexpr std::size_t kStays = static_cast<std::size_t>(-1);
  const Case cases[] = {
      {"a NUL inside, the index covering the whole file",
       ForgedBook(nul, nulLength, ChapterLinesOf(nul), {}),
       true,
       {},
       behindNul},
      {"the same, saved behind the NUL", ForgedBook(nul, nulLength, ChapterLinesOf(nul), {}), true, 30000u,
       behindNul},
      {"the same, Select before the NUL in its block", ForgedBook(nul, nulLength, ChapterLinesOf(nul), {}), true,
       19000u, kStays},
      {"an entry that skips a chapter", ForgedBook(two, length, {second}, {}), true, {}, second},
      {"entries out of order", ForgedBook(two, length, both, {{11, 0}}), false, {}, one},
      {"a chapter beyond the text", ForgedBook(two, length, both, {{6, length + 40}}), false, {}, one},
      {"a chapter entry not at a chapter line", ForgedBook(two, length, both, {{6, one + 1}}), false, {}, one},
      {"a wrong length", ForgedBook(two, length, both, {{3, length - 1}}), false, {}, one},
      {"a bad checksum", ForgedBook(two, length, both, {{6, second}}, true), false, {}, one},
      {"version 3", ForgedBook(two, length, both, {{2, 3}}), false, {}, one},
      {"a NUL inside, the index refused",
       ForgedBook(nul, nulLength, ChapterLinesOf(nul), {{2, 3}}),
       false,
       {},
       kStays},
  };
  struct Key {
    ReaderKey move;
    std::uint32_t keys;
    const char* name;
  };
  const Key keys[] = {
      {ReaderKey::kSelect, KEY_SELECT, "Select"},
      {ReaderKey::kDown, KEY_DOWN, "Down"},
      {ReaderKey::kA, KEY_A, "A"},
      {ReaderKey::kSelect, KEY_SELECT, "Select"},
      {ReaderKey::kStart, KEY_START, "Start"},
      {ReaderKey::kB, KEY_B, "B"},
      {ReaderKey::kStart, KEY_START, "Start"},
      {ReaderKey::kSelect, KEY_SELECT, "Select"},
      {ReaderKey::kUp, KEY_UP, "Up"},
      {ReaderKey::kA, KEY_A, "A"},
      {ReaderKey::kDown, KEY_DOWN, "Down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Book book;
    std::string why;
    ASSERT_TRUE(ReadBook(c.file, book, why)) << why;
    EXPECT_EQ(!book.chapters.empty(), c.taken);
    Console console(c.file, BootMode::kCartridge, c.offset ? SignedSave(*c.offset) : std::vector<std::uint8_t>{});
    ASSERT_TRUE(console.WaitForFirstPage());
    EXPECT_EQ(console.Read32(SymbolAddress("BookIndexTable")) != 0, c.taken);
    std::size_t position = c.offset ? StartupPosition(book, *c.offset) : 0;
    std::string pressed = "start-up";
    for (std::size_t i = 0; i <= std::size(keys); ++i) {
      console.RunFrames(1);
      ASSERT_EQ(SavedOffset(console.Save()), position) << "after " << pressed;
      const std::vector<std::uint16_t> screen = ScreenColours(console);
      const std::vector<std::uint16_t> preview = PageColours(book, RenderPage(book, position));
      ASSERT_TRUE(screen == preview) << "after " << pressed << ": " << FirstDifference(screen, preview);
      if (i == std::size(keys)) break;
      const std::size_t from = position;
      position = MoveReadingPosition(book.text, position, keys[i].move, book.chapters);
      if (i == 0) {
        EXPECT_EQ(position, c.afterSelect == kStays ? from : c.afterSelect);
      }
      console.Press(keys[i].keys);
      pressed += std::string(", ") + keys[i].name;
    }
  }
}

// A book built with the smooth font (grey edges): the reader draws it with
// the palette its image carries, and so does the preview, pixel for pixel.
class SmoothFontBook : public ScratchDirectoryTest {};

TEST_F(SmoothFontBook, EqualsTheReadersScreen) {
  std::string glyphs;
  for (int code = 32; code < 256; ++code)
    glyphs += static_cast<char>(code) + std::string(code % 16 == 15 ? "\n" : "");
  for (const std::string& source : {glyphs, std::string("A line of the book.\nAnd \x93"
                                                        "another\x94 one.\n")}) {
    std::vector<std::uint8_t> files[2];
    for (BuildFlags flags : {BuildFlags{0}, SmoothFont}) {
      WriteFile("book.txt", source);
      testing::internal::CaptureStderr();
      ASSERT_EQ(BuildRom("book.txt", "book.gba", flags), BuildOk);
      testing::internal::GetCapturedStderr();
      const std::string bytes = ReadFile("book.gba");
      files[flags != 0].assign(bytes.begin(), bytes.end());
    }
    Book book, sharp;
    std::string why;
    ASSERT_TRUE(ReadBook(files[1], book, why)) << why;
    ASSERT_TRUE(ReadBook(files[0], sharp, why)) << why;
    const std::vector<std::uint16_t> preview = PageColours(book, RenderPage(book, 0));
    ASSERT_FALSE(preview == PageColours(sharp, RenderPage(sharp, 0)));
    for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
      const std::vector<std::uint16_t> screen = ConsoleScreen(files[1], mode, {}, 0);
      EXPECT_TRUE(screen == preview) << BootModeName(mode) << ": " << FirstDifference(screen, preview);
      for (std::uint16_t colour : screen) {
        ASSERT_TRUE((colour & 31) == ((colour >> 5) & 31) && (colour & 31) == ((colour >> 10) & 31))
            << BootModeName(mode) << ": a colour that is not grey, " << colour;
      }
    }
  }
}

}  // namespace
