// How the command reports problems: one line on standard error, prefixed
// with the program name.
#pragma once

#include <string>

inline constexpr const char* kProgramName = "quillark";

// Exit status for a command line that cannot be understood (sysexits'
// EX_USAGE), apart from the build results.
inline constexpr int kUsageError = 64;

// Control characters and NUL in `message` are shown escaped (\x1b, \x00).
// "/?", the help switch of Windows programs, asks for the help there as
// --help does; elsewhere it is a path.
inline bool IsWindowsHelpSwitch(const char* arg) {
#if defined(_WIN32)
  return arg[0] == '/' && arg[1] == '?' && arg[2] == '\0';
#else
  (void)arg;
  return false;
#endif
}

void PrintError(const std::string& message);
void PrintWarning(const std::string& message);

// The system's text for an errno value.
std::string SystemErrorText(int error);
