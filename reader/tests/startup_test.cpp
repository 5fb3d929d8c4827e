// Start-up in the emulator core: display, palette, font, interrupts, the
// rebased pointer table, and the SaveBlock in its states.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builder/book/book_index.h"
#include "reader/font/glyph_strip.h"
#include "reader/reader_layout.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"

namespace {

const std::string kBook = NumberedLines(40);

void ExpectPageShown(const Console& console, const std::string& text, std::size_t offset) {
  EXPECT_TRUE(console.ShownPage() == RenderExpectedPage(text, offset).pixels) << "not the page at " << offset;
}

class Startup : public testing::TestWithParam<BootMode> {};

TEST_P(Startup, SetsUpDisplayPaletteFontAndInterrupts) {
  Console console(MakeBook(kBook), GetParam());
  ASSERT_TRUE(console.WaitForFirstPage());
  // Mode 4 with background 2; the first page went to page 0.
  EXPECT_EQ(console.Read16(REG_BASE + REG_DISPCNT), DISPCNT_MODE4 | DISPCNT_BG2);
  const auto palette = ReaderPaletteColours();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    EXPECT_EQ(console.Read16(PALETTE_RAM + 2 * i), palette[i]) << "colour " << i;
  }
  EXPECT_EQ(console.ReadBytes(GLYPH_STRIP, GLYPH_STRIP_BYTES), MakeGlyphStrip());
  const std::uint32_t base = GetParam() == BootMode::kCartridge ? ROM_BASE : EWRAM_BASE;
  EXPECT_EQ(console.Read32(BIOS_IRQ_VECTOR), base | (SymbolAddress("IrqHandler") & 0x00FFFFFF));
  EXPECT_EQ(console.Read16(REG_BASE + REG_DISPSTAT) & DISPSTAT_VBLANK_IRQ, DISPSTAT_VBLANK_IRQ);
  EXPECT_EQ(console.Read16(REG_BASE + REG_IE), IRQ_VBLANK);
  EXPECT_EQ(console.Read16(REG_BASE + REG_IME), 1u);
  ExpectPageShown(console, kBook, 0);
}

TEST_P(Startup, ShowsClearedPageOneUntilTheFirstPage) {
  Console console(MakeBook(kBook), GetParam());
  const std::uint32_t draw_page = SymbolAddress("DrawPage");
  for (int i = 0; i < 2000000 && console.Pc() != draw_page; ++i) console.Step();
  ASSERT_EQ(console.Pc(), draw_page);
  EXPECT_EQ(console.Read16(REG_BASE + REG_DISPCNT), DISPCNT_MODE4 | DISPCNT_PAGE1 | DISPCNT_BG2);
  const std::vector<std::uint8_t> page1 = console.ShownPage();
  EXPECT_TRUE(std::all_of(page1.begin(), page1.end(), [](std::uint8_t p) { return p == 0; }));
  EXPECT_EQ(console.BackPage(), page1);
}

// From power-on the screen shows the cleared page, then the first page,
// each whole: never the top of one above the other. (The first frame is
// cut short by the reset and is left out.)
TEST_P(Startup, ShowsTheFirstPageWhole) {
  for (std::size_t offset : {std::size_t{0}, LineStart(kBook, 13)}) {
    Console console(MakeBook(kBook), GetParam(), SignedSave(offset));
    console.RunFrames(1);
    console.TakeScreens();
    console.RunFrames(6);
    const auto screens = console.TakeScreens();
    ASSERT_EQ(screens.size(), 2u) << "offset " << offset;
    EXPECT_TRUE(std::all_of(screens[0].begin(), screens[0].end(), [](std::uint32_t p) { return p == 0xFFFFFF; }));
    ExpectPageShown(console, kBook, offset);
  }
}

// VBlankIntrWait returns once per frame: the loop samples the keys once
// each frame, woken by the handler.
TEST_P(Startup, SamplesTheKeysOncePerVerticalBlank) {
  Console console(MakeBook(kBook), GetParam());
  ASSERT_TRUE(console.WaitForFirstPage());
  const std::uint32_t sample = SymbolAddress("SampleKeys");
  const std::uint32_t handler =
      (GetParam() == BootMode::kCartridge ? ROM_BASE : EWRAM_BASE) | (SymbolAddress("IrqHandler") & 0x00FFFFFF);
  const std::uint64_t end = console.Cycles() + 10 * 280896;
  int samples = 0, interrupts = 0;
  while (console.Cycles() < end) {
    samples += console.Pc() == sample;
    interrupts += console.Pc() == handler;
    console.Step();
  }
  EXPECT_EQ(samples, 10);
  EXPECT_EQ(interrupts, 10);
}

// Run from RAM, start-up rewrites the top byte of the nine table entries
// and nothing else of the image, also after a few moves.
TEST(StartupFromRam, RebasesThePointerTableIntoWorkRamAndChangesNothingElse) {
  Console console(MakeBook(kBook), BootMode::kMultiboot);
  ASSERT_TRUE(console.WaitForFirstPage());
  for (std::uint32_t keys : {KEY_A, KEY_DOWN, KEY_B, KEY_SELECT, KEY_START}) console.Press(keys);
  std::vector<std::uint8_t> expected = ReaderImageBytes();
  for (int i = 0; i < POINTER_TABLE_ENTRIES; ++i) {
    const std::size_t at = IMAGE_POINTER_TABLE + 4 * i;
    EXPECT_EQ(ImageWord(at) >> 24, ROM_BASE >> 24) << "entry " << i;
    EXPECT_EQ(console.Read32(EWRAM_BASE + at), EWRAM_BASE | (ImageWord(at) & 0x00FFFFFF)) << "entry " << i;
    expected[at + 3] = EWRAM_BASE >> 24;
  }
  EXPECT_TRUE(console.ReadBytes(EWRAM_BASE, IMAGE_BYTES) == expected);
  EXPECT_EQ(console.ReadBytes(EWRAM_BASE + IMAGE_BYTES, kBook.size()),
            std::vector<std::uint8_t>(kBook.begin(), kBook.end()));
}

// What start-up makes of the save memory it finds.
struct SaveCase {
  const char* name;
  std::vector<std::uint8_t> save;  // empty: blank save memory
  std::size_t expectedOffset;      // the first page shown, and the offset saved
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

std::vector<SaveCase> SaveCases() {
  const std::size_t line13 = LineStart(kBook, 13);
  return {
      {"Blank", {}, 0},
      {"SignedWithOffset", SignedSave(line13), line13},
      {"SignatureDiffersInLastByte", SignedSave(line13, "FolioVwR"), 0},
      {"ForeignSaveData", std::vector<std::uint8_t>(0x8000, 0x00), 0},
      {"OffsetAtTheNul", SignedSave(kBook.size()), 0},
      {"OffsetBeyondTheText", SignedSave(kBook.size() + 100), 0},
      {"OffsetThatWrapsRound", SignedSave(0xFFFFFFFF), 0},
      {"OffsetOnTheLastLine", SignedSave(LineStart(kBook, 39)), LineStart(kBook, 39)},
      {"OffsetInTheMiddleOfALine", SignedSave(line13 + 7), line13},
      {"OffsetInTheFirstLine", SignedSave(3), 0},
      {"OffsetOnTheLastCr", SignedSave(kBook.size() - 1), LineStart(kBook, 39)},
  };
}

class SaveBlock : public testing::TestWithParam<std::tuple<BootMode, BookKind, SaveCase>> {};

// The same start with the book index, which knows the text's length, as by
// walking the text.
TEST_P(SaveBlock, StartsAtTheRightPageAndSignsTheSave) {
  const auto& [mode, kind, c] = GetParam();
  Console console(MakeBook(kBook, kind), mode, c.save);
  ASSERT_TRUE(console.WaitForFirstPage());
  ExpectPageShown(console, kBook, c.expectedOffset);
  const std::vector<std::uint8_t> save = console.Save();
  EXPECT_EQ(std::string(save.begin(), save.begin() + SAVE_SIGNATURE_BYTES), "FolioVwr");
  EXPECT_EQ(SavedOffset(save), c.expectedOffset);
}

INSTANTIATE_TEST_SUITE_P(BothBootModes, Startup, testing::Values(BootMode::kCartridge, BootMode::kMultiboot),
                         [](const auto& info) { return BootModeName(info.param); });

INSTANTIATE_TEST_SUITE_P(BothBootModes, SaveBlock,
                         testing::Combine(testing::Values(BootMode::kCartridge, BootMode::kMultiboot),
                                          testing::Values(BookKind::kPlain, BookKind::kIndexed),
                                          testing::ValuesIn(SaveCases())),
                         [](const auto& info) {
                           return std::string(BootModeName(std::get<0>(info.param))) + "_" +
                                  BookKindName(std::get<1>(info.param)) + "_" + std::get<2>(info.param).name;
                         });

// After moving on and switching off, the next start shows the page last drawn.
TEST(SaveBlockPowerCycle, RestoresTheLastPageDrawn) {
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    std::vector<std::uint8_t> save;
    {
      Console console(MakeBook(kBook), mode);
      ASSERT_TRUE(console.WaitForFirstPage());
      console.Press(KEY_A);
      console.Press(KEY_DOWN);
      save = console.Save();
    }
    Console console(MakeBook(kBook), mode, save);
    ASSERT_TRUE(console.WaitForFirstPage());
    ExpectPageShown(console, kBook, LineStart(kBook, 14));
    EXPECT_EQ(SavedOffset(console.Save()), LineStart(kBook, 14)) << BootModeName(mode);
  }
}

// A 4 MB book whose saved position lies near its end, and one just behind
// its end, with the index and without.
TEST(SaveBlockBigBook, RestoresAPositionNearTheEndOfAFourMegabyteBook) {
  std::string text;
  for (int i = 0; text.size() < 4 * 1024 * 1024 - 100; ++i)
    text += "A line of the big book, number " + std::to_string(i) + ".\r";
  const std::size_t near_end = text.rfind('\r', text.size() - 2000) + 1;
  for (BookKind kind : {BookKind::kPlain, BookKind::kIndexed}) {
    SCOPED_TRACE(BookKindName(kind));
    const std::vector<std::uint8_t> book = MakeBook(text, kind);
    Console console(book, BootMode::kCartridge, SignedSave(near_end + 5));
    ASSERT_TRUE(console.WaitForFirstPage(60));  // one second
    ExpectPageShown(console, text, near_end);
    EXPECT_EQ(SavedOffset(console.Save()), near_end);
    Console beyond(book, BootMode::kCartridge, SignedSave(text.size() + 1));
    ASSERT_TRUE(beyond.WaitForFirstPage(60));
    EXPECT_EQ(SavedOffset(beyond.Save()), 0u);
  }
}

// The index is found from the cartridge and from work RAM, for a book that
// has one; a book without one, or with one that does not hold together,
// walks the text.
TEST_P(Startup, FindsTheBookIndexOnlyWhenItHoldsTogether) {
  // Just over three blocks, with one chapter line in the second, which the
  // first block names as the chapter behind it and the later ones as the
  // one before them.
  std::string blocks;
  bool chapter = false;
  while (blocks.size() < 3 * BOOK_INDEX_BLOCK) {
    const bool now = !chapter && blocks.size() >= BOOK_INDEX_BLOCK + 640;
    blocks += now ? "~Chapter\r" : "A line of a book of three blocks.\r";
    chapter = chapter || now;
  }
  const auto indexAt = [](const std::string& text) {
    return IMAGE_TEXT + (text.size() / BOOK_INDEX_ALIGN + 1) * BOOK_INDEX_ALIGN;
  };
  std::vector<std::uint8_t> badChecksum = MakeIndexedBook(kBook);
  badChecksum[indexAt(kBook) + 4 * BOOK_INDEX_HEADER_WORDS] ^= 1;
  // An index naming the chapter one byte on, behind its '~': in order
  // and in the text, but not a chapter line.
  std::vector<std::uint8_t> noChapterLine = MakeBook(blocks);
  const std::vector<unsigned char> misnamed =
      MakeBookIndex(static_cast<std::uint32_t>(blocks.size()), {ChapterLinesOf(blocks).at(0) + 1});
  noChapterLine.insert(noChapterLine.end(), misnamed.begin(), misnamed.end());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> book;
    std::size_t index;  // the index's file offset, or 0 where none is taken
  };
  const Case cases[] = {
      {"indexed", MakeIndexedBook(kBook), indexAt(kBook)},
      {"indexed, four blocks", MakeIndexedBook(blocks), indexAt(blocks)},
      {"no index", MakeBook(kBook), 0},
      {"bad checksum", badChecksum, 0},
      {"chapter not at a chapter line", noChapterLine, 0},
  };
  for (const Case& c : cases) {
    Console console(c.book, GetParam());
    ASSERT_TRUE(console.WaitForFirstPage()) << c.name;
    const std::uint32_t table =
        c.index == 0 ? 0 : console.TextStart() - IMAGE_TEXT + c.index + 4 * BOOK_INDEX_HEADER_WORDS;
    EXPECT_EQ(console.Read32(SymbolAddress("BookIndexTable")), table) << c.name;
  }
}

}  // namespace
