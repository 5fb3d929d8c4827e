// Screenshots of the reader from the emulator's frame buffer: the first
// page of a book, and the page after a few key presses (A three times,
// then Down twice).
//
// usage: reader_screenshots BOOK.gba OUTDIR
// writes OUTDIR/reader-first-page.png and OUTDIR/reader-after-keys.png

#include <cstdio>
#include <string>

#include "reader/program/gba_hw.h"
#include "reader/tests/booted_book.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BOOK.gba OUTDIR\n", argv[0]);
    return 2;
  }
  std::unique_ptr<Console> console = BootBookFile(argv[1]);
  if (!console) return 1;
  const std::string dir = argv[2];
  bool written = console->WriteScreenshot(dir + "/reader-first-page.png");
  for (std::uint32_t keys : {KEY_A, KEY_A, KEY_A, KEY_DOWN, KEY_DOWN}) console->Press(keys);
  written = written && console->WriteScreenshot(dir + "/reader-after-keys.png");
  if (!written) {
    std::fprintf(stderr, "cannot write the screenshots into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
