// A book file read the way the reader finds its data: the pointer table of
// the reader image at the front of the file leads to the palette, the
// compressed font, the width and column tables and the start of the text.
// So a book made by an older Quillark shows its own font.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "preview/accept_book_index.h"
#include "preview/byte_view.h"
#include "preview/file_bytes.h"
#include "reader/font/glyph_widths.h"
#include "reader/page_layout.h"

// What the reader loads from its image at start-up.
struct BookFont {
  // Background palette RAM as start-up leaves it: BGR555, the image's
  // colours first, the rest 0.
  std::array<std::uint16_t, 256> palette{};
  std::array<std::uint8_t, kGlyphCount> widths{};         // of codes 32 to 255
  std::array<std::uint16_t, kGlyphCount> firstColumns{};  // into `strip`
  std::vector<std::uint8_t> strip;                        // the decompressed font: 12 palette indices per column
};

// The reading aids a book carries behind its index (reader/aids/aids_layout.h),
// as the reader takes them: all of it or nothing.
struct BookAids {
  std::uint32_t aids = 0;  // BOOK_AID_* bits; 0 when the book has none
  std::uint32_t lines = 0;
  std::vector<std::uint32_t> linesBeforeBlock;
  std::vector<std::uint32_t> chapterLines;
  std::array<std::uint8_t, kScreenWidth> ticks{};
};

// The wide font a book with wide text carries behind its reader extension
// (reader/reader_layout.h), as the reader takes it: all of it or nothing.
// With it, a byte of 0x80 or above and the one after it are one glyph.
struct BookWideFont {
  std::vector<std::uint8_t> widths;    // of each glyph, 1 to 12 columns; empty: no wide font
  std::vector<std::uint16_t> columns;  // 12 per glyph from the left; bit r: row r has ink
  bool present() const { return !widths.empty(); }
};

struct Book {
  Book() = default;
  Book(Book&&) = default;
  Book& operator=(Book&&) = default;

  BookFont font;
  BookWideFont wide;
  // The text from its first byte up to, not including, the NUL that ends
  // it: the first one, or the one at the length the accepted book index
  // gives (AcceptBookIndex). A forged index may cover NULs inside the text:
  // there the reader's lines and forward moves stop, as at the end. The
  // bytes lie in `file`.
  ByteView text;
  // The accepted index's table, which Select and Start follow; empty
  // without one.
  std::vector<ChapterBlock> chapters;
  BookAids aids;
  // The book file's bytes, which `text` views.
  FileBytes file;
};

// The aids of the book whose text starts at `textStart` of `file`, behind
// its accepted book index, by the reader's rules; or none.
BookAids ReadBookAids(ByteView file, std::size_t textStart, const AcceptedBookIndex& index);

// The wide font of the book behind its accepted book index, by the
// reader's rules; or none.
BookWideFont ReadWideFont(ByteView file, const AcceptedBookIndex& index);

// Reads a whole book file. On failure returns false and says in `why` what
// makes the bytes no book (for "FILE is not a book: WHY"). The book keeps
// the file's bytes and its text views them: hand the file over (std::move)
// and a big book is held once, not twice.
bool ReadBook(FileBytes file, Book& book, std::string& why);
bool ReadBook(std::vector<std::uint8_t> file, Book& book, std::string& why);

// The bytes of a file, at most `limit` of them from its start, read in one
// piece when the file tells its size; false with the system's reason in
// `why`.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why,
                   std::size_t limit = static_cast<std::size_t>(-1));
