// Wide books in the emulator core: the reader takes a wide font only when
// all of it holds, reads a book with a damaged one as a book without wide
// text, and the reading aids show chapter titles in the wide font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/book/book_index.h"
#include "builder/book/reading_aids.h"
#include "reader/aids/aids_layout.h"
#include "reader/reader_layout.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"

namespace {

std::string WideText() {
  std::string text = "~";
  for (int line = 0; line < 30; ++line) {
    for (int i = 0; i < 20; ++i) text += WideCharacter((line * 20 + i) % kTestWideGlyphs);
    text += '\r';
  }
  return text;
}
const std::string kText = WideText();

std::uint32_t WordAt(const std::vector<unsigned char>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}
void SetWord(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(word >> (8 * i));
}
// The block's checksum made right again for what was changed.
void Resum(std::vector<unsigned char>& block) {
  SetWord(block, block.size() - 4, IndexChecksum(block.data(), block.size() / 4 - 1));
}

// The reader image, the text, and behind it the index with `features`,
// the extension and `font`.
std::vector<std::uint8_t> BookWith(const std::vector<unsigned char>& font, std::uint32_t features) {
  std::vector<std::uint8_t> book = MakeBook(kText);
  std::vector<unsigned char> behind =
      MakeBookIndex(static_cast<std::uint32_t>(kText.size()), ChapterLinesOf(kText), features);
  const std::vector<unsigned char> extension = MakeReaderExtensionBlock(FiguresOf(kText), features);
  behind.insert(behind.end(), extension.begin(), extension.end());
  behind.insert(behind.end(), font.begin(), font.end());
  book.insert(book.end(), behind.begin(), behind.end());
  return book;
}

struct Damage {
  const char* name;
  void (*apply)(std::vector<unsigned char>& block);
  std::uint32_t features = BOOK_AID_WIDE_TEXT;
};

// Each a way a font may be forged; the checksum is made right again where
// the damage is not the checksum itself.
const Damage kDamages[] = {
    {"Sound", [](std::vector<unsigned char>&) {}},
    {"Signature",
     [](std::vector<unsigned char>& b) {
       b[5] ^= 1;
       Resum(b);
     }},
    {"Version",
     [](std::vector<unsigned char>& b) {
       SetWord(b, 8, WIDE_FONT_VERSION + 1);
       Resum(b);
     }},
    {"NoGlyphs",
     [](std::vector<unsigned char>& b) {
       SetWord(b, 12, 0);
       Resum(b);
     }},
    {"MoreGlyphsThanTheLimit",
     [](std::vector<unsigned char>& b) {
       SetWord(b, 12, WIDE_GLYPH_LIMIT + 1);
       Resum(b);
     }},
    {"MoreGlyphsThanTheBlockHolds",
     [](std::vector<unsigned char>& b) {
       SetWord(b, 12, WordAt(b, 12) + 4);
       Resum(b);
     }},
    {"NoticeBeyondTheLimit",
     [](std::vector<unsigned char>& b) {
       SetWord(b, 16, WIDE_NOTICE_LIMIT + 4);
       Resum(b);
     }},
    {"Checksum", [](std::vector<unsigned char>& b) { b[b.size() - 1] ^= 0x80; }},
    {"ArtChanged", [](std::vector<unsigned char>& b) { b[b.size() - 40] ^= 0x04; }},
    {"WidthZero",
     [](std::vector<unsigned char>& b) {
       b[4 * WIDE_FONT_HEADER_WORDS + 7] = 0;
       Resum(b);
     }},
    {"WidthThirteen",
     [](std::vector<unsigned char>& b) {
       b[4 * WIDE_FONT_HEADER_WORDS + 7] = 13;
       Resum(b);
     }},
    {"CutShort", [](std::vector<unsigned char>& b) { b.resize(b.size() - 8); }},
    {"IndexWithoutTheWideBit", [](std::vector<unsigned char>&) {}, 8},
};

class WideFontCheck : public testing::TestWithParam<std::tuple<BootMode, Damage>> {};

TEST_P(WideFontCheck, OnlyASoundFontIsTaken) {
  const auto& [mode, damage] = GetParam();
  std::vector<unsigned char> font = TestWideFont().Block();
  damage.apply(font);
  Console console(BookWith(font, damage.features), mode);
  ASSERT_TRUE(console.WaitForFirstPage());
  const bool sound = std::string(damage.name) == "Sound";
  EXPECT_EQ(console.Read32(SymbolAddress("LineDrawer")),
            sound ? READER_EXTENSION_IWRAM + READER_HOOK_DRAW_LINE : SymbolAddress("DrawLine"));
  const WideFont* drawn = sound ? &TestWideFont() : nullptr;
  EXPECT_TRUE(console.ShownPage() == RenderExpectedPage(kText, 0, drawn).pixels);
  // The moves read on as in any book.
  console.Press(KEY_A);
  console.Press(KEY_DOWN);
  EXPECT_EQ(SavedOffset(console.Save()), LineStart(kText, 14));
  EXPECT_TRUE(console.ShownPage() == RenderExpectedPage(kText, LineStart(kText, 14), drawn).pixels);
}

void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

INSTANTIATE_TEST_SUITE_P(BothBootModes, WideFontCheck,
                         testing::Combine(testing::Values(BootMode::kCartridge, BootMode::kMultiboot),
                                          testing::ValuesIn(kDamages)),
                         [](const auto& info) {
                           return std::string(BootModeName(std::get<0>(info.param))) + "_" +
                                  std::get<1>(info.param).name;
                         });

// In a wide book with the menus, the chapter list shows each title (the
// chapter line without its '~') in the wide font, from x = 8 to the edge.
TEST(WideAids, TheChapterListShowsWideTitles) {
  std::string text;
  std::vector<std::string> titles;
  for (int chapter = 0; chapter < 4; ++chapter) {
    titles.push_back("No " + std::to_string(chapter) + " ");
    for (int i = 0; i < 21; ++i) titles.back() += WideCharacter((chapter * 50 + i * 7) % kTestWideGlyphs);
    text += "~" + titles.back() + "\r";
    for (int line = 0; line < 20; ++line) text += WideCharacter(line) + "\r";
  }
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    SCOPED_TRACE(BootModeName(mode));
    Console console(MakeWideBook(text, TestWideFont(), BOOK_AID_MENUS), mode);
    ASSERT_TRUE(console.WaitForFirstPage());
    console.Press(KEY_LEFT);
    const std::vector<std::uint8_t> shown = console.ShownPage();
    for (std::size_t entry = 1; entry <= titles.size(); ++entry) {
      const std::vector<std::uint8_t> title =
          RenderExpectedPage(titles[entry - 1] + "\r", 0, &TestWideFont()).pixels;
      int differing = 0;
      for (int row = 0; row < GLYPH_ROWS; ++row) {
        for (int x = AIDS_LIST_TEXT_X; x < SCREEN_WIDTH; ++x) {
          differing += shown[(entry * GLYPH_ROWS + row) * SCREEN_WIDTH + x] !=
                       title[row * SCREEN_WIDTH + x - AIDS_LIST_TEXT_X];
        }
      }
      EXPECT_EQ(differing, 0) << "entry " << entry;
    }
  }
}

}  // namespace
