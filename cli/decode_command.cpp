#include "cli/decode_command.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder/decode/decode_text.h"
#include "cli/filter_run.h"
#include "frontend/messages.h"

namespace {

constexpr const char* kDecodeUsage =
    "usage: quillark decode [--encoding auto|utf-8|utf-16le|utf-16be|windows-1252|latin-1] [FILE]";

constexpr const char* kDecodeHelp =
    "Decodes text into the console's character set (Windows-1252) as a build\n"
    "does: with --encoding auto, the default, UTF-8 or UTF-16 when a BOM or\n"
    "the bytes say so, anything else as Windows-1252 bytes.\n"
    "\n"
    "Reads FILE, or standard input when FILE is absent or '-', and writes\n"
    "standard output. The decoded characters CR LF read as LF and U+001A\n"
    "ends the text. '--' ends the options, so that FILE may start with '-'.\n";

}  // namespace

int RunDecodeCommand(int argc, char** args) {
  // --encoding is read here; the rest is a filter's command line.
  BuildFlags encoding = EncodingAuto;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const char* arg = args[i];
    const char* value = nullptr;
    if (std::strcmp(arg, "--") == 0) {
      rest.insert(rest.end(), args + i, args + argc);
      break;
    } else if (std::strcmp(arg, "--encoding") == 0) {
      if (++i == argc) {
        PrintError("--encoding needs a value");
        PrintError(kDecodeUsage);
        return kUsageError;
      }
      value = args[i];
    } else if (std::strncmp(arg, "--encoding=", 11) == 0) {
      value = arg + 11;
    } else {
      rest.push_back(args[i]);
      continue;
    }
    encoding = EncodingFromName(value);
    if (encoding < 0) {
      PrintError(std::string("unknown encoding '") + value + "'");
      PrintError(kDecodeUsage);
      return kUsageError;
    }
  }

  // The decoder finds line ends and Ctrl-Z in the characters, so it reads
  // the bytes as they are.
  const FilterCommand command{kDecodeUsage, kDecodeHelp, ByteInput::Binary, [encoding](ByteInput& input) {
                                DecodeReport report;
                                DecodeText(input, stdout, encoding, report);
                              }};
  return RunFilter(command, static_cast<int>(rest.size()), rest.data());
}
