#include "builder/html5/html5_names.h"

#include <cstring>

namespace {

// Where the names of each first byte lie in the sorted table: a book's
// references (&rsquo;, &mdash;) then take a few compares, not a dozen.
struct FirstByteRanges {
  int begin[257] = {};
  FirstByteRanges() {
    int at = 0;
    for (int byte = 0; byte < 256; ++byte) {
      begin[byte] = at;
      while (at < kHtml5NameCount && static_cast<unsigned char>(kHtml5Names[at].name[0]) == byte) ++at;
    }
    begin[256] = at;
  }
};

}  // namespace

const Html5Name* FindHtml5Name(const char* name, std::size_t length) {
  if (length == 0) return nullptr;
  static const FirstByteRanges ranges;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  int low = ranges.begin[first], high = ranges.begin[first + 1];
  while (low < high) {
    int middle = (low + high) / 2;
    const char* candidate = kHtml5Names[middle].name;
    int order = std::strncmp(candidate, name, length);
    if (order == 0 && candidate[length] != '\0') order = 1;  // longer sorts after
    if (order == 0) return &kHtml5Names[middle];
    if (order < 0) low = middle + 1;
    else high = middle;
  }
  return nullptr;
}
