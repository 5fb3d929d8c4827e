// InflateRaw for a build that has no inflater: every deflated entry fails,
// stored ones still read.
#include "builder/epub/inflate_raw.h"

bool InflateRaw(const unsigned char*, std::size_t, std::size_t, std::string& out) {
  out.clear();
  return false;
}
