// Host checks of the linked reader code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reader/reader_layout.h"
#include "reader/tests/book.h"
#include "tests/support/files.h"

namespace {

std::vector<std::uint8_t> CodeBytes() {
  const std::string bytes = ReadFile(READER_CODE_BIN);
  return {bytes.begin(), bytes.end()};
}

bool IsOwnAddress(std::uint32_t word) {
  const std::uint32_t offset = word & 0x00FFFFFF;
  const std::uint32_t area = word & 0xFF000000;
  return (area == ROM_BASE || area == EWRAM_BASE) && offset < IMAGE_BYTES;
}

// The same bytes run from the cartridge and from work RAM, so no word of
// the code or its literal pools may be an address of the image's own bytes
// in either place, save the one that rebases the pointer table in RAM.
TEST(ReaderCode, HoldsNoAbsoluteAddressOfItsOwnBytes) {
  const std::vector<std::uint8_t> code = CodeBytes();
  ASSERT_FALSE(code.empty());
  ASSERT_EQ(code.size() % 4, 0u);
  for (std::size_t i = 0; i < code.size(); i += 4) {
    const std::uint32_t word = code[i] | code[i + 1] << 8 | code[i + 2] << 16 | std::uint32_t{code[i + 3]} << 24;
    if (word == EWRAM_POINTER_TABLE_TOP_BYTE) continue;
    EXPECT_FALSE(IsOwnAddress(word)) << "word 0x" << std::hex << word << " at image offset 0x" << IMAGE_CODE + i;
  }
}

TEST(ReaderCode, StartsWithReaderStartAndLiesInTheImage) {
  EXPECT_EQ(SymbolAddress("ReaderStart"), ROM_BASE + IMAGE_CODE);
  const std::uint32_t irq = SymbolAddress("IrqHandler");
  const std::uint32_t setup = SymbolAddress("MainLoopSetup");
  const std::uint32_t end = SymbolAddress("IwramCodeImage");
  EXPECT_LT(irq, end);
  EXPECT_LT(setup, end);
  // The copied part runs behind the glyph strip and is stored behind the
  // part that runs in place.
  EXPECT_EQ(SymbolAddress("IwramCodeStart"), READER_IWRAM_CODE);
  EXPECT_EQ(end - IMAGE_CODE_ADDRESS + SymbolAddress("IwramCodeEnd") - READER_IWRAM_CODE, CodeBytes().size());
}

TEST(ReaderCode, IsInTheImageAtItsOffset) {
  const std::vector<std::uint8_t> code = CodeBytes();
  const std::vector<std::uint8_t>& image = ReaderImageBytes();
  ASSERT_GE(image.size(), IMAGE_CODE + code.size());
  EXPECT_TRUE(std::equal(code.begin(), code.end(), image.begin() + IMAGE_CODE));
}

}  // namespace
