// PNG files read back as pixels, for the tests of the pictures the preview
// writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngPixels {
  int width = 0;
  int height = 0;
  int channels = 0;               // as the file stores them
  std::vector<std::uint8_t> rgb;  // 8-bit RGB, three bytes per pixel, row after row
};

// The picture in the PNG file at `path`; width and height 0 (and a test
// failure) when it cannot be read or decoded.
PngPixels ReadPng(const std::string& path);
