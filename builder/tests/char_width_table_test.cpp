/*
 * Pins the 256-entry width table by exact values for chosen codes, bounds for the printable range
 * and one total.
 */
#include "builder/charset/char_width_table.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

TEST(CharWidthTableTest, ControlCodesAreTwelveExceptCr) {
  for (int c = 0; c < 32; ++c) {
    EXPECT_EQ(CharWidthTable[c], c == '\r' ? 0 : 12) << "code " << c;
  }
}

TEST(CharWidthTableTest, ReaderGlyphs) {
  // The sum over codes 32 to 255 catches a changed width that still lies within the bounds of 2 to
  // 14 below.
  EXPECT_EQ(std::accumulate(CharWidthTable.begin() + 32, CharWidthTable.end(), 0), 1292);
  EXPECT_EQ(CharWidthTable[' '], 3);
  EXPECT_EQ(CharWidthTable[0xA0], 3);
  EXPECT_EQ(CharWidthTable[0x89], 14);
  EXPECT_EQ(CharWidthTable['m'], 8);
  EXPECT_EQ(CharWidthTable['l'], 2);
  for (int c = 32; c < 256; ++c) {
    EXPECT_GE(CharWidthTable[c], 2) << "code " << c;
    EXPECT_LE(CharWidthTable[c], 14) << "code " << c;
  }
}

}  // namespace
