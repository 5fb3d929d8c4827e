// Text given as code points, written as the console's bytes: what the
// HTML5 converter and the EPUB reader should give for it.
#pragma once

#include <string>

#include "builder/charset/console_charset.h"

inline std::string ConsoleText(const std::u32string& text) {
  std::string bytes;
  for (char32_t c : text) {
    ConsoleBytes out = ToConsoleBytes(c);
    bytes.append(reinterpret_cast<const char*>(out.bytes), out.length);
  }
  return bytes;
}
