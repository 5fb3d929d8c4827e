/*
 * Checks the extension block directly behind an accepted index and returns where its data lies,
 * reading header, sizes and checksum in that order because each step relies on the bounds set
 * before it.
 */
#include "preview/accept_extension.h"

#include "builder/book/book_index.h"
#include "reader/reader_layout.h"

std::optional<AcceptedExtension> AcceptExtension(ByteView file, const AcceptedBookIndex& index) {
  if (index.aids == 0) return std::nullopt;
  const std::size_t block = index.end;
  const std::size_t code = block + 4 * READER_EXTENSION_HEADER_WORDS;
  if (code > file.size() || WordAt(file, block) != READER_EXTENSION_SIGNATURE_0 ||
      WordAt(file, block + 4) != READER_EXTENSION_SIGNATURE_1 ||
      WordAt(file, block + 8) != READER_EXTENSION_VERSION) {
    return std::nullopt;
  }
  const std::uint32_t codeBytes = WordAt(file, block + 12), dataBytes = WordAt(file, block + 16);
  if (codeBytes == 0 || codeBytes % 32 != 0 || codeBytes > READER_EXTENSION_CODE_LIMIT) return std::nullopt;
  // `code` is at most the file's size here, so the subtraction cannot wrap, and an oversized D is
  // turned away before it enters the sum.
  if (dataBytes % 4 != 0 || dataBytes >= file.size() - code || code + codeBytes + dataBytes + 4 > file.size()) {
    return std::nullopt;
  }
  const std::size_t data = code + codeBytes, sum = data + dataBytes;
  // Both sizes are multiples of 4, so the division is exact: C = 64 and D = 8 add 18 words to the
  // header's.
  if (WordAt(file, sum) != IndexChecksum(&file[block], (sum - block) / 4)) return std::nullopt;
  return AcceptedExtension{data, dataBytes, sum + 4};
}
