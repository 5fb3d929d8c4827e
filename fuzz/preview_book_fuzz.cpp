// Fuzz target: any file read as a book, and when it reads as one, its pages
// drawn. The sanitizers watch every read of the font and the text; what
// must hold besides: a page's bottom rows stay blank, the page keys lead to
// the start of a line inside the text (or stay on the last page), and a
// saved offset starts the book on a line start inside the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/properties.h"
#include "preview/book_file.h"
#include "preview/page_renderer.h"
#include "preview/page_steps.h"

namespace {

bool IsLineStart(const Book& book, std::size_t position) {
  return position == 0 || (position <= book.text.size() && book.text[position - 1] == 0x0D);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Book book;
  std::string why;
  if (!ReadBook(std::vector<std::uint8_t>(data, data + size), book, why)) {
    if (why.empty()) ReportFault("ReadBook", "a file refused without a reason", size);
    return 0;
  }
  std::size_t start = 0;
  for (int pages = 0; pages < 8; ++pages) {
    const Page page = RenderPage(book, start);
    for (std::size_t i = std::size_t{kLinesPerPage} * kGlyphRows * kScreenWidth; i < page.pixels.size(); ++i) {
      if (page.pixels[i] != 0) ReportFault("RenderPage", "a pixel below the 13th line", size);
    }
    if (page.reachesEnd()) break;
    if (page.next <= start || page.next >= book.text.size() || !IsLineStart(book, page.next)) {
      ReportFault("RenderPage", "the next page does not start a line inside the text", size);
    }
    start = page.next;
  }
  // Offsets inside the text, at its end and far beyond it.
  for (std::uint32_t offset : {static_cast<std::uint32_t>(size * 2654435761u % (book.text.size() + 1)),
                               static_cast<std::uint32_t>(book.text.size()), 0xFFFFFFFFu}) {
    if (!IsLineStart(book, StartupPosition(book, offset)) || StartupPosition(book, offset) > book.text.size()) {
      ReportFault("StartupPosition", "a start that is no line start in the text", size);
    }
  }
  return 0;
}
