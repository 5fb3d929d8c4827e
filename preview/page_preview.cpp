/*
 * Finds a book's page starts once, at loading, then answers page lookups, key moves and screen
 * requests from the same book. Positions are byte offsets into the book's text. The page starts
 * come from pressing A repeatedly, and PageOf's binary search needs them in ascending order.
 */
#include "preview/page_preview.h"

#include <algorithm>

#include "preview/page_renderer.h"
#include "preview/page_steps.h"

bool PagePreview::Load(const std::vector<std::uint8_t>& file, std::string& why) {
  book_ = Book();
  pageStarts_.clear();
  if (!ReadBook(file, book_, why)) return false;
  // The start is stored before the first move, so a loaded book has at least one page; a move that
  // stays put marks the last.
  for (std::size_t start = 0;;) {
    pageStarts_.push_back(start);
    std::size_t next = MoveReadingPosition(book_.text, start, ReaderKey::kA, book_.chapters);
    if (next == start) break;
    start = next;
  }
  return true;
}

bool PagePreview::PageStart(long long number, std::size_t& start) const {
  if (number < 1 || static_cast<unsigned long long>(number) > pageStarts_.size()) return false;
  start = pageStarts_[static_cast<std::size_t>(number - 1)];
  return true;
}

std::size_t PagePreview::PageOf(std::size_t position) const {
  // The count of starts at or before the position is the page number, from 1: with starts 0, 500
  // and 900, position 500 gives 2.
  return static_cast<std::size_t>(std::upper_bound(pageStarts_.begin(), pageStarts_.end(), position) -
                                  pageStarts_.begin());
}

std::size_t PagePreview::Move(std::size_t position, ReaderKey key) const {
  return MoveReadingPosition(book_.text, position, key, book_.chapters);
}

std::vector<std::uint8_t> PagePreview::ScreenRgb(std::size_t position) const {
  return PageRgb(book_, RenderPage(book_, position));
}

std::vector<std::uint8_t> PagePreview::Screen(std::size_t position) const {
  const std::vector<std::uint8_t> rgb = ScreenRgb(position);
  std::vector<std::uint8_t> rgba;
  rgba.reserve(rgb.size() / 3 * 4);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 0xFF});
  }
  return rgba;
}

std::string PagePreview::ScreenText(std::size_t position) const {
  const ByteView text = book_.text;
  // Both ends are clamped to the text, so a position beyond it gives an empty string.
  std::size_t end = std::min(position, text.size());
  for (int line = 0; line < kLinesPerPage && end < text.size(); ++line) {
    end = NextLineStart(text, end);
  }
  const std::size_t start = std::min(position, text.size());
  return std::string(text.begin() + static_cast<std::ptrdiff_t>(start),
                     text.begin() + static_cast<std::ptrdiff_t>(end));
}
