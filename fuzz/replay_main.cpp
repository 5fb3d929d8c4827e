// Runs a fuzz target without libFuzzer, for compilers that have none: over
// the files and folders named on the command line, or, with none named,
// over the target's built-in seeds. A property that fails stops it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  int inputs = 0;
  if (argc == 1) {
    for (const std::string& seed : FuzzSeeds(FUZZ_TARGET_NAME, SampleBook())) Run(seed), ++inputs;
  }
  for (int i = 1; i < argc; ++i) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i])) files.push_back(entry.path());
    } else {
      files.push_back(argv[i]);
    }
    for (const auto& file : files) Run(ReadFile(file)), ++inputs;
  }
  std::printf("%s: %d inputs, every property held\n", FUZZ_TARGET_NAME, inputs);
  return 0;
}
