/*
 * Works out and writes the bytes that follow a text's NUL: padding, a header, two chapter
 * positions for each block of text, an aids word when there are aids, and a checksum.
 * BookIndexBytes predicts the size of what MakeBookIndex builds, and LongestIndexedText searches
 * with that prediction, so a change of layout must be made in both.
 */
#include "builder/book/book_index.h"

#include <algorithm>

#include "reader/image/reader_image.h"
#include "reader/reader_layout.h"

namespace {

std::uint32_t BlockCount(std::uint32_t textLength) {
  return (textLength + BOOK_INDEX_BLOCK - 1) / BOOK_INDEX_BLOCK;
}

// Text offset of the index: the first multiple of the alignment after the NUL.
std::uint32_t IndexOffset(std::uint32_t textLength) {
  // An alignment of 4, for example, takes length 7 to 8 but length 8 to 12, since the NUL itself
  // then sits at 8.
  return (textLength / BOOK_INDEX_ALIGN + 1) * BOOK_INDEX_ALIGN;
}

}  // namespace

void PutWord(std::vector<unsigned char>& bytes, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(word >> (8 * i)));
}

std::uint32_t IndexChecksum(const unsigned char* bytes, std::size_t words) {
  std::uint32_t checksum = 0;
  for (std::size_t i = 0; i < 4 * words; i += 4) {
    const std::uint32_t word =
        bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<std::uint32_t>(bytes[i + 3]) << 24;
    // Rotating before adding makes the order count: words 1, 2 give 4, while 2, 1 give 5.
    checksum = ((checksum << 1) | (checksum >> 31)) + word;
  }
  return checksum;
}

std::size_t BookIndexBytes(std::uint32_t textLength, std::uint32_t aids) {
  const std::size_t padding = IndexOffset(textLength) - textLength - 1;
  // The lone 1 is the checksum; the header count must match the words MakeBookIndex puts before
  // the pairs.
  return padding +
         4 * (BOOK_INDEX_HEADER_WORDS + 2 * std::size_t{BlockCount(textLength)} + 1 + (aids != 0 ? 1 : 0));
}

std::uint32_t LongestIndexedText(long long fileLimit) {
  // The file grows with the text in steps (the index keeps its alignment):
  // the longest text that fits, by halving.
  const auto fits = [fileLimit](long long length) {
    // Sized without aids, so Build checks the whole book again once its extension is known.
    return static_cast<long long>(kReaderImageSize) + length + 1 +
               static_cast<long long>(BookIndexBytes(static_cast<std::uint32_t>(length))) <=
           fileLimit;
  };
  long long low = 0, high = std::min<long long>(fileLimit, 0xFFFFFFFFLL);
  if (!fits(low)) return 0;
  while (low < high) {
    // Rounded up, or low 4 and high 5 would try 4 again without end.
    const long long middle = low + (high - low + 1) / 2;
    if (fits(middle)) low = middle;
    else high = middle - 1;
  }
  return static_cast<std::uint32_t>(low);
}

std::vector<unsigned char> MakeBookIndex(std::uint32_t textLength, const std::vector<std::uint32_t>& chapterLines,
                                         std::uint32_t aids) {
  std::vector<unsigned char> bytes(IndexOffset(textLength) - textLength - 1, BOOK_INDEX_PAD);
  const std::size_t start = bytes.size();
  const std::uint32_t blocks = BlockCount(textLength);
  PutWord(bytes, BOOK_INDEX_SIGNATURE_0);
  PutWord(bytes, BOOK_INDEX_SIGNATURE_1);
  PutWord(bytes, aids != 0 ? BOOK_INDEX_VERSION_AIDS : BOOK_INDEX_VERSION);
  PutWord(bytes, textLength);
  PutWord(bytes, blocks);
  for (std::uint32_t block = 0; block < blocks; ++block) {
    // Chapter lines inside the block appear in neither word: with lines at 10, 50, 120 and 200, a
    // block from 100 to 199 gets 50 and 200.
    const std::uint32_t first = block * BOOK_INDEX_BLOCK, behind = first + BOOK_INDEX_BLOCK;
    // The last chapter line before the block (0, the text's start, where
    // Start goes when there is none), and the first one behind it.
    auto before = std::lower_bound(chapterLines.begin(), chapterLines.end(), first);
    std::uint32_t last = 0;
    if (before != chapterLines.begin()) last = *(before - 1);
    auto after = std::lower_bound(chapterLines.begin(), chapterLines.end(), behind);
    PutWord(bytes, last);
    PutWord(bytes, after != chapterLines.end() ? *after : BOOK_INDEX_NONE);
  }
  if (aids != 0) PutWord(bytes, aids);
  // Summed before it is appended, from the first signature on, leaving out the padding.
  PutWord(bytes, IndexChecksum(bytes.data() + start, (bytes.size() - start) / 4));
  return bytes;
}

int WriteBookIndex(std::FILE* output, std::uint32_t textLength, const std::vector<std::uint32_t>& chapterLines,
                   std::uint32_t aids) {
  if (output == nullptr) return -1;
  const std::vector<unsigned char> bytes = MakeBookIndex(textLength, chapterLines, aids);
  std::fwrite(bytes.data(), 1, bytes.size(), output);
  return 0;
}
