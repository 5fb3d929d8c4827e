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

// A wide font as the reader takes it (reader_layout.h, "The wide font"):
// the widths of its glyphs and WIDE_GLYPH_COLUMNS columns a glyph.
struct WideFont {
  std::vector<std::uint8_t> widths;
  std::vector<std::uint16_t> columns;
  std::vector<unsigned char> Block() const;  // as a build writes it
};
// The font the wide books of the tests carry: kTestWideGlyphs glyphs, most
// of them 12 columns wide, every tenth 1 to 11, with art of no pattern, so
// that a column or row drawn from the wrong place shows.
inline constexpr int kTestWideGlyphs = 300;
const WideFont& TestWideFont();
// The wide font a built book carries, found as the reader finds it (its
// index, the extension block, the font behind it) but without its checks;
// false when the book has none.
bool WideFontOfBook(const std::vector<std::uint8_t>& file, WideFont& font);
// The two bytes of wide glyph `glyph`.
std::string WideCharacter(int glyph);

// The reader image, the wide `text`, its NUL and what a wide build writes
// behind it with `font` and the reading aids `aids`.
std::vector<std::uint8_t> MakeWideBook(const std::string& text, const WideFont& font = TestWideFont(),
                                       std::uint32_t aids = 0);

// The books a test runs with: without an index, with one, and with the
// index, extension and TestWideFont of a wide book.
enum class BookKind { kPlain, kIndexed, kWide };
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
// With `wide`, as a wide book with that font draws it: a byte of 0x80 or
// above and a second one give a glyph of it, drawn in WIDE_INK where its
// columns have ink (nothing for a glyph beyond the font); a lead byte with
// no second one is left out.
ExpectedPage RenderExpectedPage(const std::string& text, std::size_t offset, const WideFont* wide = nullptr);
// The font RenderExpectedPage draws books of `kind` with.
const WideFont* WideFontOf(BookKind kind);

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
