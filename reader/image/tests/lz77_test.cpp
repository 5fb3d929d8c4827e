#include "reader/image/lz77.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>

#include "reader/font/glyph_strip.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> RandomBytes(std::size_t n, int alphabet, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % alphabet);
  return bytes;
}

void ExpectRoundTrip(const std::vector<std::uint8_t>& data) {
  const auto stream = Lz77Compress(data);
  const auto decoded = Lz77Decompress(stream);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, data);
}

TEST(Lz77, RoundTripsATableOfInputs) {
  std::vector<std::uint8_t> farRepeat = RandomBytes(4096, 256, 1);
  farRepeat.insert(farRepeat.end(), farRepeat.begin(), farRepeat.begin() + 40);  // only at distance 4096
  std::vector<std::uint8_t> tooFar = RandomBytes(4097, 256, 2);
  tooFar.insert(tooFar.end(), tooFar.begin(), tooFar.begin() + 40);  // only at distance 4097
  const std::vector<std::vector<std::uint8_t>> inputs = {
      {},
      {42},
      Bytes("abcabcabcabcabcabcabcabcabcabc"),
      std::vector<std::uint8_t>(1000, 0),  // overlapping copies at distance 1
      RandomBytes(20000, 256, 3),
      RandomBytes(20000, 3, 4),
      farRepeat,
      tooFar,
      MakeGlyphStrip(),
  };
  for (const auto& data : inputs) ExpectRoundTrip(data);
}

TEST(Lz77, HeaderGivesTypeAndSize) {
  const auto stream = Lz77Compress(std::vector<std::uint8_t>(15552, 7));
  ASSERT_GE(stream.size(), 4u);
  EXPECT_EQ(stream[0], 0x10);
  EXPECT_EQ(stream[1], 0xC0);
  EXPECT_EQ(stream[2], 0x3C);
  EXPECT_EQ(stream[3], 0x00);
}

// The blocks of a well-formed stream: {length, distance}, distance 0 for a literal.
std::vector<std::pair<std::size_t, std::size_t>> Blocks(const std::vector<std::uint8_t>& stream) {
  const std::size_t size = stream[1] | (stream[2] << 8) | (stream[3] << 16);
  std::vector<std::pair<std::size_t, std::size_t>> blocks;
  std::size_t in = 4, out = 0;
  while (out < size) {
    const std::uint8_t flags = stream[in++];
    for (int k = 0; k < 8 && out < size; ++k) {
      if (flags & (0x80 >> k)) {
        blocks.push_back({(stream[in] >> 4) + 3u, (((stream[in] & 0x0F) << 8) | stream[in + 1]) + 1u});
        in += 2;
      } else {
        blocks.push_back({1, 0});
        ++in;
      }
      out += blocks.back().first;
    }
  }
  return blocks;
}

TEST(Lz77, ReachesBackTheWholeWindow) {
  std::vector<std::uint8_t> data = RandomBytes(4096, 256, 5);
  data.insert(data.end(), data.begin(), data.begin() + 18);
  const auto blocks = Blocks(Lz77Compress(data));
  EXPECT_EQ(blocks.back(), (std::pair<std::size_t, std::size_t>{18, 4096}));
}

// The size of the shortest stream for `data`, over every parse: a literal
// or any copy the window holds at each position. The stream's size depends
// on its payload bytes and on its number of blocks (one flag byte per
// eight), so the search keeps the least payload for each block count.
std::size_t ShortestBySearch(const std::vector<std::uint8_t>& data) {
  const std::size_t n = data.size();
  constexpr std::size_t kUnreached = static_cast<std::size_t>(-1);
  // payload[i][b]: least payload bytes for data[0, i) in b blocks.
  std::vector<std::vector<std::size_t>> payload(n + 1, std::vector<std::size_t>(n + 1, kUnreached));
  payload[0][0] = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t b = 0; b < n; ++b) {
      if (payload[i][b] == kUnreached) continue;
      auto reach = [&](std::size_t to, std::size_t bytes) {
        payload[to][b + 1] = std::min(payload[to][b + 1], payload[i][b] + bytes);
      };
      reach(i + 1, 1);
      for (std::size_t distance = 1; distance <= std::min(i, kLz77MaxDistance); ++distance) {
        for (std::size_t length = kLz77MinLength; length <= kLz77MaxLength && i + length <= n; ++length) {
          bool copies = true;
          for (std::size_t k = 0; k < length; ++k) copies &= data[i + k] == data[i + k - distance];
          if (copies) reach(i + length, 2);
        }
      }
    }
  }
  std::size_t best = kUnreached;
  for (std::size_t b = 0; b <= n; ++b) {
    if (payload[n][b] != kUnreached) best = std::min(best, kLz77HeaderSize + payload[n][b] + (b + 7) / 8);
  }
  return best;
}

TEST(Lz77, MatchesExhaustiveSearchOnSmallInputs) {
  std::vector<std::vector<std::uint8_t>> inputs;
  for (std::size_t n = 0; n <= 12; ++n) {
    for (unsigned bits = 0; bits < (1u << n); ++bits) {
      std::vector<std::uint8_t> data;
      for (std::size_t k = 0; k < n; ++k) data.push_back(static_cast<std::uint8_t>('a' + ((bits >> k) & 1)));
      inputs.push_back(data);
    }
  }
  for (unsigned seed = 0; seed < 300; ++seed)
    inputs.push_back(RandomBytes(20 + seed % 20, 2 + seed % 3, 100 + seed));
  inputs.push_back(std::vector<std::uint8_t>(40, 'z'));  // copies longer than 18 must be split
  for (const auto& data : inputs) {
    const auto stream = Lz77Compress(data);
    ASSERT_EQ(stream.size(), ShortestBySearch(data)) << std::string(data.begin(), data.end());
    ASSERT_EQ(Lz77Decompress(stream), data);
  }
}

TEST(Lz77, RejectsMalformedStreams) {
  const std::vector<std::vector<std::uint8_t>> streams = {
      {},
      {0x10, 0x01, 0x00},                                // header cut short
      {0x11, 0x01, 0x00, 0x00, 0x00, 0x41},              // not type 0x10
      {0x10, 0x02, 0x00, 0x00, 0x00, 0x41},              // one of two bytes
      {0x10, 0x03, 0x00, 0x00, 0x80, 0x00},              // copy cut short
      {0x10, 0x04, 0x00, 0x00, 0x40, 0x41, 0x00, 0x01},  // copy from before the start
  };
  for (const auto& stream : streams) EXPECT_FALSE(Lz77Decompress(stream).has_value());
}

TEST(Lz77, StopsAtTheHeaderSizeEvenInsideACopy) {
  // One literal, then a copy of 18 from distance 1; the header asks for 5 bytes.
  const std::vector<std::uint8_t> stream = {0x10, 0x05, 0x00, 0x00, 0x40, 'x', 0xF0, 0x00};
  EXPECT_EQ(Lz77Decompress(stream), Bytes("xxxxx"));
}

TEST(Lz77, RefusesInputBeyondTheSizeField) {
  EXPECT_THROW(Lz77Compress(std::vector<std::uint8_t>(kLz77MaxSize + 1)), std::length_error);
}

}  // namespace
