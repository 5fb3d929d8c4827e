#include "preview/page_steps.h"

#include <algorithm>
#include <cstring>

#include "preview/page_renderer.h"
#include "reader/reader_layout.h"

std::size_t NextLineStart(ByteView text, std::size_t position) {
  if (position >= text.size()) return text.size();
  const std::uint8_t* from = text.data() + position;
  const std::size_t left = text.size() - position;
  const void* cr = std::memchr(from, CHAR_CR, left);
  const std::size_t line = cr != nullptr ? static_cast<const std::uint8_t*>(cr) - from + 1 : left;
  const void* nul = std::memchr(from, 0, line);
  return position + (nul != nullptr ? static_cast<const std::uint8_t*>(nul) - from : line);
}

// RenderPage's `next` without drawing.
std::size_t NextPageStart(ByteView text, std::size_t start) {
  std::size_t position = start;
  for (int line = 0; line < kLinesPerPage; ++line) position = NextLineStart(text, position);
  return position < text.size() && text[position] != 0 ? position : start;
}

std::size_t StartupPosition(const Book& book, std::uint32_t savedOffset) {
  if (savedOffset >= book.text.size()) return 0;
  std::size_t position = savedOffset;
  while (position > 0 && book.text[position - 1] != CHAR_CR) --position;
  return position;
}

namespace {

constexpr std::uint8_t kCr = 0x0D;

// Pages are found by counting CRs a block at a time, in a loop the compiler
// turns into wide compares (a 32-bit count: std::count's 64-bit one runs at
// a quarter of the speed); a line at a time would cost a call per line.
constexpr std::size_t kCountBlock = 1 << 14;

std::size_t CountCrs(ByteView text, std::size_t from, std::size_t end) {
  std::size_t crs = 0;
  for (std::size_t at = from; at < end; at += kCountBlock) {
    const std::uint8_t* block = text.data() + at;
    const std::size_t size = std::min(kCountBlock, end - at);
    std::uint32_t inBlock = 0;
    for (std::size_t i = 0; i < size; ++i) inBlock += block[i] == kCr;
    crs += inBlock;
  }
  return crs;
}

// Just past the `count`-th CR of text[from, end); false when it has fewer.
bool PastCrs(ByteView text, std::size_t from, std::size_t end, unsigned long long count, std::size_t& past) {
  std::size_t at = from;
  while (count > 0 && end - at > kCountBlock) {
    const std::size_t crs = CountCrs(text, at, at + kCountBlock);
    if (crs >= count) break;
    count -= crs;
    at += kCountBlock;
  }
  for (; count > 0; --count) {
    const void* cr = std::memchr(text.data() + at, kCr, end - at);
    if (cr == nullptr) return false;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - text.data()) + 1;
  }
  past = at;
  return true;
}

// Where the lines from `from` stop: at the first NUL, or the text's end.
std::size_t LinesEnd(ByteView text, std::size_t from) {
  if (from >= text.size()) return text.size();
  const void* nul = std::memchr(text.data() + from, 0, text.size() - from);
  return nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - text.data())
                        : text.size();
}

}  // namespace

// A next page starts just past a page's 13th CR, when that CR is not the
// last byte before the lines stop: page k from `from` starts past the
// 13 (k - 1)-th CR that lies before end - 1.
bool FindPage(const Book& book, std::size_t from, long long number, std::size_t& start, long long& pages) {
  start = from;
  pages = 1;
  if (number <= 1) return number == 1;
  const std::size_t end = LinesEnd(book.text, from);
  if (end <= from + 1) return false;
  const unsigned long long steps = static_cast<unsigned long long>(number - 1);
  // More pages than bytes cannot be; counting stops there.
  const unsigned long long crs = steps > end / kLinesPerPage + 1 ? end + 1ULL : steps * kLinesPerPage;
  if (PastCrs(book.text, from, end - 1, crs, start)) {
    pages = number;
    return true;
  }
  pages = 1 + static_cast<long long>(CountCrs(book.text, from, end - 1) / kLinesPerPage);
  PastCrs(book.text, from, end - 1, static_cast<unsigned long long>(pages - 1) * kLinesPerPage, start);
  return false;
}

long long PageAt(const Book& book, std::size_t position) {
  const std::size_t end = LinesEnd(book.text, 0);
  if (end == 0) return 1;
  return 1 + static_cast<long long>(CountCrs(book.text, 0, std::min(position, end - 1)) / kLinesPerPage);
}
