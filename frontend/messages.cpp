#include "frontend/messages.h"

#include <cstdio>
#include <cstring>

namespace {

// Control characters (C0, DEL, and C1 as UTF-8) and NUL shown as \xNN: a
// name from a book (an archive entry, an href) may hold escape sequences
// that would clear the screen or retitle the window, or a NUL that would
// cut the message short.
std::string Printable(const std::string& message) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(message[i]);
    const bool c1 =
        c == 0xC2 && i + 1 < message.size() && (static_cast<unsigned char>(message[i + 1]) & 0xE0) == 0x80;
    if (c < 0x20 || c == 0x7F || c1) {
      for (std::size_t k = 0; k < (c1 ? 2u : 1u); ++k) {
        const unsigned char byte = static_cast<unsigned char>(message[i + k]);
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
      }
      if (c1) ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void PrintLine(const char* prefix, const std::string& message) {
  const std::string line = std::string(kProgramName) + ": " + prefix + Printable(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void PrintError(const std::string& message) { PrintLine("", message); }

void PrintWarning(const std::string& message) { PrintLine("warning: ", message); }

std::string SystemErrorText(int error) { return std::strerror(error); }
