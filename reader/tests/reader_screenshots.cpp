// Screenshots of the reader from the emulator's frame buffer: the first
// page of a book, and the page after a few key presses (A three times,
// then Down twice).
//
// usage: reader_screenshots BOOK.gba OUTDIR
// writes OUTDIR/reader-first-page.png and OUTDIR/reader-after-keys.png

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console.h"
#include "reader/reader_layout.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BOOK.gba OUTDIR\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> book{std::istreambuf_iterator<char>(in), {}};
  if (book.size() <= IMAGE_BYTES) {
    std::fprintf(stderr, "%s is not a book\n", argv[1]);
    return 1;
  }
  const std::string dir = argv[2];
  Console console(book, BootMode::kCartridge);
  if (!console.WaitForFirstPage()) return 1;
  console.RunFrames(1);  // the frame buffer shows the page from the next frame on
  bool written = console.WriteScreenshot(dir + "/reader-first-page.png");
  for (std::uint32_t keys : {KEY_A, KEY_A, KEY_A, KEY_DOWN, KEY_DOWN}) console.Press(keys);
  written = written && console.WriteScreenshot(dir + "/reader-after-keys.png");
  if (!written) {
    std::fprintf(stderr, "cannot write the screenshots into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
