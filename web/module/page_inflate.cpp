#include "web/module/page_inflate.h"

#include <array>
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

// The module has no zlib: the CRC-32 comes from its table, a byte at a time.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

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

std::uint32_t Crc32(const void* bytes, std::size_t count, std::uint32_t crc) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
