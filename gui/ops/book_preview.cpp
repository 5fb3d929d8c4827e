/*
 * Reads a file, parses it as a book and draws page 0, stopping with a message at the first check
 * that fails.
 */
#include "gui/ops/book_preview.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "preview/book_file.h"
#include "preview/page_renderer.h"

bool FirstPagePicture(const std::string& bookPath, int scale, Picture& picture, std::string& why) {
  std::vector<std::uint8_t> bytes;
  std::string reason;
  if (!ReadFileBytes(bookPath, bytes, reason)) {
    why = "cannot read '" + bookPath + "': " + reason;
    return false;
  }
  Book book;
  if (!ReadBook(std::move(bytes), book, reason)) {
    why = "'" + bookPath + "' is not a book: " + reason;
    return false;
  }
  // Assigned only after both checks pass, so a failure leaves picture untouched.
  picture = ScaledPage(PageRgb(book, RenderPage(book, 0)), scale);
  return true;
}
