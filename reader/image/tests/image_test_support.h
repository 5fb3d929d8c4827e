// Reading the files the image tests look at, and the words inside them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/files.h"

inline std::vector<std::uint8_t> ReadTestFile(const std::string& path) {
  const std::string bytes = ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

// The little-endian 32-bit word at `offset`.
inline std::uint32_t Word(const std::vector<std::uint8_t>& image, std::size_t offset) {
  return image[offset] | image[offset + 1] << 8 | image[offset + 2] << 16 |
         static_cast<std::uint32_t>(image[offset + 3]) << 24;
}
