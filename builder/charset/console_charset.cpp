#include "builder/charset/console_charset.h"

#include <algorithm>
#include <iterator>

namespace {

struct Entry {
  char32_t codePoint;
  unsigned char length;
  unsigned char bytes[kMaxConsoleBytes];
};

// Sorted by code point.
constexpr Entry kTable[] = {
#include "builder/charset/console_charset_table.inc"
};

// Windows-1252 bytes 0x80 to 0xFF in order.
constexpr AsciiStandIn kAsciiStandIns[128] = {
#include "builder/charset/console_ascii_table.inc"
};

}  // namespace

AsciiStandIn Windows1252AsciiStandIn(unsigned char byte) {
  return byte >= 0x80 ? kAsciiStandIns[byte - 0x80] : AsciiStandIn{1, {byte}};
}

ConsoleBytes ToConsoleBytes(char32_t codePoint) {
  if (codePoint < 0x80) {
    return {1, false, {static_cast<unsigned char>(codePoint)}};
  }
  const Entry* entry = std::lower_bound(std::begin(kTable), std::end(kTable), codePoint,
                                        [](const Entry& e, char32_t c) { return e.codePoint < c; });
  // The search stops at the first entry not below `codePoint`, which may be a later character or
  // the end; both mean there is no entry. An entry of length 0 is different: that character is
  // dropped without counting as noGlyph.
  if (entry == std::end(kTable) || entry->codePoint != codePoint) return {1, true, {'?'}};
  ConsoleBytes result{entry->length, false, {}};
  std::copy(entry->bytes, entry->bytes + entry->length, result.bytes);
  return result;
}
