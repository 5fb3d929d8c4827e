// Runs programs the way a user's shell does, for tests of whole programs.
#pragma once

#include <string>

struct ShellResult {
  int status;       // the exit status; 128 + N when signal N ended it; -1 otherwise
  std::string out;  // what it wrote to standard output
  std::string err;  // what it wrote to standard error
};

// Runs `commandLine` with /bin/sh in the current directory and collects
// both output streams.
ShellResult RunShell(const std::string& commandLine);

#ifdef QUILLARK_PROGRAM
// The quillark program of this build, quoted for a shell command line.
inline std::string Quillark() { return std::string("\"") + QUILLARK_PROGRAM + "\""; }
#endif
