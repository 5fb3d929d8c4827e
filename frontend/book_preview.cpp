/*
 * Loads a book file into a PagePreview, which the page functions then read without changing to
 * give a scaled picture, a status line and the last page's start.
 */
#include "frontend/book_preview.h"

#include <cstdint>
#include <vector>

#include "frontend/build_messages.h"
#include "preview/loaded_book.h"

bool LoadBookPages(const std::string& bookPath, PagePreview& pages, std::string& why) {
  std::vector<std::uint8_t> bytes;
  std::string reason;
  if (!ReadFileBytes(bookPath, bytes, reason)) {
    why = "cannot read '" + bookPath + "': " + reason;
    return false;
  }
  if (!pages.Load(bytes, reason)) {
    why = NotABookText("'" + bookPath + "'", reason);
    return false;
  }
  return true;
}

Picture PagePicture(const PagePreview& pages, std::size_t position, int scale) {
  return ScaledPage(pages.ScreenRgb(position), scale);
}

std::string PageStatusText(const PagePreview& pages, std::size_t position) {
  return "Page " + std::to_string(pages.PageOf(position)) + " of " + std::to_string(pages.PageCount());
}

std::size_t LastPageStart(const PagePreview& pages) {
  std::size_t start = 0;
  pages.PageStart(static_cast<long long>(pages.PageCount()), start);
  return start;
}

int PreviewScaleForDpi(unsigned dpi) {
  // Adding 48, half of 96, rounds to the nearest whole scale: 120 dpi gives 288 / 96 = 3, while 20
  // dpi gives 88 / 96 = 0, which is raised to 1.
  const int scale = static_cast<int>((2 * dpi + 48) / 96);
  return scale < 1 ? 1 : scale;
}
