// Books with wide text: the wide font behind the reader extension taken
// all or nothing, its glyphs drawn in ink on paper beside the image's ASCII,
// and the reader's moves over two-byte characters.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builder/book/book_index.h"
#include "builder/book/wide_font_block.h"
#include "preview/loaded_book.h"
#include "preview/page_renderer.h"
#include "preview/reader_moves.h"
#include "reader/image/reader_image.h"
#include "reader/reader_layout.h"
#include "tests/support/book_bytes.h"

namespace {

constexpr int kGlyphs = 300;  // numbers above 255: lead bytes 0x80 to 0x82

// Glyph g's column c: a pattern that differs between glyphs and columns.
std::uint16_t ArtColumn(int g, int c) { return static_cast<std::uint16_t>((g * 37 + c * 11 + 5) & 0xFFF); }
int WidthOf(int g) { return g == 7 ? 5 : WIDE_GLYPH_COLUMNS; }

// The two bytes of glyph g.
std::string Wide(int g) {
  return {static_cast<char>(WIDE_LEAD + (g >> 7)), static_cast<char>(WIDE_LEAD + (g & 0x7F))};
}

void SetWord(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

struct WideBookFile {
  std::vector<std::uint8_t> bytes;
  std::size_t font = 0;  // where the font block starts
};

// A book of `text` as a wide build writes it, with a font of kGlyphs glyphs
// (WidthOf, ArtColumn) and a notice; with `wide` false its index announces
// the progress line alone, the same font behind the extension.
WideBookFile MakeWideBook(const std::string& text, bool wide = true) {
  std::vector<std::uint8_t> widths;
  std::vector<std::uint16_t> columns;
  for (int g = 0; g < kGlyphs; ++g) {
    widths.push_back(static_cast<std::uint8_t>(WidthOf(g)));
    for (int c = 0; c < WIDE_GLYPH_COLUMNS; ++c) columns.push_back(c < WidthOf(g) ? ArtColumn(g, c) : 0);
  }
  const std::vector<unsigned char> font = WideFontBlockOf(widths, columns, "Notice");
  const std::string behind =
      wide ? WideBehind(text, font)
           : AidsBehind(text, BOOK_AID_PROGRESS_LINE) + std::string(font.begin(), font.end());
  const std::string bytes =
      std::string(reinterpret_cast<const char*>(ReaderImage), kReaderImageSize) + text + '\0' + behind;
  WideBookFile file;
  file.bytes.assign(bytes.begin(), bytes.end());
  file.font = file.bytes.size() - font.size();
  return file;
}

Book Read(const std::vector<std::uint8_t>& file) {
  Book book;
  std::string why;
  EXPECT_TRUE(ReadBook(file, book, why)) << why;
  return book;
}

// Whether line `line` of `page` shows glyph g with its left edge at `x`
// (its columns up to the screen's edge): ink where the art has a bit,
// paper elsewhere.
::testing::AssertionResult ShowsGlyph(const Page& page, int line, int x, int g) {
  for (int c = 0; c < WidthOf(g) && x + c < kScreenWidth; ++c) {
    for (std::size_t r = 0; r < kGlyphRows; ++r) {
      const std::uint8_t want = (ArtColumn(g, c) >> r & 1) != 0 ? WIDE_INK : 0;
      const std::uint8_t got = page.pixels[(line * kGlyphRows + r) * kScreenWidth + x + c];
      if (got != want) {
        return ::testing::AssertionFailure()
               << "glyph " << g << " column " << c << " row " << r << ": " << int(got);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The pixels of line `line` from column `x` to `end`.
std::vector<std::uint8_t> Strip(const Page& page, int line, int x, int end) {
  std::vector<std::uint8_t> pixels;
  for (std::size_t r = 0; r < kGlyphRows; ++r) {
    const std::uint8_t* row = page.pixels.data() + (line * kGlyphRows + r) * kScreenWidth;
    pixels.insert(pixels.end(), row + x, row + end);
  }
  return pixels;
}

// The 13 lines of a page, without the rows of a progress line under them.
std::vector<std::uint8_t> Lines(const Page& page) {
  return std::vector<std::uint8_t>(page.pixels.begin(),
                                   page.pixels.begin() + kLinesPerPage * kGlyphRows * kScreenWidth);
}

TEST(WideBook, TakesTheFontBehindTheExtension) {
  const Book book = Read(MakeWideBook(Wide(0) + "\r").bytes);
  ASSERT_TRUE(book.wide.present());
  EXPECT_EQ(book.wide.widths.size(), std::size_t{kGlyphs});
  EXPECT_EQ(book.wide.widths[7], 5);
  EXPECT_EQ(book.wide.columns[WIDE_GLYPH_COLUMNS * 299 + 3], ArtColumn(299, 3));
  EXPECT_EQ(book.aids.aids, 0u);  // no aids in a font-only extension
  EXPECT_EQ(std::string(book.text.begin(), book.text.end()), Wide(0) + "\r");
}

// Glyphs edge to edge, the narrow one 5 columns, ASCII in the image's own
// font between them, exactly as in a book without wide text.
TEST(WideBook, DrawsGlyphsBesideTheImagesAscii) {
  const Book book = Read(MakeWideBook(Wide(1) + Wide(7) + "Ab" + Wide(299) + "\r" + Wide(200) + "\r").bytes);
  const Page page = RenderPage(book, 0);
  const Book latin = Read(MakeWideBook("Ab\r", false).bytes);
  ASSERT_FALSE(latin.wide.present());
  const Page ascii = RenderPage(latin, 0);
  const int asciiWidth = latin.font.widths['A' - 32] + latin.font.widths['b' - 32];
  EXPECT_TRUE(ShowsGlyph(page, 0, 0, 1));
  EXPECT_TRUE(ShowsGlyph(page, 0, 12, 7));
  EXPECT_EQ(Strip(page, 0, 17, 17 + asciiWidth), Strip(ascii, 0, 0, asciiWidth));
  EXPECT_TRUE(ShowsGlyph(page, 0, 17 + asciiWidth, 299));
  const int end = 29 + asciiWidth;
  EXPECT_EQ(Strip(page, 0, end, kScreenWidth), std::vector<std::uint8_t>((kScreenWidth - end) * kGlyphRows, 0));
  EXPECT_TRUE(ShowsGlyph(page, 1, 0, 200));
}

// Twenty full-width glyphs fill a line; the 21st is cut at the edge and
// the line's end still comes at its CR.
TEST(WideBook, TwentyGlyphsFillALine) {
  std::string line;
  for (int g = 0; g < 21; ++g) line += Wide(100 + g);
  const Book book = Read(MakeWideBook(line + "\r" + Wide(5) + "\r").bytes);
  const Page page = RenderPage(book, 0);
  for (int g = 0; g < 20; ++g) EXPECT_TRUE(ShowsGlyph(page, 0, 12 * g, 100 + g)) << g;
  EXPECT_TRUE(ShowsGlyph(page, 1, 0, 5));
  EXPECT_TRUE(page.reachesEnd());
}

// What no build writes: a glyph number beyond the font is nothing, a lead
// byte before a byte below 0x80 is left out alone (the byte after it read
// as itself), also at the end of the text.
TEST(WideBook, ForgedCharactersDrawNothing) {
  struct Case {
    const char* name;
    std::string line;
    std::string same;  // a line drawn alike
  };
  const Case cases[] = {
      {"a glyph number beyond the font", Wide(1) + Wide(kGlyphs) + Wide(2), Wide(1) + Wide(2)},
      {"the last glyph number", Wide(1) + "\xFF\xFF" + Wide(2), Wide(1) + Wide(2)},
      {"a lead before ASCII",
       Wide(1) +
           "\x80"
           "A" +
           Wide(2),
       Wide(1) + "A" + Wide(2)},
      {"a lead before a CR", Wide(1) + "\x81", Wide(1)},
      {"a lead before a control code", Wide(1) + "\x81\x01" + Wide(2), Wide(1) + "\x01" + Wide(2)},
  };
  for (const Case& c : cases) {
    const Page forged = RenderPage(Read(MakeWideBook(c.line + "\rnext\r").bytes), 0);
    const Page same = RenderPage(Read(MakeWideBook(c.same + "\rnext\r").bytes), 0);
    EXPECT_EQ(forged.pixels, same.pixels) << c.name;
  }
  // A lead byte as the text's last.
  const Page last = RenderPage(Read(MakeWideBook(Wide(1) + "\x81").bytes), 0);
  EXPECT_EQ(last.pixels, RenderPage(Read(MakeWideBook(Wide(1)).bytes), 0).pixels);
}

// A font the reader does not take leaves the book drawn as one without
// wide text: bytes of 0x80 and above are the image's glyphs.
TEST(WideBook, AFontNotTakenWhole) {
  struct Case {
    const char* name;
    std::function<void(WideBookFile&)> spoil;
    bool reseal;  // the font's checksum made right again, so that only the spoilt rule fails
  };
  const auto word = [](std::size_t w, std::uint32_t value) {
    return [w, value](WideBookFile& f) { SetWord(f.bytes, f.font + 4 * w, value); };
  };
  const std::size_t art = 4 * WIDE_FONT_HEADER_WORDS + (kGlyphs + 3) / 4 * 4;
  const Case cases[] = {
      {"no wide bit in the index", [](WideBookFile& f) { f = MakeWideBook(Wide(3) + "\r", false); }, true},
      {"a signature", word(1, 0x746E466D), true},
      {"the version", word(2, 2), true},
      {"no glyphs", word(3, 0), true},
      {"more glyphs than the limit", word(3, WIDE_GLYPH_LIMIT + 1), false},
      {"a notice beyond the limit", word(4, WIDE_NOTICE_LIMIT + 1), false},
      {"a width of 0", [](WideBookFile& f) { f.bytes[f.font + 20 + 9] = 0; }, true},
      {"a width of 13", [](WideBookFile& f) { f.bytes[f.font + 20 + 9] = 13; }, true},
      {"a pixel of art", [art](WideBookFile& f) { f.bytes[f.font + art + 1] ^= 1; }, false},
      {"the font cut short", [](WideBookFile& f) { f.bytes.resize(f.bytes.size() - 4); }, false},
      {"the extension's checksum", [](WideBookFile& f) { f.bytes[f.font - 1] ^= 1; }, false},
  };
  for (const Case& c : cases) {
    WideBookFile file = MakeWideBook(Wide(3) + "\r");
    c.spoil(file);
    if (c.reseal) {
      const std::size_t sum = file.bytes.size() - 4;
      SetWord(file.bytes, sum, IndexChecksum(&file.bytes[file.font], (sum - file.font) / 4));
    }
    const Book book = Read(file.bytes);
    EXPECT_FALSE(book.wide.present()) << c.name;
    EXPECT_EQ(Lines(RenderPage(book, 0)), Lines(RenderPage(Read(MakeWideBook(Wide(3) + "\r", false).bytes), 0)))
        << c.name;
    EXPECT_NE(Lines(RenderPage(book, 0)), Lines(RenderPage(Read(MakeWideBook(Wide(3) + "\r").bytes), 0)))
        << c.name;
  }
}

// Every move steps over two-byte characters as over letters: neither of
// their bytes is ever a CR or a '~', not even glyphs whose low seven bits
// are (0x8D, 0xFE).
TEST(WideBook, MovesStepOverTwoByteCharacters) {
  const std::string cr = Wide(0x0D), mark = Wide('~');  // "\x80\x8D", "\x80\xFE"
  std::string text = "~" + mark + "\r";
  std::vector<std::size_t> lines;
  for (int line = 0; line < 30; ++line) {
    lines.push_back(text.size());
    text += (line == 20 ? "~" : "") + cr + mark + Wide(line) + "\r";
  }
  const Book book = Read(MakeWideBook(text).bytes);
  ASSERT_TRUE(book.wide.present());
  const auto move = [&](std::size_t at, ReaderKey key) {
    return MoveReadingPosition(book.text, at, key, book.chapters);
  };
  EXPECT_EQ(move(lines[0], ReaderKey::kDown), lines[1]);
  EXPECT_EQ(move(lines[1], ReaderKey::kUp), lines[0]);
  EXPECT_EQ(move(lines[0], ReaderKey::kA), lines[13]);
  EXPECT_EQ(move(lines[13], ReaderKey::kB), lines[0]);
  EXPECT_EQ(move(0, ReaderKey::kSelect), lines[20]);
  EXPECT_EQ(move(lines[25], ReaderKey::kStart), lines[20]);
  EXPECT_EQ(move(lines[20], ReaderKey::kStart), 0u);
  EXPECT_EQ(move(lines[29], ReaderKey::kDown), lines[29]);  // the last line stays
}

}  // namespace
