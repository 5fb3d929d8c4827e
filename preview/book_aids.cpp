// ReadBookAids: the reader extension behind an accepted book index, checked
// as the reader's start-up (LoadExtension, reader_iwram.S) and the aids' own
// start (reader/aids/reading_aids.c) check them, so that the preview shows
// the aids exactly when the console does.
#include "preview/loaded_book.h"

#include "builder/book/book_index.h"
#include "preview/accept_book_index.h"
#include "reader/aids/aids_layout.h"

BookAids ReadBookAids(ByteView file, std::size_t textStart,
                      const AcceptedBookIndex& index) {
  BookAids none;
  if (index.aids == 0) return none;
  const std::uint32_t length = index.length;
  const std::uint32_t blocks = static_cast<std::uint32_t>(index.blocks.size());
  const std::size_t block = index.end;
  // The extension block, as LoadExtension takes it.
  const std::size_t code = block + 4 * READER_EXTENSION_HEADER_WORDS;
  if (code > file.size() || WordAt(file, block) != READER_EXTENSION_SIGNATURE_0 ||
      WordAt(file, block + 4) != READER_EXTENSION_SIGNATURE_1 ||
      WordAt(file, block + 8) != READER_EXTENSION_VERSION) {
    return none;
  }
  const std::uint32_t codeBytes = WordAt(file, block + 12), dataBytes = WordAt(file, block + 16);
  if (codeBytes == 0 || codeBytes % 32 != 0 || codeBytes > READER_EXTENSION_CODE_LIMIT) return none;
  if (dataBytes % 4 != 0 || dataBytes >= file.size() - code || code + codeBytes + dataBytes + 4 > file.size()) {
    return none;
  }
  const std::size_t data = code + codeBytes, sum = data + dataBytes;
  if (WordAt(file, sum) != IndexChecksum(&file[block], (sum - block) / 4)) return none;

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
