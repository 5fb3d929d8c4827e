#include "preview/page_steps.h"

#include <cstring>

#include "preview/page_renderer.h"

std::size_t NextLineStart(const std::vector<std::uint8_t>& text, std::size_t position) {
  if (position >= text.size()) return text.size();
  const std::uint8_t* from = text.data() + position;
  const std::size_t left = text.size() - position;
  const void* cr = std::memchr(from, 0x0D, left);
  const std::size_t line = cr != nullptr ? static_cast<const std::uint8_t*>(cr) - from + 1 : left;
  const void* nul = std::memchr(from, 0, line);
  return position + (nul != nullptr ? static_cast<const std::uint8_t*>(nul) - from : line);
}

// RenderPage's `next` without drawing.
std::size_t NextPageStart(const std::vector<std::uint8_t>& text, std::size_t start) {
  std::size_t position = start;
  for (int line = 0; line < kLinesPerPage; ++line) position = NextLineStart(text, position);
  return position < text.size() && text[position] != 0 ? position : start;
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

long long PageAt(const Book& book, std::size_t position) {
  long long page = 1;
  for (std::size_t start = 0;;) {
    const std::size_t next = NextPageStart(book.text, start);
    if (next == start || next > position) return page;
    start = next;
    ++page;
  }
}
