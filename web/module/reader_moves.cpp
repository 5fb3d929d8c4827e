#include "web/module/reader_moves.h"

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kChapterMark = '~';
constexpr int kLinesPerPage = 13;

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

// Where A leads: past 13 CRs, or `position` itself when the page reaches
// the end of the text (the reader then has no next page).
std::size_t NextPageStart(const std::vector<std::uint8_t>& text, std::size_t position) {
  std::size_t next = position;
  for (int line = 0; line < kLinesPerPage; ++line) {
    if (!SkipLine(text, next)) return position;
  }
  return next < text.size() ? next : position;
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
