// Runs a text stage between memory buffers, as its caller would between files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "builder/decode/byte_input.h"

// Calls run(FILE* input, FILE* output), the input reading `input` and the
// output writing into memory; returns what it returned and what it wrote.
template <typename Run>
std::pair<int, std::string> RunBetweenMemoryFiles(Run run, std::string_view input) {
  // fmemopen wants a buffer even for an empty input.
  std::string bytes(input);
  bytes.reserve(1);
  std::FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
  char* written = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&written, &size);
  if (in == nullptr || out == nullptr) std::abort();
  const int result = run(in, out);
  std::fclose(in);
  std::fclose(out);
  std::string output(written, size);
  std::free(written);
  return {result, std::move(output)};
}

// `stage` is called as stage(ByteInput&, FILE* output) and must return 0.
template <typename Stage>
std::string RunStageInMemory(Stage stage, std::string_view input) {
  auto [result, output] = RunBetweenMemoryFiles(
      [&](std::FILE* in, std::FILE* out) {
        ByteInput source = ByteInput::Binary(in);
        return stage(source, out);
      },
      input);
  if (result != 0) std::abort();
  return output;
}
