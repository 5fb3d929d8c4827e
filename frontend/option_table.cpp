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

}  // namespace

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
    if (row == nullptr && arg[1] == '-' && equals != nullptr) {
      name.assign(arg, equals);
      value = equals + 1;
      row = FindRow(table, name);
    }
    if (row == nullptr) return std::string("unknown option '") + arg + "'";
    if (row->value == nullptr && value != nullptr) return name + " takes no value";
    if (row->value != nullptr && value == nullptr && i + 1 < argc) value = args[++i];
    if (row->value != nullptr && value == nullptr) return name + " needs " + row->needs;
    if (!row->apply(options, value)) {
      if (row->value == nullptr) return name + ": " + row->needs;
      return name + " needs " + row->needs + (*value != '\0' ? std::string(" (not '") + value + "')" : "");
    }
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
  if (table.operandRequired) line += std::string(" ") + table.operand;
  for (const OptionGroup& group : table.groups) {
    if (group.synopsis != nullptr) {
      line += std::string(" ") + group.synopsis;
      continue;
    }
    bool open = false;  // an alternative may follow inside the brackets
    for (const OptionRow* row : group.rows) {
      if (!Listed(*row) || row->apply == nullptr) continue;
      if (row->orPrevious && open) {
        line += " | " + UsageItem(*row);
        continue;
      }
      if (open) line += "]";
      open = !row->required;
      line += std::string(" ") + (open ? "[" : "") + UsageItem(*row);
    }
    if (open) line += "]";
  }
  if (!table.operandRequired) line += std::string(" [") + table.operand + "]";
  return line;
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
      if (width <= kWidestAlignedLabel && width > column) column = width;
    }
    if (!any) continue;
    text += std::string("\n") + group.title + "\n";
    const std::string indent(2 + column + 2, ' ');
    for (const OptionRow* row : group.rows) {
      if (!Listed(*row)) continue;
      const std::string label = HelpLabel(*row);
      text += "  " + label + std::string(label.size() < column ? column - label.size() : 0, ' ') + "  ";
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

bool RowIn(const OptionRow* row, const OptionGroup& group) {
  for (const OptionRow* member : group.rows) {
    if (member == row) return true;
  }
  return false;
}
