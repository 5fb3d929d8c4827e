#include "reader/image/lz77.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Cost of each block in the stream, in bits: its bytes plus its flag bit.
// The stream is ceil(total bits / 8) bytes after the header, so the parse
// with the fewest bits is the shortest stream.
constexpr std::size_t kLiteralBits = 9;
constexpr std::size_t kMatchBits = 17;

struct Match {
  std::size_t length = 0;
  std::size_t distance = 0;
};

// Finds, for every position, the longest match within the window and the
// nearest distance that gives it. Candidates come from chains of earlier
// positions that start with the same three bytes, nearest first.
std::vector<Match> FindLongestMatches(const std::vector<std::uint8_t>& data) {
  const std::size_t n = data.size();
  constexpr std::size_t kHashBits = 15;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> head(std::size_t{1} << kHashBits, kNone);
  std::vector<std::size_t> previous(n, kNone);
  std::vector<Match> longest(n);

  auto hash = [&](std::size_t i) {
    const std::uint32_t key = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16);
    return static_cast<std::size_t>((key * 2654435761u) >> (32 - kHashBits));
  };

  for (std::size_t i = 0; i + kLz77MinLength <= n; ++i) {
    const std::size_t h = hash(i);
    const std::size_t limit = std::min(kLz77MaxLength, n - i);
    Match best;
    for (std::size_t j = head[h]; j != kNone && i - j <= kLz77MaxDistance; j = previous[j]) {
      std::size_t length = 0;
      while (length < limit && data[j + length] == data[i + length]) ++length;
      if (length > best.length) {
        best = {length, i - j};
        if (length == limit) break;
      }
    }
    if (best.length >= kLz77MinLength) longest[i] = best;
    previous[i] = head[h];
    head[h] = i;
  }
  return longest;
}

}  // namespace

std::vector<std::uint8_t> Lz77Compress(const std::vector<std::uint8_t>& data) {
  const std::size_t n = data.size();
  if (n > kLz77MaxSize) throw std::length_error("LZ77 input larger than the 24-bit size field");

  // Every shorter prefix of a match is a match at the same distance, so the
  // longest match at each position gives all the choices there. bits[i] is
  // the least cost of encoding data[i..n); step[i] the block length that
  // achieves it (1 for a literal).
  const std::vector<Match> longest = FindLongestMatches(data);
  std::vector<std::size_t> bits(n + 1, 0);
  std::vector<std::size_t> step(n + 1, 1);
  for (std::size_t i = n; i-- > 0;) {
    bits[i] = kLiteralBits + bits[i + 1];
    step[i] = 1;
    for (std::size_t length = kLz77MinLength; length <= longest[i].length; ++length) {
      const std::size_t cost = kMatchBits + bits[i + length];
      if (cost < bits[i]) {
        bits[i] = cost;
        step[i] = length;
      }
    }
  }

  std::vector<std::uint8_t> out = {kLz77Type, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                   static_cast<std::uint8_t>(n >> 16)};
  std::size_t flagIndex = 0;
  int blocksInGroup = 8;
  for (std::size_t i = 0; i < n; i += step[i]) {
    if (blocksInGroup == 8) {
      flagIndex = out.size();
      out.push_back(0);
      blocksInGroup = 0;
    }
    if (step[i] == 1) {
      out.push_back(data[i]);
    } else {
      const std::size_t lengthField = step[i] - kLz77MinLength;
      const std::size_t distanceField = longest[i].distance - 1;
      out[flagIndex] |= static_cast<std::uint8_t>(0x80 >> blocksInGroup);
      out.push_back(static_cast<std::uint8_t>((lengthField << 4) | (distanceField >> 8)));
      out.push_back(static_cast<std::uint8_t>(distanceField));
    }
    ++blocksInGroup;
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> Lz77Decompress(const std::vector<std::uint8_t>& stream) {
  if (stream.size() < kLz77HeaderSize || stream[0] != kLz77Type) return std::nullopt;
  const std::size_t size = stream[1] | (stream[2] << 8) | (stream[3] << 16);
  std::vector<std::uint8_t> out;
  out.reserve(size);

  std::size_t in = kLz77HeaderSize;
  while (out.size() < size) {
    if (in >= stream.size()) return std::nullopt;
    const std::uint8_t flags = stream[in++];
    for (int block = 0; block < 8 && out.size() < size; ++block) {
      if ((flags & (0x80 >> block)) == 0) {
        if (in >= stream.size()) return std::nullopt;
        out.push_back(stream[in++]);
        continue;
      }
      if (in + 2 > stream.size()) return std::nullopt;
      const std::size_t length = (stream[in] >> 4) + kLz77MinLength;
      const std::size_t distance = (((stream[in] & 0x0F) << 8) | stream[in + 1]) + 1;
      in += 2;
      if (distance > out.size()) return std::nullopt;
      // The console stops at the size in the header, even inside a copy.
      for (std::size_t k = 0; k < length && out.size() < size; ++k) {
        out.push_back(out[out.size() - distance]);
      }
    }
  }
  return out;
}
