/*
 * Enlarges console pages by whole-number pixel repetition and lays them out in one RGB buffer.
 * Both picture makers size the buffer first and then let PutPage write into it. A contact sheet
 * starts out filled with the border colour, so whatever no page covers is the border.
 */
#include "preview/picture.h"

#include <cstring>

#include "preview/page_renderer.h"

namespace {

// Copies `pageRgb` enlarged into `picture` with its top-left corner at (left, top).
void PutPage(const std::vector<std::uint8_t>& pageRgb, int scale, Picture& picture, int left, int top) {
  for (int y = 0; y < kScreenHeight; ++y) {
    // The casts make the offset arithmetic run in std::size_t, so a large sheet does not overflow
    // int.
    std::uint8_t* row = picture.rgb.data() + (std::size_t(top) + std::size_t(y) * scale) * picture.width * 3 +
                        std::size_t(left) * 3;
    std::uint8_t* out = row;
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t* pixel = pageRgb.data() + (std::size_t(y) * kScreenWidth + x) * 3;
      for (int k = 0; k < scale; ++k, out += 3) std::memcpy(out, pixel, 3);
    }
    // The other rows of the enlarged pixel row are copies of the first.
    for (int k = 1; k < scale; ++k) {
      // `row` still marks the start of the finished first row, while `out` has moved to its end.
      std::memcpy(row + std::size_t(k) * picture.width * 3, row, std::size_t(kScreenWidth) * scale * 3);
    }
  }
}

}  // namespace

Picture ScaledPage(const std::vector<std::uint8_t>& pageRgb, int scale) {
  Picture picture;
  picture.width = kScreenWidth * scale;
  picture.height = kScreenHeight * scale;
  picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
  PutPage(pageRgb, scale, picture, 0, 0);
  return picture;
}

void ContactSheetSize(long long pages, int scale, long long& width, long long& height) {
  const long long columns = pages < kSheetColumns ? pages : kSheetColumns;
  // Rounds up: 5 pages give (5 + 3) / 4 = 2 rows.
  const long long rows = (pages + kSheetColumns - 1) / kSheetColumns;
  // Each column brings one border, and the last `scale` closes the far edge: 4 columns at scale 2
  // give 4 * 241 * 2 + 2 = 1930.
  width = columns * (kScreenWidth + 1) * scale + scale;
  height = rows * (kScreenHeight + 1) * scale + scale;
}

Picture ContactSheet(const std::vector<std::vector<std::uint8_t>>& pagesRgb, int scale) {
  long long width = 0, height = 0;
  ContactSheetSize(static_cast<long long>(pagesRgb.size()), scale, width, height);
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.rgb.assign(std::size_t(width) * std::size_t(height) * 3, kBorderLevel);
  for (std::size_t i = 0; i < pagesRgb.size(); ++i) {
    const int column = static_cast<int>(i % kSheetColumns), row = static_cast<int>(i / kSheetColumns);
    PutPage(pagesRgb[i], scale, picture, scale + column * (kScreenWidth + 1) * scale,
            scale + row * (kScreenHeight + 1) * scale);
  }
  return picture;
}
