#include "preview/reader_moves.h"

#include "preview/page_renderer.h"
#include "preview/page_steps.h"

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kChapterMark = '~';

// Just past the next CR from `position`; false when the text ends first.
bool SkipLine(const std::vector<std::uint8_t>& text, std::size_t& position) {
  while (position < text.size()) {
    if (text[position++] == kCr) return true;
  }
  return false;
}

// Back to the `count`-th line start before `position`, or to the start.
std::size_t StepBackLines(const std::vector<std::uint8_t>& text, std::size_t position, int count) {
  while (position > 0) {
    --position;
    if (position > 0 && text[position - 1] == kCr && --count == 0) return position;
  }
  return 0;
}

}  // namespace

std::size_t MoveReadingPosition(const std::vector<std::uint8_t>& text, std::size_t position,
                                ReaderKey key) {
  switch (key) {
    case ReaderKey::kDown: {
      std::size_t next = position;
      return SkipLine(text, next) && next < text.size() ? next : position;
    }
    case ReaderKey::kUp: return StepBackLines(text, position, 1);
    case ReaderKey::kA: return NextPageStart(text, position);
    case ReaderKey::kB: return StepBackLines(text, position, kLinesPerPage);
    case ReaderKey::kSelect:
      for (std::size_t next = position; SkipLine(text, next);) {
        if (next < text.size() && text[next] == kChapterMark) return next;
      }
      return position;
    case ReaderKey::kStart:
      while (position > 0) {
        --position;
        if (position > 0 && text[position] == kChapterMark && text[position - 1] == kCr) {
          return position;
        }
      }
      return 0;
  }
  return position;
}
