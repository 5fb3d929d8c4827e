// What a command line asks for, as the option tables fill it in: one
// struct for every command, so that a row (the encoding, say) is the same
// row in each command that takes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/build_options.h"

struct OptionRow;

// The preview's own options (the build options for a SOURCE are in
// CommandOptions::build).
struct PreviewOptions {
  std::string output;  // PAGE.png; "-" is standard output
  std::optional<long long> page;
  std::optional<std::uint32_t> offset;
  int scale = 1;
  std::optional<long long> sheet;
  std::string show;  // "", "where" or "chapters"
};

struct CommandOptions {
  // The command's one operand: SOURCE, BOOK.gba or FILE; absent when none was given.
  std::optional<std::string> operand;
  BuildOptions build;
  PreviewOptions preview;
  bool help = false;  // --help, -h (or /? on Windows) was given: nothing else counts
  // The rows given, in their order (a row given twice is here twice).
  std::vector<const OptionRow*> given;
};
