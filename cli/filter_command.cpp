/*
 * Maps each filter verb to a text stage and runs it through the shared RunFilter. IsFilterVerb and
 * RunFilterCommand look the verb up in the same table, so a verb that the first accepts is one the
 * second can run. The table row also decides the help text and whether the input is read in text
 * mode or as raw bytes.
 */
#include "cli/filter_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "builder/html/html_to_text.h"
#include "builder/html5/html5_to_text.h"
#include "builder/text/mark_chapters.h"
#include "builder/text/unwrap_text.h"
#include "builder/text/wrap_text.h"
#include "cli/filter_run.h"
#include "frontend/command_tables.h"
#include "frontend/messages.h"

namespace {

// These wrappers give the converters one signature, so that the table can hold plain function
// pointers; wrapping also gets its line limit here. The int they return is not passed on:
// RunFilter sets the exit status from the state of the streams.
int RunHtmlToText(ByteInput& in, std::FILE* out) { return HtmlToText(in, out); }
int RunHtml5ToText(ByteInput& in, std::FILE* out) { return Html5ToText(in, out); }
int RunUnwrapText(ByteInput& in, std::FILE* out) { return UnwrapText(in, out); }
int RunMarkChapters(ByteInput& in, std::FILE* out) { return MarkChapterHeadings(in, out); }
int RunWrapText(ByteInput& in, std::FILE* out) { return WrapText(in, out, kScreenLineLimit); }

struct Filter {
  const char* verb;
  int (*stage)(ByteInput&, std::FILE*);
  const char* summary;
  // The HTML5 converter reads its bytes as they are: it finds the charset
  // and the line ends itself, and a 0x1A byte may be part of a UTF-16
  // character.
  bool binary;
};

// A new verb needs an entry in main.cpp's command list too, or the general help won't show it.
constexpr Filter kFilters[] = {
    {"html2text", RunHtmlToText,
     "Converts HTML to plain text: tags removed (BR and P start a line),\n"
     "character references decoded to Latin-1.",
     false},
    {"html5", RunHtml5ToText,
     "Converts a web page or XHTML document to text for reading: head, style\n"
     "and script left out, blocks as paragraphs, h1-h3 as chapter lines ('~'),\n"
     "every HTML5 reference decoded, the document's charset honoured. Reads\n"
     "its input as it is (no Ctrl-Z rule).",
     true},
    {"unwrap", RunUnwrapText, "Joins hard-wrapped lines into paragraphs; a blank line ends a paragraph.", false},
    {"chapters", RunMarkChapters,
     "Marks the chapter headings of a plain-text book (CHAPTER I, PART TWO,\n"
     "PROLOGUE, # Title ...) that stand on lines of their own with '~'.",
     false},
    {"wrap", RunWrapText, "Wraps lines to the console's 240-pixel screen, each ended by a CR.", false},
};

constexpr const char* kFilterHelp =
    "\nReads FILE, or standard input when FILE is absent or '-', and writes\n"
    "standard output. CR LF reads as LF and a Ctrl-Z byte (0x1A) ends the\n"
    "input. '--' ends the options, so that FILE may start with '-'.\n";

// The match is exact and case-sensitive; the pointer leads into a static table, so it stays valid.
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
  // kFilterHelp begins with a line break of its own, so the added one leaves a blank line after
  // the summary.
  const FilterCommand command{verb, FilterCommandTable(), std::string(filter->summary) + "\n" + kFilterHelp,
                              filter->binary ? ByteInput::Binary : ByteInput::TextMode,
                              [filter](const CommandOptions&, ByteInput& input) { filter->stage(input, stdout); }};
  return RunFilter(command, argc, args);
}
