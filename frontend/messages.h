// How the command reports problems: one line on standard error, prefixed
// with the program name.
#pragma once

#include <string>

#include "frontend/build_outcome.h"

inline constexpr const char* kProgramName = "quillark";

// kUsageError, the exit status for a command line that cannot be
// understood, is among the build's exit statuses.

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
