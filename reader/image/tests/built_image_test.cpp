// Checks the image that the build made, as the console and the BIOS see it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reader/font/glyph_strip.h"
#include "reader/image/image_inputs.h"
#include "reader/image/image_layout.h"
#include "reader/image/lz77.h"
#include "reader/image/reader_image.h"
#include "reader/image/tests/image_test_support.h"

namespace {

// The console's check: the header bytes 0xA0 to 0xBD and 0x19 sum to 0 (mod 256).
bool HeaderCheckPasses(const std::vector<std::uint8_t>& image) {
  // The sum takes in the complement at 0xBD, which HeaderComplement sets to the negated sum of the
  // other bytes less 0x19, so a matching header comes to a multiple of 256.
  unsigned sum = 0x19;
  for (std::size_t i = 0xA0; i <= 0xBD; ++i) sum += image[i];
  return (sum & 0xFF) == 0;
}

// gtest builds a new fixture for each test, so the file is read again and no test sees another's
// changes. The tests assert the size before they index, because a short image would be read out of
// bounds.
class BuiltImage : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> image = ReadTestFile(READER_IMAGE_BIN);

  // The block a pointer table entry points at, as an image offset.
  std::size_t Block(std::size_t entry) const { return Word(image, kPointerTableOffset + 4 * entry) - kRomBase; }
};

TEST_F(BuiltImage, IsTheReaderImageConstant) {
  ASSERT_EQ(image.size(), kReaderImageSize);
  EXPECT_EQ(0, std::memcmp(image.data(), ReaderImage, kReaderImageSize));
}

TEST_F(BuiltImage, HasTheHeaderTheConsoleChecks) {
  ASSERT_EQ(image.size(), kImageSize);
  // An ARM branch counts words from its own address plus 8: 0x00 + 8 + 0x39 * 4 and 0xC0 + 8 + 9 *
  // 4 both give 0xEC, the start of the code.
  EXPECT_EQ(Word(image, 0x00), 0xEA000039u);
  EXPECT_EQ(Word(image, 0xC0), 0xEA000009u);
  const auto logo = ParseLogoHex(ReadFile(READER_LOGO_HEX));
  EXPECT_EQ(0, std::memcmp(image.data() + 0x04, logo.data(), logo.size()));
  EXPECT_EQ(std::string(image.begin() + 0xA0, image.begin() + 0xB2), "Folio ViewerQFLVZK");
  EXPECT_EQ(image[0xB2], 0x96);
  EXPECT_EQ(image[0xB3], 0x00);
  EXPECT_EQ(image[0xB4], 0x80);
  // 0xBD is absent from this list because it holds the complement, which the header check below
  // covers.
  for (std::size_t i : {0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBE, 0xBF, 0xC4, 0xC5, 0xC6, 0xC7}) {
    EXPECT_EQ(image[i], 0) << "offset " << i;
  }
  EXPECT_TRUE(HeaderCheckPasses(image));
}

TEST_F(BuiltImage, HeaderCheckFailsWhenAHeaderByteChangesAlone) {
  ASSERT_EQ(image.size(), kImageSize);
  for (std::size_t i = 0xA0; i <= 0xBC; ++i) {
    auto changed = image;
    // Flipping the low bit moves the sum by exactly one, so it cannot stay a multiple of 256.
    changed[i] ^= 0x01;
    EXPECT_FALSE(HeaderCheckPasses(changed)) << "offset " << i;
    changed[0xBD] = HeaderComplement(changed);
    EXPECT_TRUE(HeaderCheckPasses(changed)) << "offset " << i;
  }
}

TEST_F(BuiltImage, PointerTableLeadsToTheReadersData) {
  ASSERT_EQ(image.size(), kImageSize);
  for (std::size_t entry = 0; entry < kPointerCount; ++entry) {
    // The words are little-endian, so byte 3 is the top one; 0x08 keeps the address in cartridge
    // ROM.
    EXPECT_EQ(image[kPointerTableOffset + 4 * entry + 3], 0x08) << "entry " << entry;
  }
  for (std::size_t entry : {kPaletteEntry, kFontEntry, kFillWordEntry, kIrqHandlerEntry, kMainLoopSetupEntry}) {
    EXPECT_EQ(Block(entry) % 4, 0u) << "entry " << entry;
  }
  EXPECT_EQ(Block(kTextStartEntry), kImageSize);
  const std::size_t codeEnd = Block(kSaveSignatureEntry);
  for (std::size_t entry : {kIrqHandlerEntry, kMainLoopSetupEntry}) {
    EXPECT_GE(Block(entry), kCodeOffset);
    EXPECT_LT(Block(entry), codeEnd);
  }

  EXPECT_EQ(std::string(image.begin() + codeEnd, image.begin() + codeEnd + 8), "FolioVwr");
  EXPECT_EQ(Word(image, Block(kFillWordEntry)), 0u);
  for (std::size_t i = 0; i < kGlyphCount; ++i) {
    EXPECT_EQ(image[Block(kWidthTableEntry) + i], kGlyphWidths[i]);
    const std::size_t at = Block(kColumnOffsetsEntry) + 2 * i;
    EXPECT_EQ(image[at] | image[at + 1] << 8, GlyphColumnOffsets()[i]);
  }
  const auto palette = ReaderPaletteColours();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::size_t at = Block(kPaletteEntry) + 2 * i;
    EXPECT_EQ(image[at] | image[at + 1] << 8, palette[i]) << "colour " << i;
  }

  // The slice runs on through the padding and the save type id. The decoder stops at the size in
  // the stream's header, so those bytes do not matter, and a malformed stream gives an empty
  // optional, which compares unequal.
  const std::vector<std::uint8_t> font(image.begin() + Block(kFontEntry), image.end());
  EXPECT_EQ(Lz77Decompress(font), MakeGlyphStrip());
}

TEST_F(BuiltImage, CarriesTheSaveTypeIdInItsPadding) {
  ASSERT_EQ(image.size(), kImageSize);
  const std::string bytes(image.begin(), image.end());
  const std::size_t at = bytes.find("SRAM_V113");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(at % 4, 0u);
  EXPECT_EQ(bytes.find("SRAM_V113", at + 1), std::string::npos);
  EXPECT_EQ(image[at + 9], 0);  // the id is ended before the text starts at 0x2000
}

}  // namespace
