// Reading the files the image tests look at.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> ReadTestFile(const std::string& path) {
  // Binary mode keeps line endings as they are. A file that cannot be opened gives an empty
  // vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string ReadTestText(const std::string& path) {
  const auto bytes = ReadTestFile(path);
  return {bytes.begin(), bytes.end()};
}
