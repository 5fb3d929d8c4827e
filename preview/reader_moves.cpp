#include "preview/reader_moves.h"

#include "preview/page_renderer.h"
#include "preview/page_steps.h"
#include "reader/reader_layout.h"

namespace {

constexpr std::uint8_t kCr = CHAR_CR;
constexpr std::uint8_t kChapterMark = CHAR_CHAPTER_MARK;

// Just past the next CR from `position`; false when the text ends first
// (at its end or, in a text a forged index covers, at a NUL).
bool SkipLine(ByteView text, std::size_t& position) {
  while (position < text.size() && text[position] != 0) {
    if (text[position++] == kCr) return true;
  }
  return false;
}

// Back to the `count`-th line start before `position`, or to the start.
std::size_t StepBackLines(ByteView text, std::size_t position, int count) {
  while (position > 0) {
    --position;
    if (position > 0 && text[position - 1] == kCr && --count == 0) return position;
  }
  return 0;
}

}  // namespace

std::size_t MoveReadingPosition(ByteView text, std::size_t position, ReaderKey key,
                                const std::vector<ChapterBlock>& chapters) {
  // With a book index, Select and Start walk the block that holds the
  // position only, then take its table entry.
  const std::size_t block = position / BOOK_INDEX_BLOCK;
  const bool indexed = block < chapters.size();
  switch (key) {
    case ReaderKey::kDown: {
      std::size_t next = position;
      return SkipLine(text, next) && next < text.size() && text[next] != 0 ? next : position;
    }
    case ReaderKey::kUp: return StepBackLines(text, position, 1);
    case ReaderKey::kA: return NextPageStart(text, position);
    case ReaderKey::kB: return StepBackLines(text, position, kLinesPerPage);
    case ReaderKey::kSelect:
      for (std::size_t next = position; SkipLine(text, next);) {
        if (indexed && next >= (block + 1) * BOOK_INDEX_BLOCK) {
          return chapters[block].behind == BOOK_INDEX_NONE ? position : chapters[block].behind;
        }
        if (next < text.size() && text[next] == kChapterMark) return next;
      }
      return position;
    case ReaderKey::kStart: {
      const std::size_t walkEnd = indexed && position > 0 ? block * BOOK_INDEX_BLOCK : 0;
      while (position > walkEnd) {
        --position;
        if (position > 0 && text[position] == kChapterMark && text[position - 1] == kCr) {
          return position;
        }
      }
      return walkEnd == 0 ? 0 : chapters[block].before;
    }
  }
  return position;
}
