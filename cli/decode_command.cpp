/*
 * Runs the decoding stage as a filter: it packs the verb, option table, help text and a stage
 * callback into a FilterCommand and leaves parsing, opening and error reporting to RunFilter. The
 * callback runs only after the command line was accepted and the input opened.
 */
#include "cli/decode_command.h"

#include <cstdio>
#include <string>

#include "builder/decode/decode_text.h"
#include "cli/filter_run.h"
#include "frontend/command_tables.h"

namespace {

constexpr const char* kDecodeAbout =
    "Decodes text into the console's character set (Windows-1252) as a build\n"
    "does: with --encoding auto, the default, UTF-8 or UTF-16 when a BOM or\n"
    "the bytes say so, anything else as Windows-1252 bytes.\n"
    "\n"
    "Reads FILE, or standard input when FILE is absent or '-', and writes\n"
    "standard output. The decoded characters CR LF read as LF and U+001A\n"
    "ends the text. '--' ends the options, so that FILE may start with '-'.\n";

}  // namespace

int RunDecodeCommand(int argc, char** args) {
  // The decoder finds line ends and Ctrl-Z in the characters, so it reads
  // the bytes as they are.
  const FilterCommand command{"decode", DecodeCommandTable(), kDecodeAbout, ByteInput::Binary,
                              [](const CommandOptions& options, ByteInput& input) {
                                // Local to the run and dropped with it; the exit status comes from
                                // RunFilter's checks on the streams.
                                DecodeReport report;
                                DecodeText(input, stdout, options.build.encoding, report);
                              }};
  return RunFilter(command, argc, args);
}
