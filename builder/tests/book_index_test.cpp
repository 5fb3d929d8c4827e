/*
 * Checks the index that follows a book's text: its place, header, chapter table, checksum, size
 * limit and writing to a stream. The tests build the bytes in memory from a text length and a list
 * of chapter offsets, so no text is needed. They skip the padding to find the index, then read its
 * little-endian words and compare them with values worked out separately here. The stream test
 * compares what was written with the same bytes made in memory.
 */
#include "builder/book/book_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "reader/image/reader_image.h"
#include "reader/reader_layout.h"

namespace {

// Reads a little-endian word. The top byte is widened to unsigned before its shift, since shifting
// 128 or more by 24 would not fit a signed int; at() throws if the index is shorter than expected.
std::uint32_t WordAt(const std::vector<unsigned char>& bytes, std::size_t at) {
  return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
         static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
}

// Where the index starts in MakeBookIndex's bytes: behind the padding.
std::size_t IndexStart(const std::vector<unsigned char>& bytes) {
  // The scan stops at the signature's 'Q', so it needs a padding byte of another value. Bytes that
  // are all padding give their size.
  std::size_t at = 0;
  while (at < bytes.size() && bytes[at] == BOOK_INDEX_PAD) ++at;
  return at;
}

TEST(BookIndex, SitsAtTheFirstAlignedPlaceBehindTheNulWithItsHeaderAndChecksum) {
  // Lengths on both sides of the alignment: with 2047 the NUL is the last byte before 2048 and no
  // padding follows, while with 2048 the NUL takes that place and 2047 bytes of padding lead to
  // 4096.
  for (std::uint32_t length : {0u, 1u, 2046u, 2047u, 2048u, 16383u, 16384u, 16385u, 100000u}) {
    SCOPED_TRACE(length);
    const std::vector<unsigned char> bytes = MakeBookIndex(length, {});
    ASSERT_EQ(bytes.size(), BookIndexBytes(length));
    const std::size_t start = IndexStart(bytes);
    // Text offset of the index: the NUL is at `length`, the padding behind it.
    const std::size_t offset = length + 1 + start;
    EXPECT_EQ(offset % BOOK_INDEX_ALIGN, 0u);
    EXPECT_LT(start, std::size_t{BOOK_INDEX_ALIGN});
    EXPECT_EQ(WordAt(bytes, start), std::uint32_t{BOOK_INDEX_SIGNATURE_0});
    EXPECT_EQ(std::string(bytes.begin() + start, bytes.begin() + start + 8), "QuillIdx");
    EXPECT_EQ(WordAt(bytes, start + 8), std::uint32_t{BOOK_INDEX_VERSION});
    EXPECT_EQ(WordAt(bytes, start + 12), length);
    const std::uint32_t blocks = WordAt(bytes, start + 16);
    EXPECT_EQ(blocks, (length + BOOK_INDEX_BLOCK - 1) / BOOK_INDEX_BLOCK);
    const std::size_t end = start + 4 * (BOOK_INDEX_HEADER_WORDS + 2 * blocks);
    ASSERT_EQ(bytes.size(), end + 4);
    std::uint32_t sum = 0;
    // The sum is rotated left by one bit before each word is added, so the order of words counts:
    // 1, 2 gives 4, but 2, 1 gives 5. Padding is not covered.
    for (std::size_t at = start; at < end; at += 4) sum = (sum << 1 | sum >> 31) + WordAt(bytes, at);
    EXPECT_EQ(WordAt(bytes, end), sum);
  }
}

// With reading aids the index is of version 2 and holds them in one word
// between the block table and the checksum, which covers it.
TEST(BookIndex, WithAidsIsVersionTwoWithTheAidsBeforeTheChecksum) {
  for (std::uint32_t aids : {1u, 2u, 3u}) {
    for (std::uint32_t length : {0u, 2047u, 16385u}) {
      SCOPED_TRACE(std::to_string(aids) + " " + std::to_string(length));
      const std::vector<unsigned char> plain = MakeBookIndex(length, {});
      const std::vector<unsigned char> bytes = MakeBookIndex(length, {}, aids);
      ASSERT_EQ(bytes.size(), BookIndexBytes(length, aids));
      ASSERT_EQ(bytes.size(), plain.size() + 4);
      const std::size_t start = IndexStart(bytes), end = bytes.size() - 4;
      EXPECT_EQ(WordAt(bytes, start + 8), std::uint32_t{BOOK_INDEX_VERSION_AIDS});
      EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + start + 8, bytes.begin()));
      // Skips the version word, which differs, and stops before the plain index's checksum, which
      // differs with it.
      EXPECT_TRUE(std::equal(plain.begin() + start + 12, plain.end() - 4, bytes.begin() + start + 12));
      EXPECT_EQ(WordAt(bytes, end - 4), aids);
      EXPECT_EQ(WordAt(bytes, end), IndexChecksum(&bytes[start], (end - start) / 4));
    }
  }
}

// For each block: the last chapter line before it (or 0) and the first
// behind it (or none), against a walk over the list.
TEST(BookIndex, TablesGiveTheChapterLinesAroundEachBlock) {
  std::mt19937 random(7);
  // Five whole blocks and a short sixth, hence the six table entries read below.
  const std::uint32_t length = 5 * BOOK_INDEX_BLOCK + 77;
  const std::vector<std::vector<std::uint32_t>> lists = {
      {},
      {0},
      {0, 5},
      {BOOK_INDEX_BLOCK - 1, BOOK_INDEX_BLOCK, BOOK_INDEX_BLOCK + 1},
      {3 * BOOK_INDEX_BLOCK},
      {length - 2},
  };
  std::vector<std::vector<std::uint32_t>> all = lists;
  for (int i = 0; i < 20; ++i) {
    std::vector<std::uint32_t> list;
    // Each step is at least 1, so the offsets ascend without duplicates, as both walks below
    // require.
    for (std::uint32_t at = random() % 9000; at < length; at += 1 + random() % 20000) list.push_back(at);
    all.push_back(list);
  }
  for (const auto& chapters : all) {
    const std::vector<unsigned char> bytes = MakeBookIndex(length, chapters);
    const std::size_t table = IndexStart(bytes) + 4 * BOOK_INDEX_HEADER_WORDS;
    for (std::uint32_t block = 0; block < 6; ++block) {
      std::uint32_t before = 0, after = BOOK_INDEX_NONE;
      for (std::uint32_t c : chapters) {
        if (c < block * BOOK_INDEX_BLOCK) before = c;
      }
      // Walking backwards, the last match kept is the nearest. A chapter inside the block itself
      // counts for neither side: with one at the start of block 3 only, block 3 has 0 and none.
      for (auto c = chapters.rbegin(); c != chapters.rend(); ++c) {
        if (*c >= (block + 1) * BOOK_INDEX_BLOCK) after = *c;
      }
      EXPECT_EQ(WordAt(bytes, table + 8 * block), before) << "block " << block;
      EXPECT_EQ(WordAt(bytes, table + 8 * block + 4), after) << "block " << block;
    }
  }
}

TEST(BookIndex, LongestIndexedTextFillsTheLimitExactly) {
  // The first limit holds just an empty text: the 8192-byte image, the index at 2048 and its 24
  // bytes. One character more would add an 8-byte table entry.
  for (long long limit : {8192LL + 2048 + 24, 8192LL + 4096 + 40, 256LL * 1024, 32LL * 1024 * 1024}) {
    SCOPED_TRACE(limit);
    const std::uint32_t length = LongestIndexedText(limit);
    const auto size = [](std::uint32_t n) {
      return static_cast<long long>(kReaderImageSize) + n + 1 + BookIndexBytes(n);
    };
    EXPECT_LE(size(length), limit);
    // Padding absorbs growth up to the next boundary and the file never shrinks as the text grows,
    // so testing one more byte is enough.
    EXPECT_GT(size(length + 1), limit);
  }
  // A limit below the image's own size gives 0 too, so 0 does not prove that an empty book fits.
  EXPECT_EQ(LongestIndexedText(100), 0u);
}

TEST(BookIndex, WritesItsBytesAndRefusesAMissingStream) {
  EXPECT_EQ(WriteBookIndex(nullptr, 10, {}), -1);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(WriteBookIndex(out, 3000, {0, 2000}), 0);
  std::rewind(out);
  std::vector<unsigned char> written;
  // The int keeps a 0xFF byte distinct from EOF.
  for (int c; (c = std::fgetc(out)) != EOF;) written.push_back(static_cast<unsigned char>(c));
  std::fclose(out);
  EXPECT_EQ(written, MakeBookIndex(3000, {0, 2000}));
}

}  // namespace
