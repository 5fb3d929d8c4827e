// Fuzz target: any file read as a book, and when it reads as one, its pages
// drawn, with the reading aids it carries. The sanitizers watch every read
// of the font, the text and the aids; what must hold besides: a page's
// bottom rows stay blank (but for the progress line), the page keys lead to
// the start of a line inside the text (or stay on the last page), and a
// saved offset starts the book on a line start inside the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/properties.h"
#include "preview/aids_renderer.h"
#include "preview/loaded_book.h"
#include "preview/page_renderer.h"
#include "preview/page_steps.h"
#include "reader/aids/aids_layout.h"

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
    Page page = RenderPage(book, start);
    const std::size_t blankEnd = (book.aids.aids & BOOK_AID_PROGRESS_LINE) != 0
                                     ? std::size_t{AIDS_TICK_ROW} * kScreenWidth
                                     : page.pixels.size();
    for (std::size_t i = std::size_t{kLinesPerPage} * kGlyphRows * kScreenWidth; i < blankEnd; ++i) {
      if (page.pixels[i] != 0) ReportFault("RenderPage", "a pixel below the 13th line", size);
    }
    if (book.aids.aids != 0) {
      Page aids = page;
      DrawProgressLine(book, aids);
      DrawWhereBox(book, aids);
      const std::uint32_t entries = static_cast<std::uint32_t>(book.aids.chapterLines.size()) + 1;
      DrawChapterList(book, aids, static_cast<std::uint32_t>(size % entries),
                      static_cast<std::uint32_t>(StartupPosition(book, static_cast<std::uint32_t>(size))));
      if (ChapterEntryOf(book, static_cast<std::uint32_t>(start)) >= entries ||
          PageNumberOf(book, static_cast<std::uint32_t>(start)) > PageCount(book)) {
        ReportFault("aids", "a chapter or page beyond the book's", size);
      }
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
