#include "builder/charset/book_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/charset/book_font.h"
#include "builder/charset/char_width_table.h"
#include "reader/font/font_repertoire.h"
#include "reader/image/lz77.h"
#include "reader/image/reader_image.h"

namespace {

CharacterCounts Counts(const std::vector<std::pair<char32_t, int>>& characters) {
  CharacterCounts counts;
  for (const auto& [c, n] : characters) {
    for (int i = 0; i < n; ++i) counts.Add(c);
  }
  return counts;
}

std::string Bytes(const BookCharset& charset, char32_t c) {
  const ConsoleBytes bytes = charset.Map(c);
  return std::string(reinterpret_cast<const char*>(bytes.bytes), bytes.length) +
         (bytes.noGlyph ? " no glyph" : "");
}

const auto kAlwaysFits = [](const BookCharset&) { return true; };

TEST(BookCharsetTest, ABookOfWindows1252CharactersKeepsThatSet) {
  // Characters the font has no art for (CJK, a ligature) do not ask for a set.
  const BookCharset charset =
      ChooseCharset(Counts({{0xE9, 5}, {0x201C, 2}, {0x20AC, 1}, {0x6771, 9}, {0xFB01, 3}}), kAlwaysFits);
  EXPECT_TRUE(charset.isWindows1252());
  EXPECT_EQ(charset.Name(), "Windows-1252");
  EXPECT_EQ(Bytes(charset, 0x0142), "l");  // the stand-ins of today
}

TEST(BookCharsetTest, OtherLettersTakeTheFreeCodesMostFrequentFirst) {
  // Cyrillic with a French word and curly quotes: the Windows-1252
  // characters keep their codes, the others fill the free codes from 128.
  const BookCharset charset = ChooseCharset(
      Counts({{0x0430, 50}, {0x0431, 20}, {0x0436, 30}, {0xE9, 4}, {0x201C, 3}, {0x20AC, 1}}), kAlwaysFits);
  ASSERT_FALSE(charset.isWindows1252());
  EXPECT_EQ(charset.Name(), "Cyrillic");
  const struct {
    char32_t c;
    std::string bytes;
  } cases[] = {
      {0x0430, "\x81"},  // 0x80 is the euro sign, which the book uses
      {0x0436, "\x82"},       {0x0431, "\x83"}, {0xE9, "\xE9"},
      {0x201C, "\x93"},       {0x20AC, "\x80"}, {0x0448, "? no glyph"},  // Cyrillic the book does not use: no code
      {0x00E8, "e no glyph"},                 // a Windows-1252 letter it gave away reads in ASCII
      {0x1EBF, "e no glyph"},                 // e with circumflex and acute: its stand-in, e circumflex, too
      {0x00C6, "? no glyph"},                 // AE: no ASCII stand-in
      {0x6771, "? no glyph"}, {0x2010, "-"},  // a stand-in in ASCII is as before
  };
  for (const auto& c : cases) EXPECT_EQ(Bytes(charset, c.c), c.bytes) << std::hex << c.c;
}

TEST(BookCharsetTest, WhatTheSetCannotHoldGetsItsStandInAndIsCounted) {
  // 130 letters of the repertoire: the two least frequent find no code.
  std::vector<std::pair<char32_t, int>> letters;
  const std::vector<char32_t> repertoire = RepertoireCharacters();
  for (int i = 0; i < 130; ++i) letters.push_back({repertoire[i], 1000 - i});
  const BookCharset charset = ChooseCharset(Counts(letters), kAlwaysFits);
  EXPECT_NE(charset.CodeOf(repertoire[127]), 0);
  EXPECT_EQ(charset.CodeOf(repertoire[128]), 0);
  // Its stand-in (a base letter) is written, and counted as without a glyph.
  EXPECT_EQ(Bytes(charset, repertoire[129]).substr(1), " no glyph");

  // A set whose font would not fit keeps the most frequent that do.
  const BookCharset limited =
      ChooseCharset(Counts({{0x0430, 9}, {0x0431, 8}, {0x0432, 7}, {0x0433, 6}}), [](const BookCharset& set) {
        int held = 0;
        for (char32_t c : set.characters()) held += c != 0;
        return held <= 2;
      });
  EXPECT_NE(limited.CodeOf(0x0431), 0);
  EXPECT_EQ(limited.CodeOf(0x0432), 0);
  EXPECT_EQ(Bytes(limited, 0x0432), "? no glyph");  // Cyrillic: no stand-in at all
}

// The image of a set of its own: header and code as the reader image has
// them, the set's tables where the pointer table says, the strip whole.
TEST(BookFontTest, ImageCarriesTheSetsFontInTheReadersLayout) {
  const BookCharset charset = ChooseBookCharset(Counts({{0x03B1, 3}, {0x0142, 2}}));
  ASSERT_FALSE(charset.isWindows1252());
  ASSERT_NE(charset.font(), nullptr);  // made once, while choosing
  const BookFont font = FontOf(charset);
  ASSERT_TRUE(FontFits(font));
  const auto image = MakeBookImage(font);
  auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24);
  };
  const std::size_t widths = word(IMAGE_POINTER_TABLE + PT_CHAR_WIDTHS) - ROM_BASE;
  const std::size_t columns = word(IMAGE_POINTER_TABLE + PT_GLYPH_COLUMN_OFFSETS) - ROM_BASE;
  const std::size_t fontAt = word(IMAGE_POINTER_TABLE + PT_FONT) - ROM_BASE;
  EXPECT_EQ(std::vector<unsigned char>(image.begin(), image.begin() + widths),
            std::vector<unsigned char>(ReaderImage, ReaderImage + widths));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[IMAGE_SAVE_TYPE_ID]), 9), "SRAM_V113");
  const int alpha = charset.CodeOf(0x03B1);
  EXPECT_EQ(image[widths + alpha - 32], RepertoireGlyph(0x03B1).width);
  EXPECT_EQ(image[widths + 0x90 - 32], 2);  // a free code: blank, 2 pixels
  int column = 0;
  for (int g = 0; g < 224; ++g) {
    EXPECT_EQ(image[columns + 2 * g] | image[columns + 2 * g + 1] << 8, column) << g;
    column += image[widths + g];
  }
  const auto strip = Lz77Decompress(std::vector<std::uint8_t>(image.begin() + fontAt, image.end()));
  ASSERT_TRUE(strip.has_value());
  EXPECT_EQ(strip->size(), kStripSize);
  const std::array<int, 256> table = BookWidthTable(font);
  EXPECT_EQ(table[alpha], RepertoireGlyph(0x03B1).width);
  EXPECT_EQ(table['a'], CharWidthTable['a']);
  EXPECT_EQ(table[9], CharWidthTable[9]);
}

}  // namespace
