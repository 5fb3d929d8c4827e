#include "web/module/page_inflate.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <string>

#include "builder/epub/inflate_raw.h"

namespace {

// 1 when the `size` bytes at `data` are a complete raw DEFLATE stream of
// exactly `expectedSize` bytes, written to `out`; 0 otherwise, and 0
// where no inflater was given (the module outside the worker).
// (Its body is JavaScript, which clang-format would break.)
// clang-format off
EM_JS(int, InflateWithScript, (const unsigned char* data, std::size_t size, unsigned char* out,
                                std::size_t expectedSize), {
  if (typeof globalThis.quillarkInflateRaw !== 'function') return 0;
  return globalThis.quillarkInflateRaw(HEAPU8.subarray(data, data + size),
                                       HEAPU8.subarray(out, out + expectedSize)) ? 1 : 0;
});
// clang-format on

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

bool InflateRaw(const unsigned char* data, std::size_t size, std::size_t expectedSize, std::string& out) {
  out.assign(expectedSize, '\0');
  // (An empty output still needs a valid address for the view.)
  unsigned char spare;
  unsigned char* into = expectedSize > 0 ? reinterpret_cast<unsigned char*>(&out[0]) : &spare;
  if (InflateWithScript(data, size, into, expectedSize) != 0) return true;
  out.clear();
  return false;
}

std::uint32_t Crc32(const void* bytes, std::size_t count, std::uint32_t crc) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
