// Writes the seeds of every fuzz target into DIR/<target>/, and the markup
// dictionary into DIR/html.dict, for libFuzzer runs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/seeds.h"

namespace {

// A dictionary entry: the token in double quotes, every byte as \xNN.
std::string DictionaryEntry(const std::string& token) {
  std::string entry = "\"";
  char hex[5];
  for (unsigned char c : token) {
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    entry += hex;
  }
  return entry + "\"\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
    return 64;
  }
  const std::filesystem::path root = argv[1];
  const std::string sample = SampleBook();
  for (const char* target : {"decode_text", "html_to_text", "html5_to_text", "epub_container", "unwrap_text",
                             "wrap_text", "build_rom", "preview_book"}) {
    std::filesystem::create_directories(root / target);
    int number = 0;
    for (const std::string& seed : FuzzSeeds(target, sample)) {
      std::ofstream(root / target / ("seed-" + std::to_string(number++)), std::ios::binary) << seed;
    }
  }
  std::ofstream dictionary(root / "html.dict", std::ios::binary);
  for (const std::string& token : HtmlTokens()) dictionary << DictionaryEntry(token);
  return 0;
}
