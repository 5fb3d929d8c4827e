// Reading the files the image tests look at, and the words inside them.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> ReadTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The little-endian 32-bit word at `offset`.
inline std::uint32_t Word(const std::vector<std::uint8_t>& image, std::size_t offset) {
  return image[offset] | image[offset + 1] << 8 | image[offset + 2] << 16 |
         static_cast<std::uint32_t>(image[offset + 3]) << 24;
}

inline std::string ReadTestText(const std::string& path) {
  const auto bytes = ReadTestFile(path);
  return {bytes.begin(), bytes.end()};
}
