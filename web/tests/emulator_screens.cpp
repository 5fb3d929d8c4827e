// The screens the reader shows in the emulator core for a book and a row of
// key presses, for the browser test to compare the page's preview with.
//
// usage: web_emulator_screens BOOK.gba KEYS OUT
// KEYS is a comma-separated row of down, up, a, b, select, start (or "-"
// for none). OUT gets the first page's screen, then the screen after each
// press: 240 x 160 pixels each, three bytes per pixel, the console's 5-bit
// red, green and blue levels.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reader/program/gba_hw.h"
#include "reader/tests/booted_book.h"

namespace {

bool KeyMask(const std::string& name, std::uint32_t& mask) {
  static const struct {
    const char* name;
    std::uint32_t mask;
  } kKeys[] = {{"down", KEY_DOWN}, {"up", KEY_UP},         {"a", KEY_A},
               {"b", KEY_B},       {"select", KEY_SELECT}, {"start", KEY_START}};
  for (const auto& key : kKeys) {
    if (name == key.name) {
      mask = key.mask;
      return true;
    }
  }
  return false;
}

void AppendScreen(const Console& console, std::vector<std::uint8_t>& out) {
  for (std::uint32_t pixel : console.Frame()) {
    // The core shows a 5-bit level c as (c << 3) | (c >> 2).
    for (int shift : {0, 8, 16}) out.push_back(static_cast<std::uint8_t>((pixel >> shift) & 0xFF) >> 3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s BOOK.gba KEYS OUT\n", argv[0]);
    return 2;
  }
  std::vector<std::uint32_t> presses;
  std::stringstream keys(std::strcmp(argv[2], "-") == 0 ? "" : argv[2]);
  for (std::string name; std::getline(keys, name, ',');) {
    std::uint32_t mask = 0;
    if (!KeyMask(name, mask)) {
      std::fprintf(stderr, "unknown key '%s'\n", name.c_str());
      return 2;
    }
    presses.push_back(mask);
  }

  std::unique_ptr<Console> console = BootBookFile(argv[1]);
  if (!console) return 1;
  std::vector<std::uint8_t> screens;
  AppendScreen(*console, screens);
  for (std::uint32_t mask : presses) {
    console->Press(mask);
    AppendScreen(*console, screens);
  }
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(screens.data()), static_cast<std::streamsize>(screens.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
