// What every filter command shares: its command line (one FILE, '--',
// --help) and its run over FILE or standard input onto standard output,
// with read and write errors reported by name.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "builder/decode/byte_input.h"
#include "frontend/option_table.h"

struct FilterCommand {
  std::string verb;
  const OptionTable& options;  // FILE and the filter's options, if any
  std::string about;           // printed after the usage line for --help
  // How the input is read: ByteInput::TextMode or ByteInput::Binary.
  ByteInput (*read)(std::FILE*);
  // Writes the filter's output for `input`, with the options given, onto
  // standard output.
  std::function<void(const CommandOptions& options, ByteInput& input)> stage;
};

// Reads `args` (the arguments after the verb) by the filter's table: at
// most one FILE, "-" or none for standard input, "--" ending the options,
// --help or -h. Runs the filter and returns the exit status:
// 0, 1 when the input cannot be opened or read or the output written,
// OutputIsSource (7) when standard output is the input file itself (as
// `>> FILE` makes it), BookTooLarge (8) when the input goes on past
// kSourceLimit, or kUsageError for a bad command line.
int RunFilter(const FilterCommand& filter, int argc, char** args);
