/*
 * Turns a charset label into one of two encodings, or nothing when the label is unknown, by
 * normalising it and comparing it with two fixed lists.
 */
#include "builder/html5/html5_charset.h"

#include <cctype>
#include <string>

std::optional<TextEncoding> CharsetOfLabel(std::string_view label) {
  std::string name;
  for (char c : label) {
    // White space is dropped wherever it stands and case is folded, so " UTF-8" becomes "utf-8";
    // the lists must therefore stay in lower case without spaces.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') continue;
    // The cast matters: tolower is undefined for a negative char other than EOF.
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // A page that says UTF-16 in its own bytes cannot be UTF-16: browsers
  // read it as UTF-8.
  static const char* const kUtf8[] = {"utf-8",    "utf8",   "unicode-1-1-utf-8", "utf-16", "utf-16le",
                                      "utf-16be", "unicode"};
  static const char* const kWindows1252[] = {"windows-1252", "cp1252",     "x-cp1252", "iso-8859-1",
                                             "iso8859-1",    "iso_8859-1", "iso88591", "latin1",
                                             "l1",           "cp819",      "ibm819",   "iso-ir-100",
                                             "csisolatin1",  "us-ascii",   "ascii",    "ansi_x3.4-1968"};
  for (const char* known : kUtf8) {
    if (name == known) return TextEncoding::Utf8;
  }
  for (const char* known : kWindows1252) {
    if (name == known) return TextEncoding::Windows1252;
  }
  return std::nullopt;
}
