/*
 * Decodes an image with stb, copies its pixels into a vector and frees the decoder's buffer.
 */
#include "tests/support/read_png.h"

#include <gtest/gtest.h>

// stb's header-only decoder, compiled here once, private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>

PngPixels ReadPng(const std::string& path) {
  PngPixels png;
  // The last argument forces RGB, so a 4-channel file also yields three bytes per pixel.
  stbi_uc* data = stbi_load(path.c_str(), &png.width, &png.height, &png.channels, 3);
  EXPECT_NE(data, nullptr) << path << ": " << stbi_failure_reason();
  // EXPECT_NE records the failure but carries on, so null must stop here.
  if (data == nullptr) return PngPixels();
  png.rgb.assign(data, data + std::size_t(png.width) * png.height * 3);
  stbi_image_free(data);
  return png;
}
