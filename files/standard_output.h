// Whether a named output is where standard output already goes.
#pragma once

#include <string>

// True when `path` is where standard output goes (/dev/stdout, or the file
// or pipe it was redirected to): what a command prints must then stay out
// of what it writes there. Always false on Windows, which has no such
// names.
bool IsStandardOutput(const std::string& path);
