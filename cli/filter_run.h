// What every filter command shares: its command line (one FILE, '--',
// --help) and its run over FILE or standard input onto standard output,
// with read and write errors reported by name.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "builder/decode/byte_input.h"

struct FilterCommand {
  std::string usage;  // "usage: quillark VERB ... [FILE]"
  std::string help;   // printed after the usage line for --help
  // How the input is read: ByteInput::TextMode or ByteInput::Binary.
  ByteInput (*read)(std::FILE*);
  // Writes the filter's output for `input` onto standard output.
  std::function<void(ByteInput& input)> stage;
};

// Reads `args` (the arguments after the verb and the filter's own
// options): at most one FILE, "-" or none for standard input, "--" ending
// the options, --help or -h. Runs the filter and returns the exit status:
// 0, 1 when the input cannot be opened or read or the output written,
// OutputIsSource (7) when standard output is the input file itself (as
// `>> FILE` makes it), BookTooLarge (8) when the input goes on past
// kSourceLimit, or kUsageError for a bad command line.
int RunFilter(const FilterCommand& filter, int argc, char** args);
