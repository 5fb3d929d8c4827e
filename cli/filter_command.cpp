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
};

constexpr Filter kFilters[] = {
    {"html2text", RunHtmlToText},
    {"unwrap", RunUnwrapText},
    {"wrap", RunWrapText},
};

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
  if (filter == nullptr || argc > 1) {
    PrintError(std::string("usage: quillark ") + verb + " [FILE]");
    return kUsageError;
  }

  bool fromStdin = argc == 0 || std::strcmp(args[0], "-") == 0;
  std::string name = fromStdin ? "standard input" : "'" + std::string(args[0]) + "'";
  std::FILE* input = fromStdin ? stdin : std::fopen(args[0], "rb");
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
