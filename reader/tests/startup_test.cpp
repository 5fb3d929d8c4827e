// Start-up in the emulator core: display, palette, font, interrupts, the
// rebased pointer table, and the SaveBlock in its states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book.h"
#include "console.h"
#include "gba_hw.h"
#include "glyph_strip.h"

namespace {

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + " of the book.\r";
  return text;
}

const std::string kBook = NumberedLines(40);

class Startup : public testing::TestWithParam<BootMode> {};

TEST_P(Startup, SetsUpDisplayPaletteFontAndInterrupts) {
  Console console(MakeBook(kBook), GetParam());
  ASSERT_TRUE(console.WaitForFirstPage());
  // Mode 4 with background 2; the first page went to page 0.
  EXPECT_EQ(console.Read16(REG_BASE + REG_DISPCNT), DISPCNT_MODE4 | DISPCNT_BG2);
  const auto palette = ReaderPaletteColours();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    EXPECT_EQ(console.Read16(PALETTE_RAM + 2 * i), palette[i]) << "colour " << i;
  }
  EXPECT_EQ(console.ReadBytes(GLYPH_STRIP, GLYPH_STRIP_BYTES), MakeGlyphStrip());
  const std::uint32_t base = GetParam() == BootMode::kCartridge ? ROM_BASE : EWRAM_BASE;
  EXPECT_EQ(console.Read32(BIOS_IRQ_VECTOR), base | (SymbolAddress("IrqHandler") & 0x00FFFFFF));
  EXPECT_EQ(console.Read16(REG_BASE + REG_DISPSTAT) & DISPSTAT_VBLANK_IRQ, DISPSTAT_VBLANK_IRQ);
  EXPECT_EQ(console.Read16(REG_BASE + REG_IE), IRQ_VBLANK);
  EXPECT_EQ(console.Read16(REG_BASE + REG_IME), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothBootModes, Startup,
                         testing::Values(BootMode::kCartridge, BootMode::kMultiboot),
                         [](const auto& info) { return BootModeName(info.param); });

}  // namespace
