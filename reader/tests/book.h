// Test books and what a reader should see of them: the built reader image
// with a text behind it, and the expected page drawn on the host from the
// same glyph strip, pixel by pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/book_bytes.h"  // ChapterLinesOf, IndexBehind

// The 8192-byte reader image as the build made it.
const std::vector<std::uint8_t>& ReaderImageBytes();

// A 32-bit little-endian word of the reader image.
std::uint32_t ImageWord(std::size_t offset);

// The reader image, then `text` (CR-ended lines), then one NUL: a book as
// an older builder made it, without an index.
std::vector<std::uint8_t> MakeBook(const std::string& text);

// The same with the book index behind the NUL, as the builder writes it.
std::vector<std::uint8_t> MakeIndexedBook(const std::string& text);

// The same with the reading aids `aids` (BOOK_AID_* bits; 0 gives
// MakeIndexedBook's book), as a build with --progress or --menus writes it.
std::vector<std::uint8_t> MakeAidsBook(const std::string& text, std::uint32_t aids);


// The books a test runs with: without an index and with one.
enum class BookKind { kPlain, kIndexed };
const char* BookKindName(BookKind kind);
std::vector<std::uint8_t> MakeBook(const std::string& text, BookKind kind);

// Where a linked symbol of the reader lies: its cartridge address, or for
// one of reader_iwram.S its address in internal work RAM, where it runs.
std::uint32_t SymbolAddress(const std::string& name);

// The console's view of a page of `text` from byte `offset`: 13 lines of
// 12 rows, glyph columns edge to edge, CR ending a line, the NUL ending the
// text, codes below 32 as 12 blank columns, nothing right of x = 239.
struct ExpectedPage {
  std::vector<std::uint8_t> pixels;  // 240 x 160 palette indices
  std::size_t nextPageStart = 0;     // `offset` when the page reaches the end
};
ExpectedPage RenderExpectedPage(const std::string& text, std::size_t offset);

// Lines "Line N of the book." for N = 1 to `count`, each ended by CR.
std::string NumberedLines(int count);

// `pages` pages of 13 lines, each 240 pixels of the widest glyph (14
// pixels) and the narrowest (2): the most columns a page can draw.
std::string DensestPages(int pages);

// The offset of the start of line `line` (0 = the first) of `text`.
std::size_t LineStart(const std::string& text, int line);

// The save offset that save bytes 8 to 11 hold.
std::uint32_t SavedOffset(const std::vector<std::uint8_t>& save);
// Save memory holding the signature and `offset`.
std::vector<std::uint8_t> SignedSave(std::uint32_t offset, const char* signature = "FolioVwr");
