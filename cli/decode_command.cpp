#include "cli/decode_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "builder/decode_text.h"
#include "cli/messages.h"

namespace {

constexpr const char* kDecodeUsage =
    "usage: quillark decode [--encoding auto|utf-8|utf-16le|utf-16be|windows-1252|latin-1] [FILE]";

}  // namespace

int RunDecodeCommand(int argc, char** args) {
  BuildFlags encoding = EncodingAuto;
  const char* path = nullptr;
  for (int i = 0; i < argc; ++i) {
    const char* arg = args[i];
    const char* value = nullptr;
    if (std::strcmp(arg, "--encoding") == 0) {
      if (++i == argc) {
        PrintError(std::string("--encoding needs a value\n") + kDecodeUsage);
        return kUsageError;
      }
      value = args[i];
    } else if (std::strncmp(arg, "--encoding=", 11) == 0) {
      value = arg + 11;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      PrintError(std::string("unknown option '") + arg + "'\n" + kDecodeUsage);
      return kUsageError;
    } else if (path == nullptr) {
      path = arg;
      continue;
    } else {
      PrintError(kDecodeUsage);
      return kUsageError;
    }
    encoding = EncodingFromName(value);
    if (encoding < 0) {
      PrintError(std::string("unknown encoding '") + value + "'\n" + kDecodeUsage);
      return kUsageError;
    }
  }

  bool fromStdin = path == nullptr || std::strcmp(path, "-") == 0;
  std::string name = fromStdin ? "standard input" : "'" + std::string(path) + "'";
  std::FILE* input = fromStdin ? stdin : std::fopen(path, "rb");
  if (input == nullptr) {
    PrintError("cannot open " + name + ": " + SystemErrorText(errno));
    return 1;
  }

  ByteInput source = ByteInput::Binary(input);
  DecodeReport report;
  DecodeText(source, stdout, encoding, report);

  int status = 0;
  if (source.readError() != 0) {
    PrintError("error reading " + name + ": " + SystemErrorText(source.readError()));
    status = 1;
  }
  if (!fromStdin) std::fclose(input);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintError("error writing standard output: " + SystemErrorText(errno));
    status = 1;
  }
  return status;
}
