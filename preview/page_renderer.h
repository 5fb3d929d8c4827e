// The console's page, drawn on the host as the reader draws it: 13 lines of
// 12 pixel rows from a position in the text, glyph columns edge to edge,
// nothing from x = 240 on, CR ending a line, the text's NUL ending the text
// (every line after it blank), codes below 32 as 12 blank columns, and in a
// book with wide text its two-byte characters from the book's wide font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/loaded_book.h"

struct Page {
  std::vector<std::uint8_t> pixels;  // 240 x 160 palette indices, row after row
  std::size_t start = 0;             // text offset of the top line
  // Where the page keys lead: the byte after the 13th line, or `start`
  // itself when the page reaches the end of the text.
  std::size_t next = 0;
  bool reachesEnd() const { return next == start; }
};

// Draws the line at `position` of `bytes` into the 12 rows from `row`,
// from column `x` to the screen's edge; returns the position after its CR,
// or that of a NUL, or the end of `bytes` (which ends it as the text's NUL
// does). In a book with a wide font, a byte of 0x80 or above and the next
// (0x80 or above too) are one of its glyphs, in ink on paper; a glyph
// number beyond the font is nothing, and a lead byte whose next byte is
// below 0x80 is left out alone.
std::size_t DrawTextLine(const Book& book, ByteView bytes, std::size_t position, std::uint8_t* row, int x);

// The page whose top line starts at text offset `start`, with the progress
// line under it in a book that has one (aids_renderer.h).
Page RenderPage(const Book& book, std::size_t start);

// The page in the console's colours: BGR555 (red in bits 0-4, green 5-9,
// blue 10-14), one per pixel.
std::vector<std::uint16_t> PageColours(const Book& book, const Page& page);

// The page as 8-bit RGB, three bytes per pixel, each 5-bit level c shown as
// (c << 3) | (c >> 2), as emulators show it.
std::vector<std::uint8_t> PageRgb(const Book& book, const Page& page);
