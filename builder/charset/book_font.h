// The reader image for a book in a character set of its own: the image
// that starts every book, with the set's glyph widths, column offsets,
// palette and compressed font written over the Windows-1252 ones, at the
// places the image's own PointerTable gives. Header, code and layout stay
// as they are, and so does the size of the decompressed font, so the
// reader runs it unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "builder/charset/book_charset.h"
#include "reader/font/glyph_strip.h"
#include "reader/image/reader_image.h"

struct BookFont {
  std::array<std::uint8_t, kGlyphCount> widths{};  // of codes 32 to 255
  std::array<std::uint16_t, kPaletteColours> palette{};
  std::vector<std::uint8_t> compressed;  // the strip, LZ77 as the BIOS reads it
  std::size_t columns = 0;               // the strip columns the glyphs fill
};

// The font of `charset` (ASCII and the set's glyphs; codes it leaves free
// are blank and 2 pixels wide), with the font art's palette.
BookFont MakeBookFont(const BookCharset& charset);

// Bytes the image has for the compressed font: from where its PointerTable
// puts the font up to the save-type id behind it.
std::size_t FontRoom();

// Whether `font` fits the image: its glyphs within the strip's columns and
// its compressed block within FontRoom().
bool FontFits(const BookFont& font);

// The reader image with `font` in place of the Windows-1252 font.
std::array<unsigned char, kReaderImageSize> MakeBookImage(const BookFont& font);

// `image` (a reader image) with its palette made smooth (SmoothPalette):
// the same font in grey levels.
void MakeImageSmooth(std::array<unsigned char, kReaderImageSize>& image);

// The desktop width table of `font`, as CharWidthTable is of the image's
// own font.
std::array<int, 256> BookWidthTable(const BookFont& font);

// ChooseCharset with the room of the image: the set whose font fits; the
// set keeps its font.
BookCharset ChooseBookCharset(const CharacterCounts& counts);

// The font of `charset`: the one it keeps, or MakeBookFont's.
BookFont FontOf(const BookCharset& charset);
