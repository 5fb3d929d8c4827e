// The HTML5 named character references ("&eacute;", "&NotSubset;", ...).
#pragma once

#include <cstddef>

struct Html5Name {
  const char* name;     // without '&' and ';'
  char32_t first;       // the code point it stands for
  char32_t second;      // a second code point, or 0
  unsigned char forms;  // kWithSemicolon | kWithoutSemicolon
};

inline constexpr unsigned char kWithSemicolon = 1;
// One of the old names that is also recognised without its ';' ("&amp").
inline constexpr unsigned char kWithoutSemicolon = 2;

// Sorted by name, byte by byte (generated from Python's table).
extern const Html5Name kHtml5Names[];
extern const int kHtml5NameCount;

// The reference named by the `length` bytes at `name`, or null.
const Html5Name* FindHtml5Name(const char* name, std::size_t length);
