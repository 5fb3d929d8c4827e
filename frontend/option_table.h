// A command's options as a table of rows: the parser, the usage line and
// the help all read the same rows, so that every command takes `--opt value`
// and `--opt=value`, words a missing or refused value alike, and lists what
// it takes in one form.
#pragma once

#include <string>
#include <vector>

#include "frontend/command_options.h"

struct OptionRow {
  const char* name;   // "--encoding"
  const char* alias;  // "-o", or null
  // The value's name in the usage and the help ("ENCODING"); null for a
  // switch, which takes none.
  const char* value;
  // For a value: what it must be, as the error says it ("--scale needs
  // <needs>"). For a switch: why it may be refused ("--progress: <needs>").
  const char* needs;
  // The help's words for the row, lines ended by '\n'; null for a row that
  // is neither listed nor in the usage line.
  const char* help;
  // Takes the value (null for a switch) into `options`; false refuses it.
  // Null for a row that only the help lists ("--").
  bool (*apply)(CommandOptions& options, const char* value);
  bool orPrevious = false;  // the usage shows it as an alternative to the row before: [--a | --b]
  bool required = false;    // the command needs it: no brackets in the usage, "missing -o PAGE.png"
};

// Rows that the help lists under one title.
struct OptionGroup {
  const char* title;                   // "Options:"
  std::vector<const OptionRow*> rows;  // in the order of the help and the usage
  // What stands for the rows in the usage line ("[build options]"), or
  // null to show each.
  const char* synopsis = nullptr;
};

struct OptionTable {
  const char* operand;   // its name in the usage: "SOURCE", "BOOK.gba|SOURCE", "FILE"
  bool operandRequired;  // a required operand comes first in the usage, an optional one last
  std::vector<OptionGroup> groups;
};

// Pointers to the rows of each array, in order: a group made of rows that
// several tables share.
template <std::size_t... N>
std::vector<const OptionRow*> RowsOf(const OptionRow (&... arrays)[N]) {
  std::vector<const OptionRow*> rows;
  (..., [&rows](const auto& array) {
    for (const OptionRow& row : array) rows.push_back(&row);
  }(arrays));
  return rows;
}

// Reads `args` (the arguments after the verb) into `options`: before "--",
// an argument that starts with '-' (not "-" alone) is an option, named by a
// row's name or alias, its value in the next argument or, for a long name,
// after '=' (--encoding=utf-8); everything else, and all after "--", is the
// operand. --help, -h (and /? on Windows) stop the reading with
// options.help set. Returns "" or what is wrong, in the same words for every
// command: "unknown option '--x'", "--page needs a page number from 1 to
// 2147483647" (and " (not '0')" for a value refused), "missing SOURCE",
// "more than one SOURCE ('b')".
std::string ParseOptions(const OptionTable& table, int argc, char** args, CommandOptions& options);

// "usage: quillark VERB ...", one line, from the rows.
std::string UsageLine(const OptionTable& table, const std::string& verb);

// The command in the program's list of commands: "  VERB" and its usage
// line's items, broken between items to fit 79 columns, then `about` from
// column 21 (on a line of its own when the synopsis reaches that far).
std::string CommandListEntry(const OptionTable& table, const std::string& verb, const char* about);

// The command's --help: the usage line, `about` (paragraphs ended by
// '\n'), then each group's title and rows.
std::string HelpText(const OptionTable& table, const std::string& verb, const std::string& about);

// Prints `problem` and the usage line (with the way to the help) on
// standard error; returns kUsageError, the exit status for it.
int RefuseCommandLine(const OptionTable& table, const std::string& verb, const std::string& problem);

// True when `row` is one of `group`'s rows.
bool RowIn(const OptionRow* row, const OptionGroup& group);
