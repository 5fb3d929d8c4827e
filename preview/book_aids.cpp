// ReadBookAids: the book index and the reader extension behind it, checked
// as the reader's start-up (reader_iwram.S) and the aids' own start
// (reader/aids/reading_aids.c) check them, so that the preview shows the
// aids exactly when the console does.
#include "book_file.h"

#include "builder/book_index.h"
#include "reader/aids/aids_layout.h"

namespace {

std::uint32_t WordAt(const std::vector<std::uint8_t>& file, std::size_t at) {
  return file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (std::uint32_t{file[at + 3]} << 24);
}

// The book's text is the `length` bytes of `file` from `textStart` on.
struct TextIn {
  const std::vector<std::uint8_t>& file;
  std::size_t textStart;
  std::uint32_t length;

  std::uint8_t operator[](std::uint32_t at) const { return file[textStart + at]; }
};

bool IsChapterLine(const TextIn& text, std::uint32_t at) {
  return at < text.length && text[at] == CHAR_CHAPTER_MARK && at > 0 && text[at - 1] == CHAR_CR;
}

// The block table's entries, each as the reader checks it against the one
// before (reader_iwram.S, FindBookIndex).
bool TableHolds(const std::vector<std::uint8_t>& file, std::size_t table, std::uint32_t blocks,
                const TextIn& text) {
  const std::uint32_t length = text.length;
  for (std::uint32_t block = 0; block < blocks; ++block) {
    const std::uint32_t before = WordAt(file, table + 8 * block), behind = WordAt(file, table + 8 * block + 4);
    const std::uint32_t first = block * BOOK_INDEX_BLOCK, end = first + BOOK_INDEX_BLOCK;
    const std::uint32_t previousBefore = block == 0 ? 0 : WordAt(file, table + 8 * block - 8);
    if (before < previousBefore) return false;
    if (before != previousBefore && (before >= first || !IsChapterLine(text, before))) return false;
    if (behind == BOOK_INDEX_NONE) continue;
    if (behind < end || behind >= length) return false;
    if (block > 0) {
      const std::uint32_t previousBehind = WordAt(file, table + 8 * block - 4);
      if (behind < previousBehind) return false;
      if (behind == previousBehind) continue;
    }
    if (!IsChapterLine(text, behind)) return false;
  }
  return true;
}

}  // namespace

BookAids ReadBookAids(const std::vector<std::uint8_t>& file, std::size_t textStart,
                      std::uint32_t length) {
  BookAids none;
  const TextIn text{file, textStart, length};
  const std::size_t index = textStart + (std::size_t{length} / BOOK_INDEX_ALIGN + 1) * BOOK_INDEX_ALIGN;
  const std::size_t headerBytes = 4 * BOOK_INDEX_HEADER_WORDS;
  if (index + headerBytes > file.size()) return none;
  if (WordAt(file, index) != BOOK_INDEX_SIGNATURE_0 || WordAt(file, index + 4) != BOOK_INDEX_SIGNATURE_1 ||
      WordAt(file, index + 8) != BOOK_INDEX_VERSION_AIDS || WordAt(file, index + 12) != length) {
    return none;
  }
  const std::uint32_t blocks = WordAt(file, index + 16);
  if (blocks != (length + BOOK_INDEX_BLOCK - 1) / BOOK_INDEX_BLOCK) return none;
  const std::size_t table = index + headerBytes, tableEnd = table + 8 * std::size_t{blocks};
  const std::size_t checksum = tableEnd + 4, block = checksum + 4;
  if (checksum + 4 > file.size() || WordAt(file, checksum) != IndexChecksum(&file[index], (checksum - index) / 4)) {
    return none;
  }
  const std::uint32_t aids = WordAt(file, tableEnd);
  if (aids == 0 || !TableHolds(file, table, blocks, text)) return none;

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
    if (text[at] != CHAR_CHAPTER_MARK || (at > 0 && text[at - 1] != CHAR_CR)) return none;
    found.chapterLines.push_back(at);
  }
  found.aids = aids & (BOOK_AID_PROGRESS_LINE | BOOK_AID_MENUS);
  return found;
}
