// Runs a text stage over an in-memory input and returns what it wrote.
#pragma once

#include <cstdio>
#include <string>

#include "builder/decode/byte_input.h"

// A temporary stream holding `bytes`, positioned at its start.
inline std::FILE* StreamOf(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

// Everything from the current position of `file` to its end, after rewinding.
inline std::string ContentOf(std::FILE* file) {
  std::rewind(file);
  std::string bytes;
  for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
  return bytes;
}

// `stage` is called as stage(ByteInput&, FILE* output); `textMode` selects
// how the input is read.
template <typename Stage>
std::string RunStage(Stage stage, const std::string& input, bool textMode = false) {
  std::FILE* in = StreamOf(input);
  std::FILE* out = std::tmpfile();
  ByteInput bytes = textMode ? ByteInput::TextMode(in) : ByteInput::Binary(in);
  stage(bytes, out);
  std::string result = ContentOf(out);
  std::fclose(in);
  std::fclose(out);
  return result;
}
