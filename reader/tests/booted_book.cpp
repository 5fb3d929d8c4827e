/*
 * Turns a book file into a running cartridge console with its first page shown, stopping at the
 * first step that fails.
 */
#include "reader/tests/booted_book.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "reader/reader_layout.h"

std::unique_ptr<Console> BootBookFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> book{std::istreambuf_iterator<char>(in), {}};
  // The iterators read the stream buffer directly and leave the stream's state alone, so `!in`
  // tells of a failed open.
  if (!in || book.size() <= IMAGE_BYTES) {
    std::fprintf(stderr, "%s is not a book\n", path);
    return nullptr;
  }
  auto console = std::make_unique<Console>(book, BootMode::kCartridge);
  if (!console->WaitForFirstPage()) {
    std::fprintf(stderr, "the reader shows no first page of %s\n", path);
    return nullptr;
  }
  console->RunFrames(1);  // the frame buffer shows the page from the next frame on
  return console;
}
