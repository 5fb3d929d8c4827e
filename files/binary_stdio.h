// Standard input and output carry raw bytes: the filters apply text-mode
// rules themselves, and their output must never have LF expanded to CR LF.
#pragma once

#include <cstdio>

#include "files/stream_buffer.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

inline void UseBinaryStdio() {
#if defined(_WIN32)
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// Gives standard output a large buffer, for output that is a book or a
// filter's text rather than messages; call it before anything is written
// there. The buffer lives as long as the program, since standard output is
// flushed at exit.
inline void UseLargeStdoutBuffer() {
  static char buffer[kStreamBufferSize];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}
