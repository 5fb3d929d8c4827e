/*
 * Turns the figures counted while a text was wrapped into the block that the console's aids draw
 * from. AidsData lays out counts, ticks and tables. MakeReaderExtensionBlock sets a five-word
 * header and the reader's code before them and a checksum behind.
 */
#include "builder/book/reading_aids.h"

#include "builder/book/book_index.h"
#include "reader/aids/aids_layout.h"

std::uint32_t ReadingAidsOf(BuildFlags flags) {
  return ((flags & ShowProgress) != 0 ? BOOK_AID_PROGRESS_LINE : 0) |
         ((flags & ChapterMenus) != 0 ? BOOK_AID_MENUS : 0);
}

std::vector<unsigned char> MakeReadingAidsBlock(const TextFigures& figures) {
  return MakeReaderExtensionBlock(figures, BOOK_AID_PROGRESS_LINE | BOOK_AID_MENUS);
}

namespace {

std::vector<unsigned char> AidsData(const TextFigures& figures) {
  // Rounded up, so a partly filled last block counts too, while an empty text has none.
  const std::uint32_t blocks = (figures.length + BOOK_INDEX_BLOCK - 1) / BOOK_INDEX_BLOCK;
  std::vector<unsigned char> data;
  PutWord(data, figures.lines);
  PutWord(data, blocks);
  PutWord(data, static_cast<std::uint32_t>(figures.chapterLines.size()));
  // A tick where each chapter starts, at the bar's column for its offset.
  unsigned char ticks[SCREEN_WIDTH] = {};
  // Each offset must lie below the text's length, or its column falls outside the array; chapters
  // close together share one tick.
  for (std::uint32_t at : figures.chapterLines) ticks[AidsMulDiv(at, SCREEN_WIDTH, figures.length)] = AIDS_INK;
  data.insert(data.end(), ticks, ticks + SCREEN_WIDTH);
  for (std::uint32_t block = 0; block < blocks; ++block) {
    // The table must hold exactly the `blocks` entries announced above, even where the counting
    // stopped earlier.
    PutWord(data, block < figures.linesBeforeBlock.size() ? figures.linesBeforeBlock[block] : figures.lines);
  }
  for (std::uint32_t at : figures.chapterLines) PutWord(data, at);
  return data;
}

}  // namespace

std::vector<unsigned char> MakeReaderExtensionBlock(const TextFigures& figures, std::uint32_t aids) {
  std::vector<unsigned char> data;
  if ((aids & (BOOK_AID_PROGRESS_LINE | BOOK_AID_MENUS)) != 0) data = AidsData(figures);
  std::vector<unsigned char> block;
  PutWord(block, READER_EXTENSION_SIGNATURE_0);
  PutWord(block, READER_EXTENSION_SIGNATURE_1);
  PutWord(block, READER_EXTENSION_VERSION);
  PutWord(block, static_cast<std::uint32_t>(kReaderAidsCodeSize));
  PutWord(block, static_cast<std::uint32_t>(data.size()));
  block.insert(block.end(), ReaderAidsCode, ReaderAidsCode + kReaderAidsCodeSize);
  block.insert(block.end(), data.begin(), data.end());
  // The sum is taken over whole words before it is appended, so it covers header, code and data
  // but not itself.
  PutWord(block, IndexChecksum(block.data(), block.size() / 4));
  return block;
}
