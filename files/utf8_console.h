// The program's messages name paths in UTF-8 (the Windows build's code page,
// set by its manifest). A Windows console shows bytes in its own output
// code page, an OEM one by default, so while the program runs the console
// is switched to UTF-8 and switched back at exit. Elsewhere nothing to do.
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <cstdlib>
#endif

inline void UseUtf8Console() {
#if defined(_WIN32)
  static UINT previous = ::GetConsoleOutputCP();
  if (previous != 0 && previous != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    std::atexit([] { ::SetConsoleOutputCP(previous); });
  }
#endif
}
