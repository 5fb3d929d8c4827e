/*
 * Builds the reader image for a book's own character set and finds a set whose font fits into it.
 * Glyph art becomes widths, a palette and a compressed strip in MakeBookFont, FontFits measures
 * the result, and MakeBookImage writes it over a copy of ReaderImage at the places the
 * PointerTable gives. ChooseBookCharset runs the first two steps on the candidate sets it is
 * offered and hands the winning font on with the set, so that FontOf can return it without
 * compressing again.
 */
#include "builder/charset/book_font.h"

#include <cstring>
#include <memory>

#include "builder/charset/char_width_table.h"
#include "reader/font/font_repertoire.h"
#include "reader/image/lz77.h"

namespace {

constexpr std::uint8_t kFreeCodeWidth = 2;  // the narrowest a glyph may be

// The bytes are little-endian, so the loop starts at the highest one: 78 56 34 12 in hex reads as
// 0x12345678.
std::uint32_t ImageWord(std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | ReaderImage[offset + i];
  return value;
}

// The image offset a PointerTable entry (a byte offset PT_*) points at.
std::size_t Pointee(std::size_t entry) { return ImageWord(IMAGE_POINTER_TABLE + entry) - ROM_BASE; }

std::array<GlyphArt, kGlyphCount> Glyphs(const BookCharset& charset) {
  std::array<GlyphArt, kGlyphCount> glyphs;
  for (int code = kFirstGlyphCode; code < 0x80; ++code) glyphs[code - kFirstGlyphCode] = Windows1252Glyph(code);
  for (int i = 0; i < kSetCodes; ++i) {
    const char32_t c = charset.characters()[i];
    GlyphArt& glyph = glyphs[0x80 + i - kFirstGlyphCode];
    // A free code still needs an entry, since widths and column offsets are made for all codes
    // from 32 up. It has no art, only a width.
    if (c == 0) {
      glyph = {kFreeCodeWidth, nullptr};
    } else if (Windows1252Code(c) != 0) {
      // The art is looked up by the character's own Windows-1252 code, not by its place i in the
      // set.
      glyph = Windows1252Glyph(Windows1252Code(c));
    } else {
      glyph = RepertoireGlyph(c);
    }
  }
  return glyphs;
}

void Put16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace

BookFont MakeBookFont(const BookCharset& charset) {
  const std::array<GlyphArt, kGlyphCount> glyphs = Glyphs(charset);
  BookFont font;
  for (std::size_t g = 0; g < kGlyphCount; ++g) {
    font.widths[g] = glyphs[g].width;
    font.columns += glyphs[g].width;
  }
  font.palette = ReaderPaletteColours();
  // Glyphs too wide for the strip are never laid out or compressed. The block then stays empty,
  // which FontFits takes as not fitting.
  if (font.columns <= kStripColumns) font.compressed = Lz77Compress(MakeGlyphStrip(glyphs));
  return font;
}

std::size_t FontRoom() { return IMAGE_SAVE_TYPE_ID - Pointee(PT_FONT); }

bool FontFits(const BookFont& font) {
  return font.columns <= kStripColumns && !font.compressed.empty() && font.compressed.size() <= FontRoom();
}

void MakeImageSmooth(std::array<unsigned char, kReaderImageSize>& image) {
  unsigned char* at = image.data() + Pointee(PT_PALETTE);
  std::array<std::uint16_t, kPaletteColours> palette;
  for (std::size_t i = 0; i < kPaletteColours; ++i)
    palette[i] = static_cast<std::uint16_t>(at[2 * i] | at[2 * i + 1] << 8);
  // The palette is read and written back in place, low byte first, so the rest of the image keeps
  // its bytes.
  palette = SmoothPalette(palette);
  for (std::size_t i = 0; i < kPaletteColours; ++i) Put16(at + 2 * i, palette[i]);
}

// `font` must have passed FontFits: its block is copied at its full size with no check here, and a
// longer one would run into the save-type id.
std::array<unsigned char, kReaderImageSize> MakeBookImage(const BookFont& font) {
  std::array<unsigned char, kReaderImageSize> image;
  std::memcpy(image.data(), ReaderImage, kReaderImageSize);
  std::memcpy(image.data() + Pointee(PT_CHAR_WIDTHS), font.widths.data(), kGlyphCount);
  std::uint16_t column = 0;
  for (std::size_t g = 0; g < kGlyphCount; ++g) {
    // Each glyph starts where the widths before it end, so the offset is stored before its own
    // width is added: widths 4, 6, 5 give columns 0, 4, 10.
    Put16(image.data() + Pointee(PT_GLYPH_COLUMN_OFFSETS) + 2 * g, column);
    column = static_cast<std::uint16_t>(column + font.widths[g]);
  }
  for (std::size_t i = 0; i < kPaletteColours; ++i)
    Put16(image.data() + Pointee(PT_PALETTE) + 2 * i, font.palette[i]);
  // The old font's bytes past the new one's end go back to zero.
  const std::size_t fontAt = Pointee(PT_FONT);
  std::memset(image.data() + fontAt, 0, FontRoom());
  std::memcpy(image.data() + fontAt, font.compressed.data(), font.compressed.size());
  return image;
}

std::array<int, 256> BookWidthTable(const BookFont& font) {
  std::array<int, 256> table = CharWidthTable;
  // Codes below 32 keep their entries from CharWidthTable, as a font has no widths for them.
  for (std::size_t g = 0; g < kGlyphCount; ++g) table[kFirstGlyphCode + g] = font.widths[g];
  return table;
}

BookCharset ChooseBookCharset(const CharacterCounts& counts) {
  std::shared_ptr<const BookFont> last;  // the font of the last set that fits
  std::array<char32_t, kSetCodes> lastCharacters{};
  // The test makes the candidate's whole font, because the compressed size is known only after
  // compressing. It also remembers the font that fitted, to save making it a second time.
  BookCharset charset = ChooseCharset(counts, [&](const BookCharset& candidate) {
    auto font = std::make_shared<const BookFont>(MakeBookFont(candidate));
    if (!FontFits(*font)) return false;
    last = std::move(font);
    lastCharacters = candidate.characters();
    return true;
  });
  // The last candidate that fitted need not be the set returned, so the font is attached only when
  // their characters agree. Otherwise the set goes without one and FontOf makes it when asked.
  if (!charset.isWindows1252() && last != nullptr && lastCharacters == charset.characters()) {
    charset.KeepFont(std::move(last));
  }
  return charset;
}

BookFont FontOf(const BookCharset& charset) {
  return charset.font() != nullptr ? *charset.font() : MakeBookFont(charset);
}
