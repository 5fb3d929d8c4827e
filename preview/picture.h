// Pictures made of console pages: one page enlarged with hard pixels, or a
// contact sheet of several, four to a row with a thin border around each.
#pragma once

#include <cstdint>
#include <vector>

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 8-bit RGB, three bytes per pixel, row after row
};

inline constexpr int kSheetColumns = 4;
// The border's colour; pages themselves are white around their text.
inline constexpr std::uint8_t kBorderLevel = 0x80;

// A 240 x 160 RGB page (as PageRgb gives it), each pixel made a square of
// `scale` x `scale` pixels.
Picture ScaledPage(const std::vector<std::uint8_t>& pageRgb, int scale);

// The pages, each enlarged by `scale`, left to right and top to bottom,
// four to a row (fewer when there are fewer pages). Every page has a
// border of `scale` pixels around it, shared between neighbours; cells of
// the last row without a page are border colour.
Picture ContactSheet(const std::vector<std::vector<std::uint8_t>>& pagesRgb, int scale);

// Width and height of the picture that ContactSheet makes of `pages` pages.
void ContactSheetSize(long long pages, int scale, long long& width, long long& height);
