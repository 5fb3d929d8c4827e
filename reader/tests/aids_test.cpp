// The reading aids in the emulator core, from the cartridge and from work
// RAM: every new key on books with and without them, the screen compared
// pixel for pixel with the preview's drawing of the bar and the overlays,
// and the way back in save memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "preview/aids_renderer.h"
#include "preview/loaded_book.h"
#include "reader/aids/aids_layout.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"

namespace {

constexpr std::uint32_t kBoth = BOOK_AID_PROGRESS_LINE | BOOK_AID_MENUS;
constexpr std::uint32_t kNoWayBack = 0xFFFFFFFF;  // save bytes 12-15 never written

// 30 chapters of 20 lines: the list has more entries than a screen.
std::string ChapterBook() {
  std::string text;
  for (int chapter = 1; chapter <= 30; ++chapter) {
    text += "~Chapter " + std::to_string(chapter) + "\r";
    for (int line = 1; line <= 20; ++line) {
      text += "Line " + std::to_string(line) + " of chapter " + std::to_string(chapter) + ".\r";
    }
  }
  return text;
}

const std::string kText = ChapterBook();
const std::vector<std::uint32_t> kChapters = ChapterLinesOf(kText);

enum class Overlay { kNone, kWhere, kList };

std::uint32_t WayBackOf(const std::vector<std::uint8_t>& save) {
  std::uint32_t offset = 0;
  for (int i = 3; i >= 0; --i) offset = offset << 8 | save.at(SAVE_WAY_BACK + i);
  return offset;
}

// The screen the preview draws for the book at `offset` with `overlay`.
std::vector<std::uint8_t> PreviewScreen(const std::vector<std::uint8_t>& file, std::size_t offset, Overlay overlay,
                                        std::uint32_t cursor, std::uint32_t wayBack) {
  Book book;
  std::string why;
  EXPECT_TRUE(ReadBook(file, book, why)) << why;
  Page page = RenderPage(book, offset);
  if (overlay == Overlay::kList) DrawChapterList(book, page, cursor, wayBack);
  if (overlay == Overlay::kWhere) DrawWhereBox(book, page);
  DrawProgressLine(book, page);
  return page.pixels;
}

void ExpectScreen(const Console& console, const std::vector<std::uint8_t>& expected) {
  const std::vector<std::uint8_t> shown = console.ShownPage();
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != expected[i] && differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0u) << "first at x " << first % SCREEN_WIDTH << " y " << first / SCREEN_WIDTH;
}

struct AidsCase {
  const char* name;
  std::uint32_t aids;
  std::vector<std::uint32_t> presses;
  std::size_t offset;
  Overlay overlay;
  std::uint32_t cursor;  // of the list
  std::size_t wayBack;   // in the save: kNoWayBack when nothing may write it
};

void PrintTo(const AidsCase& c, std::ostream* out) { *out << c.name; }

std::vector<AidsCase> Cases() {
  const std::size_t page2 = LineStart(kText, 13), page3 = LineStart(kText, 26);
  const auto chapter = [](int n) { return std::size_t{kChapters.at(n - 1)}; };
  return {
      // Books without the aids: Right and Left move nothing, nothing is saved beyond the position.
      {"WithoutAidsRightLeftSelect",
       0,
       {KEY_RIGHT, KEY_LEFT, KEY_SELECT},
       chapter(2),
       Overlay::kNone,
       0,
       kNoWayBack},
      {"ProgressOnlyRightLeftSelect",
       BOOK_AID_PROGRESS_LINE,
       {KEY_RIGHT, KEY_LEFT, KEY_SELECT},
       chapter(2),
       Overlay::kNone,
       0,
       kNoWayBack},
      {"BarOnFirstPage", BOOK_AID_PROGRESS_LINE, {}, 0, Overlay::kNone, 0, kNoWayBack},
      {"BarAfterPagesAndChapters",
       kBoth,
       {KEY_A, KEY_SELECT, KEY_SELECT, KEY_DOWN},
       LineStart(kText, 43),
       Overlay::kNone,
       0,
       chapter(2)},
      // Where am I, and the key that closes it.
      {"RightShowsWhere", kBoth, {KEY_A, KEY_RIGHT}, page2, Overlay::kWhere, 0, 0},
      {"WhereWithoutBar", BOOK_AID_MENUS, {KEY_A, KEY_A, KEY_RIGHT}, page3, Overlay::kWhere, 0, 0},
      {"KeyClosingWhereDoesNothingElse", kBoth, {KEY_A, KEY_RIGHT, KEY_A}, page2, Overlay::kNone, 0, 0},
      // The chapter list.
      {"LeftShowsListAtCurrentChapter",
       kBoth,
       {KEY_SELECT, KEY_SELECT, KEY_DOWN, KEY_LEFT},
       LineStart(kText, 43),
       Overlay::kList,
       3,
       chapter(2)},
      {"ListMovesAndScrolls", kBoth, {KEY_LEFT, KEY_R, KEY_DOWN, KEY_DOWN, KEY_UP}, 0, Overlay::kList, 15, 0},
      {"ListLGoesBackAScreen", kBoth, {KEY_LEFT, KEY_R, KEY_R, KEY_L}, 0, Overlay::kList, 14, 0},
      {"ListEndsAtItsLastEntry", kBoth, {KEY_LEFT, KEY_R, KEY_R, KEY_R, KEY_DOWN}, 0, Overlay::kList, 30, 0},
      {"ListOtherKeysDoNothing",
       kBoth,
       {KEY_LEFT, KEY_DOWN, KEY_SELECT, KEY_START, KEY_RIGHT},
       0,
       Overlay::kList,
       2,
       0},
      {"ListAJumpsAndKeepsTheWayBack",
       kBoth,
       {KEY_A, KEY_LEFT, KEY_DOWN, KEY_DOWN, KEY_A},
       chapter(3),
       Overlay::kNone,
       0,
       page2},
      {"ListBCloses", kBoth, {KEY_A, KEY_LEFT, KEY_DOWN, KEY_B}, page2, Overlay::kNone, 0, 0},
      {"ListLeftCloses", kBoth, {KEY_LEFT, KEY_LEFT}, 0, Overlay::kNone, 0, 0},
      {"BackEntryShowsTheWayBack",
       kBoth,
       {KEY_A, KEY_A, KEY_SELECT, KEY_LEFT, KEY_L},
       chapter(3),
       Overlay::kList,
       0,
       page3},
      {"BackEntryReturns",
       kBoth,
       {KEY_A, KEY_A, KEY_SELECT, KEY_LEFT, KEY_L, KEY_A},
       page3,
       Overlay::kNone,
       0,
       chapter(3)},
      // Select and Start keep the way back; moves that are no jump do not.
      {"StartKeepsTheWayBack", kBoth, {KEY_A, KEY_START}, 0, Overlay::kNone, 0, page2},
      {"PageKeysKeepNoWayBack", kBoth, {KEY_A, KEY_B, KEY_DOWN}, LineStart(kText, 1), Overlay::kNone, 0, 0},
      {"SelectWithoutChapterAheadKeepsTheOldWayBack",
       kBoth,
       {KEY_LEFT, KEY_R, KEY_R, KEY_R, KEY_A, KEY_SELECT},
       chapter(30),
       Overlay::kNone,
       0,
       0},
  };
}

class Aids : public testing::TestWithParam<std::tuple<BootMode, AidsCase>> {};

TEST_P(Aids, KeysShowWhatThePreviewDraws) {
  const auto& [mode, c] = GetParam();
  const std::vector<std::uint8_t> file = MakeAidsBook(kText, c.aids);
  Console console(file, mode);
  ASSERT_TRUE(console.WaitForFirstPage());
  for (std::uint32_t keys : c.presses) console.Press(keys);
  const std::vector<std::uint8_t> save = console.Save();
  EXPECT_EQ(SavedOffset(save), c.offset);
  EXPECT_EQ(WayBackOf(save), c.wayBack);
  ExpectScreen(console, PreviewScreen(file, c.offset, c.overlay, c.cursor, static_cast<std::uint32_t>(c.wayBack)));
  const std::vector<std::uint8_t> back = console.BackPage();
  EXPECT_EQ(std::count(back.begin(), back.end(), 0), static_cast<long>(back.size())) << "back page not blank";
}

INSTANTIATE_TEST_SUITE_P(BothBootModes, Aids,
                         testing::Combine(testing::Values(BootMode::kCartridge, BootMode::kMultiboot),
                                          testing::ValuesIn(Cases())),
                         [](const auto& info) {
                           return std::string(BootModeName(std::get<0>(info.param))) + "_" +
                                  std::get<1>(info.param).name;
                         });

// The way back survives a power cycle; a torn or foreign one is made a
// line start or the text's start, as the position is, and a save without
// the signature starts without one.
TEST(AidsSave, TheWayBackAfterPowerOnIsALineStart) {
  const std::uint32_t line5 = static_cast<std::uint32_t>(LineStart(kText, 5));
  struct Row {
    const char* name;
    std::vector<std::uint8_t> save;
    std::uint32_t wayBack;
  };
  auto withWayBack = [](std::vector<std::uint8_t> save, std::uint32_t wayBack) {
    for (int i = 0; i < 4; ++i) save[SAVE_WAY_BACK + i] = static_cast<std::uint8_t>(wayBack >> (8 * i));
    return save;
  };
  const std::vector<Row> rows = {
      {"KeptAcrossPowerOff", withWayBack(SignedSave(0), line5), line5},
      {"MidLineToItsStart", withWayBack(SignedSave(0), line5 + 3), line5},
      {"BeyondTheTextToItsStart", withWayBack(SignedSave(0), static_cast<std::uint32_t>(kText.size())), 0},
      {"BlankSave", {}, 0},
      {"ForeignSignature", withWayBack(SignedSave(0, "FolioVwX"), line5), 0},
  };
  const std::vector<std::uint8_t> file = MakeAidsBook(kText, kBoth);
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(BootModeName(mode)) + " " + row.name);
      Console console(file, mode, row.save);
      ASSERT_TRUE(console.WaitForFirstPage());
      EXPECT_EQ(WayBackOf(console.Save()), row.wayBack);
      console.Press(KEY_LEFT);
      ExpectScreen(console, PreviewScreen(file, 0, Overlay::kList, 1, row.wayBack));
    }
  }
}

// Forged aids are not taken: the book reads as one without them.
TEST(AidsSave, AForgedBlockIsNotTaken) {
  std::vector<std::uint8_t> file = MakeAidsBook(kText, kBoth);
  struct Row {
    const char* name;
    std::size_t fromEnd;  // the byte changed, counted back from the file's end
  };
  const std::uint32_t chapters = static_cast<std::uint32_t>(kChapters.size());
  for (const Row& row : std::vector<Row>{{"Checksum", 1},
                                         {"LastChapterLine", 5},
                                         {"ChapterCount", 4 * (chapters + 2) + 4 * AIDS_HEADER_WORDS}}) {
    SCOPED_TRACE(row.name);
    std::vector<std::uint8_t> forged = file;
    forged[forged.size() - row.fromEnd] ^= 0x01;
    Console console(forged, BootMode::kCartridge);
    ASSERT_TRUE(console.WaitForFirstPage());
    console.Press(KEY_LEFT);
    EXPECT_EQ(WayBackOf(console.Save()), kNoWayBack);
    ExpectScreen(console, RenderExpectedPage(kText, 0).pixels);
  }
}

}  // namespace
