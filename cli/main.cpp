// quillark: turns a plain-text or HTML book into a Game Boy Advance
// cartridge image, and offers the conversion's text stages as filters.

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/build_command.h"
#include "cli/decode_command.h"
#include "cli/filter_command.h"
#include "cli/preview_command.h"
#include "files/binary_stdio.h"
#include "files/utf8_console.h"
#include "frontend/build_outcome.h"
#include "frontend/command_tables.h"
#include "frontend/messages.h"
#include "quillark_version.h"

namespace {

// The commands in the order of the help, with the words that follow each
// synopsis (lines after the first start in column 21).
struct CommandEntry {
  const char* verb;
  // A function rather than a reference, so a table is fetched only when the help is printed.
  const OptionTable& (*table)();
  const char* about;
};
// Only the help reads this list; main picks the command by its own comparisons and IsFilterVerb. A
// new command therefore needs an entry here and a branch there, or, for a filter, a row in
// filter_command.cpp's table.
const CommandEntry kCommands[] = {
    {"build", BuildCommandTable, "make a GBA cartridge image that reads SOURCE"},
    {"decode", DecodeCommandTable, "UTF-8 or UTF-16 text to the console's character set"},
    {"html2text", FilterCommandTable, "HTML to plain text (tags removed, references decoded)"},
    {"html5", FilterCommandTable,
     "a web page or XHTML document as text to read (blocks as\n"
     "                     paragraphs, h1-h3 as chapters, all HTML5 references)"},
    {"unwrap", FilterCommandTable, "join hard-wrapped lines; a blank line ends a paragraph"},
    {"chapters", FilterCommandTable, "mark the chapter headings of a plain-text book with '~'"},
    {"wrap", FilterCommandTable, "wrap lines to the console's 240-pixel screen, CR-ended"},
    {"preview", PreviewCommandTable, "the console's screen at a page of a book, as a PNG"},
};

// The text ends with a heading whose lines ExitStatusHelp() supplies, so it must be printed right
// before that.
constexpr const char* kAfterCommands =
    "\n"
    "The filters read FILE, or standard input when FILE is absent or '-', and\n"
    "write standard output. CR LF reads as LF and a Ctrl-Z byte ends the input\n"
    "(for decode: the decoded characters CR LF and U+001A; html5 reads its input\n"
    "as it is and finds the charset itself).\n"
    "\n"
    "build writes OUTPUT (default: SOURCE with its extension replaced by .GBA;\n"
    "'-' is standard output). --html converts SOURCE from HTML first; without\n"
    "--html or --no-html, a source whose extension starts with .htm counts as\n"
    "HTML. --html5 reads a web page or XHTML document (the default for .xhtml),\n"
    "--epub an EPUB book (the default for .epub). --unwrap joins hard-wrapped\n"
    "lines into paragraphs before wrapping; --chapters marks chapter headings.\n"
    "--encoding E (auto, utf-8, utf-16le, utf-16be, windows-1252, latin-1; for\n"
    "build and decode) names SOURCE's encoding; auto, the default, reads UTF-8\n"
    "and UTF-16 when a BOM or the bytes say so, anything else as Windows-1252\n"
    "('quillark build --help' tells more).\n"
    "\n"
    "Options:\n"
    "  --help       show this help (also /? on Windows)\n"
    "  --version    show the version\n"
    "\n"
    "Exit status of build:\n";

}  // namespace

// Takes the first argument as the verb, and the command's return value becomes the exit status.
// --help and --version are recognised only in that first place, so 'quillark build --help' hands
// --help to the build command.
int main(int argc, char** argv) {
  // Both set-ups come before the first message or byte of output, so they cover the paths below,
  // usage errors included.
  UseBinaryStdio();
  UseUtf8Console();
  if (argc < 2) {
    PrintError("missing command (try 'quillark --help')");
    return kUsageError;
  }
  // argc is at least 2 from here on, so argv[1] exists and the argc - 2 passed below can't go
  // negative.
  const char* verb = argv[1];
  if (std::strcmp(verb, "--help") == 0 || std::strcmp(verb, "-h") == 0 || IsWindowsHelpSwitch(verb)) {
    std::fputs("usage: quillark COMMAND [ARGS]\n\nCommands:\n", stdout);
    for (const CommandEntry& command : kCommands) {
      std::fputs(CommandListEntry(command.table(), command.verb, command.about).c_str(), stdout);
    }
    std::fputs(kAfterCommands, stdout);
    std::fputs(ExitStatusHelp().c_str(), stdout);
    return 0;
  }
  if (std::strcmp(verb, "--version") == 0) {
    std::printf("quillark %s\n", QUILLARK_VERSION);
    return 0;
  }
  // Drops the program name and the verb: for 'quillark build a.txt -o a.gba' argc is 5, and the
  // command gets 3 arguments, starting at a.txt.
  if (std::strcmp(verb, "build") == 0) return RunBuildCommand(argc - 2, argv + 2);
  if (std::strcmp(verb, "preview") == 0) return RunPreviewCommand(argc - 2, argv + 2);
  if (std::strcmp(verb, "decode") == 0) return RunDecodeCommand(argc - 2, argv + 2);
  // Asking first keeps an unknown verb out of RunFilterCommand, which would return kUsageError
  // without printing a message.
  if (IsFilterVerb(verb)) return RunFilterCommand(verb, argc - 2, argv + 2);

  PrintError(std::string("unknown command '") + verb + "' (try 'quillark --help')");
  return kUsageError;
}
