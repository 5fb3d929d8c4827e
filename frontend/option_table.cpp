/*
 * Parses a command's arguments and words its usage and help from one OptionTable. ParseOptions
 * looks each option up, lets the row's apply store the value in CommandOptions and records the row
 * in `given`, from which required rows are checked at the end. The usage line and the command list
 * share SynopsisItems, while the help walks the groups itself. Rows are compared by address, so
 * tables that share a row must point to the same object.
 */
#include "frontend/option_table.h"

#include <cstring>

#include "frontend/messages.h"

namespace {

// The help's rows start their words in one column per group: after the
// widest name that is no wider than this, and two spaces.
constexpr std::size_t kWidestAlignedLabel = 21;

bool IsHelpSwitch(const char* arg) {
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || IsWindowsHelpSwitch(arg);
}

// The row that `name` names in `table`, or null.
const OptionRow* FindRow(const OptionTable& table, const std::string& name) {
  for (const OptionGroup& group : table.groups) {
    for (const OptionRow* row : group.rows) {
      // A row without apply is there for the help alone; matching it would make the parser call a
      // null pointer.
      if (row->apply == nullptr) continue;
      if (name == row->name || (row->alias != nullptr && name == row->alias)) return row;
    }
  }
  return nullptr;
}

// "missing BOOK.gba or SOURCE": the operand's name with its alternatives in words.
std::string OperandInWords(const char* operand) {
  std::string words;
  for (const char* c = operand; *c != '\0'; ++c) words += *c == '|' ? std::string(" or ") : std::string(1, *c);
  return words;
}

// The row in the usage line: "-o OUTPUT", "--encoding ENCODING".
std::string UsageItem(const OptionRow& row) {
  // The usage line prefers the short alias to save width; the help label shows both names.
  std::string item = row.alias != nullptr ? row.alias : row.name;
  if (row.value != nullptr) item += std::string(" ") + row.value;
  return item;
}

// The row in the help: "-o, --output OUTPUT".
std::string HelpLabel(const OptionRow& row) {
  std::string label = row.alias != nullptr ? std::string(row.alias) + ", " + row.name : row.name;
  if (row.value != nullptr) label += std::string(" ") + row.value;
  return label;
}

bool Listed(const OptionRow& row) { return row.help != nullptr; }

// The usage line's words after the verb, one item each: the operand, "[-o
// OUTPUT]", "[--html | --no-html]", a group's synopsis.
std::vector<std::string> SynopsisItems(const OptionTable& table) {
  std::vector<std::string> items;
  if (table.operandRequired) items.push_back(table.operand);
  for (const OptionGroup& group : table.groups) {
    if (group.synopsis != nullptr) {
      items.push_back(group.synopsis);
      continue;
    }
    // The closing bracket is held back until the next row shows that it is no alternative. For
    // --html followed by --no-html with orPrevious, "[--html" grows to "[--html | --no-html" and
    // then gets its "]".
    bool open = false;  // an alternative may follow inside the brackets
    for (const OptionRow* row : group.rows) {
      if (!Listed(*row) || row->apply == nullptr) continue;
      if (row->orPrevious && open) {
        items.back() += " | " + UsageItem(*row);
        continue;
      }
      if (open) items.back() += "]";
      // A required row has no brackets, so nothing is left open, and an orPrevious row after it
      // starts an item of its own.
      open = !row->required;
      items.push_back((open ? "[" : "") + UsageItem(*row));
    }
    if (open) items.back() += "]";
  }
  if (!table.operandRequired) items.push_back(std::string("[") + table.operand + "]");
  return items;
}

}  // namespace

// Reads left to right and returns at the first problem, so `options` may be partly filled when the
// result is not empty. A help switch also returns at once, before the checks for a missing operand
// or required row, but an error to its left is reported instead.
std::string ParseOptions(const OptionTable& table, int argc, char** args, CommandOptions& options) {
  const std::string operandName = OperandInWords(table.operand);
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const char* arg = args[i];
    if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && IsHelpSwitch(arg)) {
      options.help = true;
      return "";
    }
    // A lone "-" and an empty argument both count as operands; the empty one is refused only where
    // the operand is required.
    if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
      if (options.operand) return "more than one " + operandName + " ('" + arg + "')";
      if (table.operandRequired && *arg == '\0') return operandName + " is an empty name";
      options.operand = arg;
      continue;
    }
    // A row named whole ("--unwrap=auto") is that row; else a long name
    // may carry its value after '='.
    std::string name = arg;
    const char* value = nullptr;
    const OptionRow* row = FindRow(table, name);
    const char* equals = std::strchr(arg, '=');
    // Only names with two dashes are split, so "-o=x" is looked up whole. "--encoding=" yields an
    // empty but non-null value, which counts as given and is left to apply to judge.
    if (row == nullptr && arg[1] == '-' && equals != nullptr) {
      name.assign(arg, equals);
      value = equals + 1;
      row = FindRow(table, name);
    }
    if (row == nullptr) return std::string("unknown option '") + arg + "'";
    if (row->value == nullptr && value != nullptr) return name + " takes no value";
    // The next argument is taken whatever it looks like, even "--" or "--help", and the increment
    // keeps the loop from reading it again.
    if (row->value != nullptr && value == nullptr && i + 1 < argc) value = args[++i];
    if (row->value != nullptr && value == nullptr) return name + " needs " + row->needs;
    if (!row->apply(options, value)) {
      if (row->value == nullptr) return name + ": " + row->needs;
      // `value` cannot be null here, as a row that needs one has returned above; an empty value is
      // not quoted back.
      return name + " needs " + row->needs + (*value != '\0' ? std::string(" (not '") + value + "')" : "");
    }
    // An option given twice is applied twice, in order, and recorded twice.
    options.given.push_back(row);
  }
  if (table.operandRequired && !options.operand) return "missing " + operandName;
  for (const OptionGroup& group : table.groups) {
    for (const OptionRow* row : group.rows) {
      bool given = false;
      for (const OptionRow* seen : options.given) given = given || seen == row;
      if (row->required && !given) return "missing " + UsageItem(*row);
    }
  }
  return "";
}

std::string UsageLine(const OptionTable& table, const std::string& verb) {
  std::string line = std::string("usage: ") + kProgramName + " " + verb;
  for (const std::string& item : SynopsisItems(table)) line += " " + item;
  return line;
}

std::string CommandListEntry(const OptionTable& table, const std::string& verb, const char* about) {
  constexpr std::size_t kWidth = 79;  // the longest line
  constexpr std::size_t kAboutColumn = 21;
  std::string entry = "  " + verb;
  std::size_t lineStart = 0;
  // For "  build" this is 8: a continued line gets 7 spaces, and the space put before each item
  // brings it to column 8.
  const std::size_t indent = entry.size() + 1;  // a broken synopsis goes on under its first item
  for (const std::string& item : SynopsisItems(table)) {
    // Counts from the start of the current line, not of the entry, plus the space before the item.
    if (entry.size() - lineStart + 1 + item.size() > kWidth) {
      entry += "\n";
      lineStart = entry.size();
      entry += std::string(indent - 1, ' ');
    }
    entry += " " + item;
  }
  // At least two spaces must part the synopsis from `about`: a last line of 19 characters is
  // padded to 21, one of 20 sends `about` to the next line.
  if (entry.size() - lineStart + 2 <= kAboutColumn) {
    entry += std::string(kAboutColumn - (entry.size() - lineStart), ' ');
  } else {
    entry += "\n" + std::string(kAboutColumn, ' ');
  }
  return entry + about + "\n";
}

std::string HelpText(const OptionTable& table, const std::string& verb, const std::string& about) {
  std::string text = UsageLine(table, verb) + "\n\n" + about;
  for (const OptionGroup& group : table.groups) {
    std::size_t column = 0;
    bool any = false;
    for (const OptionRow* row : group.rows) {
      if (!Listed(*row)) continue;
      any = true;
      const std::size_t width = HelpLabel(*row).size();
      // A label wider than the limit does not widen the column for the others; its own words
      // simply start further right.
      if (width <= kWidestAlignedLabel && width > column) column = width;
    }
    if (!any) continue;
    text += std::string("\n") + group.title + "\n";
    const std::string indent(2 + column + 2, ' ');
    for (const OptionRow* row : group.rows) {
      if (!Listed(*row)) continue;
      const std::string label = HelpLabel(*row);
      // The test comes before the subtraction because the sizes are unsigned, and a label wider
      // than the column would wrap to a huge count.
      text += "  " + label + std::string(label.size() < column ? column - label.size() : 0, ' ') + "  ";
      // Each line of the help gets one newline, whether or not the last ends with its own. The
      // text must not be empty, or the label's line would stay unended.
      for (const char* line = row->help; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        if (end == nullptr) end = line + std::strlen(line);
        if (line != row->help) text += indent;
        text.append(line, end);
        text += '\n';
        line = *end == '\n' ? end + 1 : end;
      }
    }
  }
  return text;
}

int RefuseCommandLine(const OptionTable& table, const std::string& verb, const std::string& problem) {
  PrintError(problem);
  PrintError(UsageLine(table, verb) + " (try '" + kProgramName + " " + verb + " --help')");
  return kUsageError;
}

// Compares addresses, so a copy of a row with the same name is not a member.
bool RowIn(const OptionRow* row, const OptionGroup& group) {
  for (const OptionRow* member : group.rows) {
    if (member == row) return true;
  }
  return false;
}
