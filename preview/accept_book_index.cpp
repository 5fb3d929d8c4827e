/*
 * Searches a file for the book index that belongs to a text, trying one aligned offset after
 * another until a candidate passes. AcceptBookIndex supplies the offsets, Candidate reads the
 * fields there, and TableHolds checks the decoded table against the text. The order of the checks
 * matters, since earlier ones bound what later ones read: the length is tied to the offset before
 * the text is read at it, and the table to the file's size before the checksum runs over it.
 */
#include "preview/accept_book_index.h"

#include "builder/book/book_index.h"
#include "reader/reader_layout.h"

std::uint32_t WordAt(ByteView file, std::size_t at) {
  // The top byte is widened first because a value of 0x80 or more, shifted by 24 as an int, would
  // reach the sign bit. Nothing is bounds-checked here; callers make sure of the four bytes.
  return file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (std::uint32_t{file[at + 3]} << 24);
}

namespace {

// Rule 6: a '~' right after a CR (never at the text's first byte: the
// table names that one as 0, which rule 5 takes).
bool IsChapterLine(ByteView file, std::size_t textStart, std::uint32_t at) {
  return at > 0 && file[textStart + at] == CHAR_CHAPTER_MARK && file[textStart + at - 1] == CHAR_CR;
}

// Rules 5 and 6 for the table of an index whose text is `length` bytes.
bool TableHolds(const std::vector<ChapterBlock>& blocks, ByteView file, std::size_t textStart,
                std::uint32_t length) {
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const std::uint32_t first = static_cast<std::uint32_t>(b * BOOK_INDEX_BLOCK), end = first + BOOK_INDEX_BLOCK;
    const std::uint32_t before = blocks[b].before, behind = blocks[b].behind;
    const std::uint32_t previousBefore = b == 0 ? 0 : blocks[b - 1].before;
    if (before < previousBefore) return false;
    // For block 0 both `first` and `previousBefore` are 0, so only 0 passes. The range test runs
    // first and keeps the text read inside the text.
    if (before != previousBefore && (before >= first || !IsChapterLine(file, textStart, before))) return false;
    if (behind == BOOK_INDEX_NONE) continue;
    if (behind < end || behind >= length) return false;
    if (b > 0 && behind < blocks[b - 1].behind) return false;
    // An offset equal to the previous block's was already found to start a chapter line there.
    if (b > 0 && behind == blocks[b - 1].behind) continue;
    if (!IsChapterLine(file, textStart, behind)) return false;
  }
  return true;
}

// The candidate at file offset `at`, by rules 1 to 6.
std::optional<AcceptedBookIndex> Candidate(ByteView file, std::size_t textStart, std::size_t at) {
  const std::size_t header = 4 * BOOK_INDEX_HEADER_WORDS;
  if (file.size() - at < header) return std::nullopt;
  if (WordAt(file, at) != BOOK_INDEX_SIGNATURE_0 || WordAt(file, at + 4) != BOOK_INDEX_SIGNATURE_1)
    return std::nullopt;
  AcceptedBookIndex index;
  index.at = at;
  index.version = WordAt(file, at + 8);
  if (index.version != BOOK_INDEX_VERSION && index.version != BOOK_INDEX_VERSION_AIDS) return std::nullopt;
  index.length = WordAt(file, at + 12);
  // Ties n to this offset: n from 0 to BOOK_INDEX_ALIGN - 1 needs the first boundary, n =
  // BOOK_INDEX_ALIGN the second, as the NUL takes a byte too. It also puts n before `at`, so the
  // next read stays in the file.
  if ((at - textStart) / BOOK_INDEX_ALIGN != std::size_t{index.length} / BOOK_INDEX_ALIGN + 1) return std::nullopt;
  if (file[textStart + index.length] != 0) return std::nullopt;
  const std::uint32_t k = WordAt(file, at + 16);
  // Rounds up in 64 bits, so that an n near the 32-bit limit cannot wrap. BOOK_INDEX_BLOCK bytes
  // give 1 block, one byte more gives 2, and an empty text gives 0.
  if (k != (std::uint64_t{index.length} + BOOK_INDEX_BLOCK - 1) / BOOK_INDEX_BLOCK) return std::nullopt;
  const std::size_t table = at + header, tableEnd = table + 8 * std::size_t{k};
  const std::size_t checksum = tableEnd + (index.version == BOOK_INDEX_VERSION_AIDS ? 4 : 0);
  if (checksum + 4 > file.size()) return std::nullopt;
  // Covers the words from the signature up to the checksum: with k = 3 and an aids word, the
  // header's words plus 7.
  if (WordAt(file, checksum) != IndexChecksum(&file[at], (checksum - at) / 4)) return std::nullopt;
  for (std::uint32_t b = 0; b < k; ++b) {
    index.blocks.push_back({WordAt(file, table + 8 * b), WordAt(file, table + 8 * b + 4)});
  }
  if (!TableHolds(index.blocks, file, textStart, index.length)) return std::nullopt;
  index.aids = index.version == BOOK_INDEX_VERSION_AIDS ? WordAt(file, tableEnd) : 0;
  index.end = checksum + 4;
  return index;
}

}  // namespace

std::optional<AcceptedBookIndex> AcceptBookIndex(ByteView file, std::size_t textStart) {
  // The second condition ends the loop should `at` wrap around.
  for (std::size_t at = textStart + BOOK_INDEX_ALIGN; at < file.size() && at >= textStart;
       at += BOOK_INDEX_ALIGN) {
    if (std::optional<AcceptedBookIndex> index = Candidate(file, textStart, at)) return index;
  }
  return std::nullopt;
}
