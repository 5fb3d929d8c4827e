#include "web/module/page_inflate.h"

#include <string>
#include <string_view>
#include <vector>

#include "builder/epub/inflate_raw.h"

namespace {

struct InflatedEntry {
  std::string compressed;
  std::string inflated;
};

// A book has a few hundred entries at most, so a list does.
std::vector<InflatedEntry> entries;

}  // namespace

void AddInflatedEntry(const unsigned char* compressed, std::size_t compressedSize,
                      const unsigned char* inflated, std::size_t inflatedSize) {
  entries.push_back({std::string(reinterpret_cast<const char*>(compressed), compressedSize),
                     std::string(reinterpret_cast<const char*>(inflated), inflatedSize)});
}

void ClearInflatedEntries() { entries.clear(); }

bool InflateRaw(const unsigned char* data, std::size_t size, std::size_t expectedSize,
                std::string& out) {
  const std::string_view wanted(reinterpret_cast<const char*>(data), size);
  for (const InflatedEntry& entry : entries) {
    if (entry.compressed == wanted && entry.inflated.size() == expectedSize) {
      out = entry.inflated;
      return true;
    }
  }
  out.clear();
  return false;
}
