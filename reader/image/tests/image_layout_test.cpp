/*
 * Assembles images from a patterned code block of a chosen size together with the real logo, font
 * and palette, and compares the result with the layout the assembler reports. Changing the code
 * size moves every block behind it, which shows whether the pointer table follows and where the
 * image runs out of room. Parts with one thing broken must be refused with an exception. The last
 * tests feed the logo and symbol list parsers small texts, good and bad.
 */
#include "reader/image/image_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "reader/font/glyph_strip.h"
#include "reader/image/image_inputs.h"
#include "reader/image/lz77.h"
#include "reader/image/tests/image_test_support.h"

namespace {

// Parts with a stand-in for the reader code: `size` bytes of a pattern.
ImageParts DummyParts(std::size_t codeSize) {
  ImageParts parts;
  // The pattern runs from 0xA0 to 0xA6 and is never zero, so code bytes stand out from the zero
  // fill.
  for (std::size_t i = 0; i < codeSize; ++i) parts.code.bytes.push_back(static_cast<std::uint8_t>(0xA0 + i % 7));
  parts.code.mainLoopSetup = kRomBase + kCodeOffset + 4;
  // The handler sits two words before the end, so codeSize must be at least 8 and a multiple of 4
  // for both code points to be valid. At 8 they are the two words of the code.
  parts.code.irqHandler = kRomBase + kCodeOffset + static_cast<std::uint32_t>(codeSize) - 8;
  parts.logo = ParseLogoHex(ReadFile(READER_LOGO_HEX));
  parts.compressedFont = Lz77Compress(MakeGlyphStrip());
  parts.palette = ReaderPaletteColours();
  return parts;
}

TEST(ImageLayout, CodeOfTheUsualSizePutsTheBlocksWhereTheTableSays) {
  // 816 bytes of instructions and 20 of constants.
  ImageLayout layout;
  AssembleReaderImage(DummyParts(836), &layout);
  // The code ends at 0xEC + 836 = 0x430. The signature takes 8 bytes, the fill word 4, the widths
  // 0xE0, the two-byte column offsets 0x1C0 and the palette 0xA0.
  EXPECT_EQ(layout.saveSignature, 0x0430u);
  EXPECT_EQ(layout.fillWord, 0x0438u);
  EXPECT_EQ(layout.widthTable, 0x043Cu);
  EXPECT_EQ(layout.columnOffsets, 0x051Cu);
  EXPECT_EQ(layout.paletteBlock, 0x06DCu);
  EXPECT_EQ(layout.font, 0x077Cu);  // behind the 80 colours
}

TEST(ImageLayout, BlocksFollowTheCodeAndEverythingElseIsZero) {
  for (std::size_t codeSize : {8u, 836u, 1000u}) {
    SCOPED_TRACE(codeSize);
    const ImageParts parts = DummyParts(codeSize);
    ImageLayout layout;
    const auto image = AssembleReaderImage(parts, &layout);
    ASSERT_EQ(image.size(), kImageSize);

    EXPECT_EQ(layout.saveSignature, (kCodeOffset + codeSize + 3) / 4 * 4);
    // These stand in PointerEntry order, which is not the order of the blocks in the image, so the
    // index is also the table position.
    const std::size_t expected[kPointerCount] = {layout.paletteBlock,
                                                 layout.font,
                                                 layout.widthTable,
                                                 layout.columnOffsets,
                                                 layout.saveSignature,
                                                 layout.fillWord,
                                                 kImageSize,
                                                 parts.code.irqHandler - kRomBase,
                                                 parts.code.mainLoopSetup - kRomBase};
    for (std::size_t i = 0; i < kPointerCount; ++i) {
      EXPECT_EQ(Word(image, kPointerTableOffset + 4 * i), kRomBase + expected[i]) << "entry " << i;
    }
    EXPECT_EQ(0, std::memcmp(image.data() + kCodeOffset, parts.code.bytes.data(), codeSize));
    EXPECT_EQ(0,
              std::memcmp(image.data() + layout.font, parts.compressedFont.data(), parts.compressedFont.size()));

    // Every byte outside the fields is zero.
    std::vector<bool> covered(kImageSize, false);
    auto cover = [&](std::size_t from, std::size_t size) { std::fill_n(covered.begin() + from, size, true); };
    cover(kRomEntryOffset, 4);
    cover(kLogoOffset, kLogoSize);
    cover(kTitleOffset, 0xB5 - kTitleOffset);
    cover(kComplementOffset, 1);
    cover(kRamEntryOffset, 4);
    cover(kPointerTableOffset, 4 * kPointerCount);
    cover(kCodeOffset, codeSize);
    // The fill word behind the signature is left uncovered on purpose: it must be zero too, so the
    // scan below checks it.
    cover(layout.saveSignature, 8);
    cover(layout.widthTable, layout.paletteBlock + 2 * parts.palette.size() - layout.widthTable);
    cover(layout.font, parts.compressedFont.size());
    cover(kSaveTypeIdOffset, std::strlen(kSaveTypeId));
    for (std::size_t i = 0; i < kImageSize; ++i) {
      if (!covered[i]) {
        ASSERT_EQ(image[i], 0) << "offset " << i;
      }
    }
  }
}

TEST(ImageLayout, FailsLoudlyWhenTheFontNoLongerFits) {
  const ImageParts fits = DummyParts(836);
  ImageLayout layout;
  AssembleReaderImage(fits, &layout);
  const std::size_t room = kSaveTypeIdOffset - layout.fontEnd;
  // Code grows in whole words and pushes the font along by the same amount, so the room is rounded
  // down to a multiple of 4. With 10 bytes free, 8 more would fit and 12 would reach into the save
  // type id.
  EXPECT_NO_THROW(AssembleReaderImage(DummyParts(836 + room / 4 * 4)));
  try {
    AssembleReaderImage(DummyParts(836 + room / 4 * 4 + 4));
    FAIL() << "an image beyond 0x1FF0 was accepted";
  } catch (const std::runtime_error& e) {
    // Other faults throw the same type, so the message has to show that this one is about size.
    EXPECT_NE(std::string(e.what()).find("overflows"), std::string::npos) << e.what();
  }
}

TEST(ImageLayout, RejectsCodeItCannotPlace) {
  ImageParts empty = DummyParts(8);
  empty.code.bytes.clear();
  ImageParts ragged = DummyParts(8);
  ragged.code.bytes.push_back(0);
  ImageParts irqOutside = DummyParts(64);
  // One past the last code byte is already outside; the end is exclusive.
  irqOutside.code.irqHandler = kRomBase + kCodeOffset + 64;
  ImageParts loopBefore = DummyParts(64);
  loopBefore.code.mainLoopSetup = kRomBase + kCodeOffset - 4;
  ImageParts misaligned = DummyParts(64);
  // The address stays inside the code, at offset 58 of 64, so only its alignment is wrong.
  misaligned.code.irqHandler += 2;
  for (const ImageParts* parts : {&empty, &ragged, &irqOutside, &loopBefore, &misaligned}) {
    EXPECT_THROW(AssembleReaderImage(*parts), std::runtime_error);
  }
}

TEST(ImageInputs, ReadsTheLogoAndRefusesBrokenOnes) {
  const auto logo = ParseLogoHex(ReadFile(READER_LOGO_HEX));
  EXPECT_EQ(logo[0], 0x24);
  EXPECT_EQ(logo[1], 0xFF);
  EXPECT_EQ(logo[154], 0xF8);
  EXPECT_EQ(logo[155], 0x07);
  std::string full;
  for (int i = 0; i < 156; ++i) full += "00 ";
  // The numbers in the comment line must be skipped, or the count would be 158 instead of 156.
  EXPECT_NO_THROW(ParseLogoHex("# comment 12 34\n" + full));
  // In turn: 155 bytes, 157 bytes, a digit that is not hex, and a last group of three digits.
  for (const std::string& bad : {full.substr(3), full + "00", full.substr(3) + "0G", full.substr(3) + "123"}) {
    EXPECT_THROW(ParseLogoHex(bad), std::runtime_error);
  }
}

TEST(ImageInputs, FindsSymbolsInTheSymbolList) {
  const std::string nm = "080000ec T ReaderStart\n08000364 T IrqHandler\n080001c8 t MainLoopSetup\n";
  EXPECT_EQ(FindSymbolAddress(nm, "IrqHandler"), 0x08000364u);
  EXPECT_EQ(FindSymbolAddress(nm, "MainLoopSetup"), 0x080001C8u);
  // A prefix of a listed name must not match; the whole name has to.
  EXPECT_THROW(FindSymbolAddress(nm, "IrqHandle"), std::runtime_error);
}

}  // namespace
