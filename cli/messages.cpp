/*
 * Writes errors and warnings to standard error, so that they stay out of what a command writes to
 * standard output.
 */
#include "cli/messages.h"

#include <cstdio>
#include <cstring>

void PrintError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
}

void PrintWarning(const std::string& message) {
  std::fprintf(stderr, "%s: warning: %s\n", kProgramName, message.c_str());
}

std::string SystemErrorText(int error) { return std::strerror(error); }
