#include "cli/filter_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "builder/html_to_text.h"
#include "builder/unwrap_text.h"
#include "builder/wrap_text.h"
#include "cli/messages.h"

namespace {

int RunHtmlToText(ByteInput& in, std::FILE* out) { return HtmlToText(in, out); }
int RunUnwrapText(ByteInput& in, std::FILE* out) { return UnwrapText(in, out); }
int RunWrapText(ByteInput& in, std::FILE* out) { return WrapText(in, out, kScreenLineLimit); }

struct Filter {
  const char* verb;
  int (*stage)(ByteInput&, std::FILE*);
  const char* summary;
};

constexpr Filter kFilters[] = {
    {"html2text", RunHtmlToText,
     "Converts HTML to plain text: tags removed (BR and P start a line),\n"
     "character references decoded to Latin-1."},
    {"unwrap", RunUnwrapText,
     "Joins hard-wrapped lines into paragraphs; a blank line ends a paragraph."},
    {"wrap", RunWrapText,
     "Wraps lines to the console's 240-pixel screen, each ended by a CR."},
};

constexpr const char* kFilterHelp =
    "\nReads FILE, or standard input when FILE is absent or '-', and writes\n"
    "standard output. CR LF reads as LF and a Ctrl-Z byte (0x1A) ends the\n"
    "input. '--' ends the options, so that FILE may start with '-'.\n";

const Filter* FindFilter(const char* verb) {
  for (const Filter& filter : kFilters) {
    if (std::strcmp(filter.verb, verb) == 0) return &filter;
  }
  return nullptr;
}

}  // namespace

bool IsFilterVerb(const char* verb) { return FindFilter(verb) != nullptr; }

int RunFilterCommand(const char* verb, int argc, char** args) {
  const Filter* filter = FindFilter(verb);
  if (filter == nullptr) return kUsageError;
  const std::string usage = std::string("usage: quillark ") + verb + " [FILE]";
  const char* file = nullptr;
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const char* arg = args[i];
    if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
    } else if (!optionsEnded && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
      std::printf("%s\n\n%s\n%s", usage.c_str(), filter->summary, kFilterHelp);
      return 0;
    } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
      PrintError(std::string("unknown option '") + arg + "'");
      PrintError(usage);
      return kUsageError;
    } else if (file != nullptr) {
      PrintError(usage);
      return kUsageError;
    } else {
      file = arg;
    }
  }

  bool fromStdin = file == nullptr || std::strcmp(file, "-") == 0;
  std::string name = fromStdin ? "standard input" : "'" + std::string(file) + "'";
  std::FILE* input = fromStdin ? stdin : std::fopen(file, "rb");
  if (input == nullptr) {
    PrintError("cannot open " + name + ": " + SystemErrorText(errno));
    return 1;
  }

  ByteInput source = ByteInput::TextMode(input);
  filter->stage(source, stdout);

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
