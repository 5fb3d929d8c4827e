// ReadBookAids: the aids' data in the reader extension behind an accepted
// book index, checked as the aids' own start (reader/aids/reading_aids.c)
// checks it, so that the preview shows the aids exactly when the console does.
#include "preview/loaded_book.h"

#include "builder/book/book_index.h"
#include "preview/accept_book_index.h"
#include "preview/accept_extension.h"
#include "reader/aids/aids_layout.h"

BookAids ReadBookAids(ByteView file, std::size_t textStart, const AcceptedBookIndex& index) {
  BookAids none;
  if (index.aids == 0) return none;
  const std::uint32_t length = index.length;
  const std::uint32_t blocks = static_cast<std::uint32_t>(index.blocks.size());
  const std::optional<AcceptedExtension> extension = AcceptExtension(file, index);
  if (!extension) return none;
  const std::size_t data = extension->data;
  const std::uint32_t dataBytes = extension->dataBytes;

  // The data, as the aids' start checks it.
  const std::uint32_t words = dataBytes / 4;
  if (words < AIDS_HEADER_WORDS || WordAt(file, data + 4 * AIDS_BLOCKS) != blocks) return none;
  const std::uint32_t chapters = WordAt(file, data + 4 * AIDS_CHAPTERS);
  if (words - AIDS_HEADER_WORDS < blocks || words - AIDS_HEADER_WORDS - blocks != chapters) return none;
  BookAids found;
  found.lines = WordAt(file, data + 4 * AIDS_LINES);
  for (int x = 0; x < SCREEN_WIDTH; ++x) found.ticks[x] = file[data + 4 * AIDS_TICKS + x];
  for (std::uint32_t i = 0; i < blocks; ++i) {
    found.linesBeforeBlock.push_back(WordAt(file, data + 4 * (AIDS_HEADER_WORDS + i)));
  }
  for (std::uint32_t i = 0; i < chapters; ++i) {
    const std::uint32_t at = WordAt(file, data + 4 * (AIDS_HEADER_WORDS + blocks + i));
    if (at >= length || (i > 0 && at <= found.chapterLines.back())) return none;
    const std::uint8_t* text = &file[textStart];
    if (text[at] != CHAR_CHAPTER_MARK || (at > 0 && text[at - 1] != CHAR_CR)) return none;
    found.chapterLines.push_back(at);
  }
  found.aids = index.aids & (BOOK_AID_PROGRESS_LINE | BOOK_AID_MENUS);
  return found;
}
