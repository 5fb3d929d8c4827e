/*
 * Draws the reading aids into a page's pixels and answers the position questions they rest on.
 * Text offsets become line numbers through the per-block line counts, then page numbers, while a
 * search of the sorted chapter lines gives the list entry. The drawing functions read page.start
 * and change only pixels, so a box or list can be drawn again for the same page. Backgrounds are
 * filled before text and marks, which would otherwise be wiped out.
 */
#include "preview/aids_renderer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "reader/aids/aids_layout.h"

namespace {

void FillRows(Page& page, int top, int end, std::uint8_t colour) {
  std::fill(page.pixels.begin() + top * kScreenWidth, page.pixels.begin() + end * kScreenWidth, colour);
}

// `bottom` is exclusive and nothing is clipped: a block too wide for the screen would run on into
// the next row.
void Block(Page& page, int x, int width, int top, int bottom, std::uint8_t colour) {
  for (int y = top; y < bottom; ++y) {
    for (int i = 0; i < width; ++i) page.pixels[y * kScreenWidth + x + i] = colour;
  }
}

void Text(const Book& book, Page& page, ByteView bytes, std::size_t from, int x, int y) {
  DrawTextLine(book, bytes, from, page.pixels.data() + y * kScreenWidth, x);
}

std::vector<std::uint8_t> Bytes(const char* text) {
  return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

// Starts from the stored count for the block and adds the CRs between the block's start and
// `offset`, so less than one block is scanned. The byte at `offset` is not counted, hence a CR
// still belongs to the line it ends.
std::uint32_t LineOf(const Book& book, std::uint32_t offset) {
  const std::uint32_t block = offset >> BOOK_INDEX_BLOCK_BITS;
  // Reached, for example, by an offset equal to the text's length when that is an exact number of
  // blocks.
  if (block >= book.aids.linesBeforeBlock.size()) return book.aids.lines;
  std::uint32_t line = book.aids.linesBeforeBlock[block];
  for (std::uint32_t at = block << BOOK_INDEX_BLOCK_BITS; at < offset; ++at) line += book.text[at] == CHAR_CR;
  return line;
}

std::uint32_t Length(const Book& book) { return static_cast<std::uint32_t>(book.text.size()); }

}  // namespace

std::uint32_t PageNumberOf(const Book& book, std::uint32_t offset) {
  return AidsPageOfLine(LineOf(book, offset), book.aids.lines);
}

std::uint32_t PageCount(const Book& book) { return AidsPageCount(book.aids.lines); }

std::uint32_t ChapterEntryOf(const Book& book, std::uint32_t offset) {
  const std::vector<std::uint32_t>& lines = book.aids.chapterLines;
  // Needs chapterLines in ascending order, which ReadBookAids checks. With chapter lines at 40 and
  // 500, offset 39 gives 0, 40 and 499 give 1, and 500 gives 2.
  return static_cast<std::uint32_t>(std::upper_bound(lines.begin(), lines.end(), offset) - lines.begin());
}

void DrawProgressLine(const Book& book, Page& page) {
  if ((book.aids.aids & BOOK_AID_PROGRESS_LINE) == 0) return;
  // Scales the page's start from the text's length to the screen's width; columns left of the
  // result are inked, the rest show the track.
  const std::uint32_t filled = AidsMulDiv(static_cast<std::uint32_t>(page.start), kScreenWidth, Length(book));
  for (int x = 0; x < kScreenWidth; ++x) {
    page.pixels[AIDS_TICK_ROW * kScreenWidth + x] = book.aids.ticks[x];
    for (int y = AIDS_BAR_ROW; y < AIDS_BAR_ROW + AIDS_BAR_ROWS; ++y) {
      page.pixels[y * kScreenWidth + x] = static_cast<std::uint32_t>(x) < filled ? AIDS_INK : AIDS_TRACK;
    }
  }
}

void DrawWhereBox(const Book& book, Page& page) {
  const std::uint32_t offset = static_cast<std::uint32_t>(page.start);
  const std::uint32_t chapter = ChapterEntryOf(book, offset);
  FillRows(page, AIDS_BOX_TOP, AIDS_BOX_END, 0);
  FillRows(page, AIDS_BOX_TOP, AIDS_BOX_TOP + 1, AIDS_INK);
  // Entry numbers start at 1 for chapters, hence the - 1; the + 1 skips the '~'. Before the first
  // chapter line the title is the text's own first line.
  Text(book, page, book.text, chapter > 0 ? book.aids.chapterLines[chapter - 1] + 1 : 0, AIDS_BOX_TEXT_X,
       AIDS_BOX_TITLE_ROW);
  char line[AIDS_TEXT_BYTES];
  AidsWhereText(line, PageNumberOf(book, offset), PageCount(book), AidsMulDiv(offset, 100, Length(book)));
  Text(book, page, Bytes(line), 0, AIDS_BOX_TEXT_X, AIDS_BOX_PAGE_ROW);
}

void DrawChapterList(const Book& book, Page& page, std::uint32_t cursor, std::uint32_t wayBack) {
  const std::uint32_t entries = static_cast<std::uint32_t>(book.aids.chapterLines.size()) + 1;
  const std::uint32_t current = ChapterEntryOf(book, static_cast<std::uint32_t>(page.start));
  // The list turns by whole screens instead of scrolling. With 13 lines to a screen, cursor 15
  // gives top 13 and stands on the third row.
  const std::uint32_t top = cursor / kLinesPerPage * kLinesPerPage;
  // Clearing the whole screen leaves the rows behind the last entry blank on a short final screen.
  FillRows(page, 0, kScreenHeight, 0);
  for (std::uint32_t line = 0; line < kLinesPerPage && top + line < entries; ++line) {
    const std::uint32_t entry = top + line;
    const int y = static_cast<int>(line) * kGlyphRows;
    if (entry == 0) {
      char back[AIDS_TEXT_BYTES];
      AidsBackText(back, PageNumberOf(book, wayBack));
      Text(book, page, Bytes(back), 0, AIDS_LIST_TEXT_X, y);
    } else {
      Text(book, page, book.text, book.aids.chapterLines[entry - 1] + 1, AIDS_LIST_TEXT_X, y);
    }
    if (entry == cursor) {
      Block(page, AIDS_CURSOR_X, AIDS_CURSOR_WIDTH, y + AIDS_CURSOR_TOP, y + AIDS_CURSOR_BOTTOM, AIDS_INK);
    }
    // Marks the chapter being read, apart from the cursor, and both may fall on one row. Entry 0
    // is left out because `current` is 0 before the first chapter line, where the way back would
    // be marked.
    if (entry == current && entry > 0) {
      Block(page, AIDS_MARK_X, AIDS_MARK_WIDTH, y + AIDS_MARK_TOP, y + AIDS_MARK_BOTTOM, AIDS_MARK);
    }
  }
}
