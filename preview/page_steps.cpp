#include "page_steps.h"

#include "page_renderer.h"

// RenderPage's `next` without drawing.
std::size_t NextPageStart(const std::vector<std::uint8_t>& text, std::size_t start) {
  std::size_t position = start;
  for (int line = 0; line < kLinesPerPage; ++line) {
    while (position < text.size() && text[position++] != 0x0D) {
    }
  }
  return position < text.size() ? position : start;
}

std::size_t StartupPosition(const Book& book, std::uint32_t savedOffset) {
  if (savedOffset >= book.text.size()) return 0;
  std::size_t position = savedOffset;
  while (position > 0 && book.text[position - 1] != 0x0D) --position;
  return position;
}

bool FindPage(const Book& book, std::size_t from, long long number, std::size_t& start, long long& pages) {
  start = from;
  pages = 1;
  while (pages < number) {
    const std::size_t next = NextPageStart(book.text, start);
    if (next == start) return false;
    start = next;
    ++pages;
  }
  return number >= 1;
}
