// quillark: turns a plain-text or HTML book into a Game Boy Advance
// cartridge image, and offers the conversion's text stages as filters.

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/binary_stdio.h"
#include "cli/filter_command.h"
#include "cli/messages.h"

namespace {

constexpr const char* kUsage =
    "usage: quillark COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  html2text [FILE]   HTML to plain text (tags removed, references decoded)\n"
    "  unwrap [FILE]      join hard-wrapped lines; a blank line ends a paragraph\n"
    "  wrap [FILE]        wrap lines to the console's 240-pixel screen, CR-ended\n"
    "\n"
    "The filters read FILE, or standard input when FILE is absent or '-', and\n"
    "write standard output. CR LF reads as LF and a Ctrl-Z byte ends the input.\n"
    "\n"
    "Options:\n"
    "  --help       show this help\n"
    "  --version    show the version\n";

}  // namespace

int main(int argc, char** argv) {
  UseBinaryStdio();
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kUsageError;
  }
  const char* verb = argv[1];
  if (std::strcmp(verb, "--help") == 0 || std::strcmp(verb, "-h") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (std::strcmp(verb, "--version") == 0) {
    std::printf("quillark %s\n", QUILLARK_VERSION);
    return 0;
  }
  if (IsFilterVerb(verb)) return RunFilterCommand(verb, argc - 2, argv + 2);

  PrintError(std::string("unknown command '") + verb + "' (try 'quillark --help')");
  return kUsageError;
}
