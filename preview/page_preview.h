// A book's preview, for the page and the dialog: one built book held in
// memory, its pages found once, the reader's moves, and the console's
// screen at any reading position as RGBA pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "preview/loaded_book.h"
#include "preview/reader_moves.h"

class PagePreview {
 public:
  // Reads a cartridge image; false with the reason in `why` when the bytes
  // are no book.
  bool Load(const std::vector<std::uint8_t>& file, std::string& why);

  // How many pages A leads through from the start of the text.
  std::size_t PageCount() const { return pageStarts_.size(); }
  // Where page `number` (1 = the start) begins; false beyond the last page.
  bool PageStart(long long number, std::size_t& start) const;
  // The page a position lies on: that of the last page start at or before it.
  std::size_t PageOf(std::size_t position) const;

  std::size_t Move(std::size_t position, ReaderKey key) const;

  // The screen with its top line at `position`: 240 x 160 pixels, three
  // bytes each (red, green, blue), as PageRgb gives them.
  std::vector<std::uint8_t> ScreenRgb(std::size_t position) const;

  // The screen with its top line at `position`: 240 x 160 pixels, four
  // bytes each (red, green, blue, 255), each 5-bit level c as
  // (c << 3) | (c >> 2), as emulators show it.
  std::vector<std::uint8_t> Screen(std::size_t position) const;

  // The text of the screen's lines at `position`, as the book holds it
  // (Windows-1252, each line ended by CR), for those who cannot see it.
  std::string ScreenText(std::size_t position) const;

 private:
  Book book_;
  std::vector<std::size_t> pageStarts_;
};
