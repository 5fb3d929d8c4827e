// The page renderer and the keys, driven in the emulator core from the
// cartridge and from work RAM: what the reader sees after each move.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader/reader_layout.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"

namespace {

// The shown page is the one expected at `offset` (of a wide book when
// `wide` is its font), the other page is blank, the save holds `offset`,
// and r5 holds NextPageStart.
void ExpectPageAt(const Console& console, const std::string& text, std::size_t offset,
                  const WideFont* wide = nullptr) {
  const ExpectedPage expected = RenderExpectedPage(text, offset, wide);
  const std::vector<std::uint8_t> shown = console.ShownPage();
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != expected.pixels[i] && differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0u) << "pixels differ from the page at offset " << offset << ", first at x "
                           << first % SCREEN_WIDTH << " y " << first / SCREEN_WIDTH;
  const std::vector<std::uint8_t> back = console.BackPage();
  EXPECT_EQ(std::count(back.begin(), back.end(), 0), static_cast<long>(back.size())) << "back page not blank";
  EXPECT_EQ(SavedOffset(console.Save()), offset);
  EXPECT_EQ(console.Register(5), console.TextStart() + expected.nextPageStart) << "NextPageStart";
}

// Every frame since the last look showed one page whole, the one before
// the move or the one after it: never the top of one above the rest of the
// other.
void ExpectNoTornFrame(Console& console, const std::string& what) {
  const std::vector<std::vector<std::uint32_t>> screens = console.TakeScreens();
  if (screens.size() <= 2) return;
  const std::vector<std::uint32_t>& before = screens.front();
  const std::vector<std::uint32_t>& torn = screens[1];
  int rows = 0;
  while (rows < SCREEN_HEIGHT &&
         std::equal(torn.begin() + rows * SCREEN_WIDTH, torn.begin() + (rows + 1) * SCREEN_WIDTH,
                    before.begin() + rows * SCREEN_WIDTH))
    ++rows;
  ADD_FAILURE() << what << ": " << screens.size()
                << " different screens; the second shows the page before in rows 0 to " << rows - 1
                << " above another";
}

struct Move {
  const char* name;
  std::string text;
  std::vector<std::uint32_t> presses;
  std::size_t expectedOffset;
};

const std::string kLines = NumberedLines(40);
std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}
// A page of lines of 24 W (240 pixels), then one of 30 m.
const std::string kFullPages = Repeated(std::string(24, 'W') + "\r", LINES_PER_PAGE) +
                               Repeated(std::string(30, 'm') + "\r", LINES_PER_PAGE + 1);

void PrintTo(const Move& c, std::ostream* out) { *out << c.name; }

// Wide text: `count` glyphs from `first` on, in turn.
std::string WideRun(int first, int count) {
  std::string run;
  for (int i = 0; i < count; ++i) run += WideCharacter((first + i) % kTestWideGlyphs);
  return run;
}
// Lines of 20 full-width glyphs (240 pixels), some of them with lead bytes
// above 0x80, and every tenth glyph narrower.
std::string WideLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += WideRun(37 * i, 20) + "\r";
  return text;
}
const std::string kWideLines = WideLines(40);
const std::string kWideChapters = "~" + WideRun(0, 3) + "\r" + WideLines(3) + "~" + WideRun(140, 5) + " 2\r" +
                                  WideLines(15) + "~" + WideRun(290, 4) + "\r" + WideLines(2);

std::vector<Move> Moves() {
  const std::string chapters = "Preface\rtext ~ not a mark\r~One\rone a\rone b\r~Two\rtwo a\r~Three\rend\r";
  const std::string tilde_first = "~Title\rline\rline\r~Next\rline\r";
  return {
      {"FirstPage", kLines, {}, 0},
      {"DownOneLine", kLines, {KEY_DOWN}, LineStart(kLines, 1)},
      {"DownThenUpReturns", kLines, {KEY_DOWN, KEY_UP}, 0},
      {"UpFromSecondLine", kLines, {KEY_DOWN, KEY_UP, KEY_UP}, 0},
      {"UpAtTextStartStays", kLines, {KEY_UP}, 0},
      {"APagesForward", kLines, {KEY_A}, LineStart(kLines, 13)},
      {"RAndLPageForward", kLines, {KEY_R, KEY_L}, LineStart(kLines, 26)},
      {"BAfterAReturns", kLines, {KEY_A, KEY_A, KEY_B}, LineStart(kLines, 13)},
      {"BNearStartGoesToStart", kLines, {KEY_DOWN, KEY_DOWN, KEY_B}, 0},
      {"DownAndATogetherMoveOneLine", kLines, {KEY_DOWN | KEY_A}, LineStart(kLines, 1)},
      {"RightAndLeftDoNothing", kLines, {KEY_RIGHT, KEY_LEFT}, 0},
      {"ThirteenEmptyLines", std::string(13, '\r') + kLines, {KEY_A}, 13},
      {"SelectSkipsMidLineTilde", chapters, {KEY_SELECT}, chapters.find("~One")},
      {"SelectOnChapterGoesToNext", chapters, {KEY_SELECT, KEY_SELECT}, chapters.find("~Two")},
      {"StartOnChapterGoesToPrevious", chapters, {KEY_SELECT, KEY_SELECT, KEY_START}, chapters.find("~One")},
      {"StartInsideChapterGoesToItsStart", chapters, {KEY_SELECT, KEY_DOWN, KEY_START}, chapters.find("~One")},
      {"StartBeforeFirstChapterGoesToStart", chapters, {KEY_SELECT, KEY_START}, 0},
      {"SelectNeverTargetsTextStart", tilde_first, {KEY_SELECT}, tilde_first.find("~Next")},
      {"StartReachesTextStart", tilde_first, {KEY_SELECT, KEY_START}, 0},
      {"SelectWithoutChapterAheadStays",
       chapters,
       {KEY_SELECT, KEY_SELECT, KEY_SELECT, KEY_SELECT},
       chapters.find("~Three")},
      {"DownOnLastLineStays", "one\rtwo\r", {KEY_DOWN, KEY_DOWN, KEY_DOWN}, 4},
      {"AOnPageWithEndStays", kLines, {KEY_A, KEY_A, KEY_A, KEY_A}, LineStart(kLines, 39)},
      {"AOnLastFullPageStays", NumberedLines(26), {KEY_A, KEY_A}, LineStart(NumberedLines(26), 13)},
      {"EmptyText", "", {KEY_DOWN, KEY_A, KEY_SELECT, KEY_B, KEY_START}, 0},
      // Pages whose pixels matter: the model above draws them independently.
      {"LineOfExactly240Pixels", std::string(24, 'W') + "\r" + kLines, {}, 0},
      {"LineOf253PixelsIsClipped", std::string(25, 'W') + ".\r" + kLines, {}, 0},
      {"ControlCodesAreTwelveBlankColumns",
       "a\tb\x01"
       "c\x1F"
       "d\r" +
           kLines,
       {},
       0},
      {"CodesAbove127", "Caf\xE9 \x80 \x89 \xFF \x81 \x7F\r" + kLines, {}, 0},
      {"OddAndEvenGlyphWidths", "i.Wm,l!ij\r" + kLines, {}, 0},
      {"DensestPage", DensestPages(2), {KEY_A}, LineStart(DensestPages(2), LINES_PER_PAGE)},
      // Pages that take longer to draw than the vertical blank lasts.
      {"FullPagesTurnWhole", kFullPages, {KEY_A, KEY_B, KEY_DOWN}, LineStart(kFullPages, 1)},
      // Wide text (as a wide book draws it, and as any other book would).
      {"WideLinesPageForward", kWideLines, {KEY_A, KEY_DOWN}, LineStart(kWideLines, 14)},
      {"WideLinesPageBack", kWideLines, {KEY_A, KEY_A, KEY_B, KEY_UP}, LineStart(kWideLines, 12)},
      {"WideChapters", kWideChapters, {KEY_SELECT, KEY_SELECT, KEY_START}, kWideChapters.find('~', 1)},
      {"WideMixedWithAscii", "Ab " + WideRun(5, 6) + " 12, " + WideRun(129, 4) + "x\r" + kWideLines, {}, 0},
      {"WideGlyphBeyondTheFontAndLoneLeadBytes",
       WideRun(3, 2) + WideCharacter(kTestWideGlyphs) + WideCharacter(16383) + "\x81" + "A\x90\r" + "\xFF" +
           kWideLines,
       {},
       0},
      {"WideLineOf252PixelsIsClipped", WideRun(9, 21) + "\r" + kWideLines, {}, 0},
  };
}

class Navigation : public testing::TestWithParam<std::tuple<BootMode, BookKind, Move>> {};

// Every move gives the same page with the book index as without it.
TEST_P(Navigation, ShowsThePageOfTheMove) {
  const auto& [mode, kind, move] = GetParam();
  Console console(MakeBook(move.text, kind), mode);
  ASSERT_TRUE(console.WaitForFirstPage());
  console.TakeScreens();
  for (std::uint32_t keys : move.presses) {
    console.Press(keys);
    ExpectNoTornFrame(console, "keys " + std::to_string(keys));
  }
  ExpectPageAt(console, move.text, move.expectedOffset, WideFontOf(kind));
}

INSTANTIATE_TEST_SUITE_P(BothBootModes, Navigation,
                         testing::Combine(testing::Values(BootMode::kCartridge, BootMode::kMultiboot),
                                          testing::Values(BookKind::kPlain, BookKind::kIndexed, BookKind::kWide),
                                          testing::ValuesIn(Moves())),
                         [](const auto& info) {
                           return std::string(BootModeName(std::get<0>(info.param))) + "_" +
                                  BookKindName(std::get<1>(info.param)) + "_" + std::get<2>(info.param).name;
                         });

// Lines of `width` bytes (CR included) up to `bytes`, with chapter lines
// starting at the given offsets (each rounded down to a line start).
std::string BookWithChaptersAt(std::size_t bytes, std::size_t width, const std::vector<std::size_t>& chapters) {
  std::string text;
  std::size_t next = 0;
  for (int line = 0; text.size() + width <= bytes; ++line) {
    const bool chapter = next < chapters.size() && text.size() + width > chapters[next];
    if (chapter) ++next;
    std::string body = (chapter ? "~Chapter " : "Line ") + std::to_string(line) + " ";
    body.resize(width - 1, 'x');
    text += body + '\r';
  }
  return text;
}

// Select through every chapter line to the last, then Start back through
// each to the text's start: the offsets the text's own chapter lines give.
void WalkTheChapters(const std::string& text, BootMode mode, BookKind kind, int frameLimit) {
  SCOPED_TRACE(std::string(BootModeName(mode)) + " " + BookKindName(kind));
  std::vector<std::uint32_t> chapters = ChapterLinesOf(text);
  if (!chapters.empty() && chapters.front() == 0) chapters.erase(chapters.begin());
  Console console(MakeBook(text, kind), mode);
  ASSERT_TRUE(console.WaitForFirstPage());
  console.TakeScreens();
  for (std::uint32_t chapter : chapters) {
    ASSERT_TRUE(console.PressUntilShown(KEY_SELECT, frameLimit));
    ASSERT_EQ(SavedOffset(console.Save()), chapter);
    ExpectNoTornFrame(console, "Select to " + std::to_string(chapter));
  }
  ASSERT_TRUE(console.PressUntilShown(KEY_SELECT, frameLimit));  // none ahead: stays
  EXPECT_EQ(SavedOffset(console.Save()), chapters.empty() ? 0 : chapters.back());
  for (auto chapter = chapters.rbegin() + 1; chapter < chapters.rend(); ++chapter) {
    ASSERT_TRUE(console.PressUntilShown(KEY_START, frameLimit));
    ASSERT_EQ(SavedOffset(console.Save()), *chapter);
    ExpectNoTornFrame(console, "Start to " + std::to_string(*chapter));
  }
  ASSERT_TRUE(console.PressUntilShown(KEY_START, frameLimit));
  ExpectNoTornFrame(console, "Start to the text's start");
  EXPECT_EQ(SavedOffset(console.Save()), 0u);
  ExpectPageAt(console, text, 0, WideFontOf(kind));
}

// Chapter lines on both sides of the index's 16 KiB block boundaries, in
// neighbouring blocks and with empty blocks between them.
TEST(ChapterWalk, AcrossTheBlocksOfTheIndex) {
  const std::size_t block = BOOK_INDEX_BLOCK;
  const std::string text = BookWithChaptersAt(
      9 * block, 64,
      {0, 100, block - 64, block, block + 64, 2 * block + 640, 3 * block - 1, 7 * block, 9 * block - 100});
  ASSERT_EQ(text.substr(block, 8), "~Chapter");
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    for (BookKind kind : {BookKind::kPlain, BookKind::kIndexed, BookKind::kWide})
      WalkTheChapters(text, mode, kind, 60);
  }
}

// A book of three megabytes with a few chapters far apart, from the
// cartridge: the same moves with the index as by walking the text.
TEST(ChapterWalk, ThroughAThreeMegabyteBook) {
  const std::string text = BookWithChaptersAt(3 << 20, 50, {700000, 1900000, 2000000, (3 << 20) - 60});
  for (BookKind kind : {BookKind::kPlain, BookKind::kIndexed})
    WalkTheChapters(text, BootMode::kCartridge, kind, 300);
}

// A key held while the reader starts counts only once released and
// pressed again.
TEST(Keys, HeldAtPowerOnDoesNothingUntilPressedAgain) {
  Console console(MakeBook(kLines), BootMode::kCartridge);
  console.SetKeys(KEY_A);
  ASSERT_TRUE(console.WaitForFirstPage());
  console.RunFrames(5);
  EXPECT_EQ(SavedOffset(console.Save()), 0u);
  console.SetKeys(0);
  console.RunFrames(2);
  EXPECT_EQ(SavedOffset(console.Save()), 0u);
  console.Press(KEY_A);
  ExpectPageAt(console, kLines, LineStart(kLines, 13));
}

// Every move draws and saves, even when the position stays; frames without
// a new key press write nothing.
TEST(Keys, EveryMoveRedrawsAndSavesAndIdleFramesWriteNothing) {
  const std::string text = "~Only line\r";
  Console console(MakeBook(text), BootMode::kCartridge);
  ASSERT_TRUE(console.WaitForFirstPage());
  for (std::uint32_t keys : {KEY_UP, KEY_B, KEY_START, KEY_DOWN, KEY_A, KEY_SELECT}) {
    console.Write8(SRAM_BASE + SAVE_POSITION, 0x5A);  // a mark the next save overwrites
    const std::uint32_t page = console.Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1;
    console.RunFrames(3);
    EXPECT_EQ(console.Read8(SRAM_BASE + SAVE_POSITION), 0x5Au) << "saved without a key";
    console.Press(keys);
    EXPECT_NE(console.Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1, page) << "no redraw for keys " << keys;
    ExpectPageAt(console, text, 0);
  }
}

}  // namespace
