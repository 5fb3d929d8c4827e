/*
 * Builds the complete reader image in memory from code, logo, font and palette.
 * AssembleReaderImage first checks the code, then computes every offset and checks the total, and
 * only then writes, because the copying helpers do not check bounds themselves. The header
 * checksum comes last, as it depends on header bytes written before it. Bytes that nothing writes
 * stay zero.
 */
#include "reader/image/image_layout.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "reader/font/glyph_strip.h"
#include "reader/font/glyph_widths.h"

namespace {

// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
std::size_t AlignWord(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// Lowest byte first, so 0x08000123 is stored as 23 01 00 08.
void Put32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value) {
  image[offset] = static_cast<std::uint8_t>(value);
  image[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The terminating zero is not copied, and the text's length is not compared with the field it goes
// into.
void PutText(std::vector<std::uint8_t>& image, std::size_t offset, const char* text) {
  std::memcpy(image.data() + offset, text, std::strlen(text));
}

std::string Hex(std::size_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04zX", value);
  return text;
}

// The address is absolute, so it is compared with the code's place in ROM; the end is exclusive,
// as an address just past the last instruction holds no code.
void CheckCodePoint(const ReaderCode& code, std::uint32_t address, const char* name) {
  const std::uint32_t start = kRomBase + kCodeOffset;
  if (address < start || address >= start + code.bytes.size() || address % 4 != 0) {
    throw std::runtime_error(std::string(name) + " at " + Hex(address) +
                             " is not a word-aligned address inside the reader code");
  }
}

}  // namespace

std::uint8_t HeaderComplement(const std::vector<std::uint8_t>& image) {
  unsigned sum = 0;
  for (std::size_t i = kTitleOffset; i < kComplementOffset; ++i) sum += image.at(i);
  // Chosen so that the summed bytes, this one and 0x19 add up to 0 modulo 256: a sum of 0x100
  // gives 0xE7.
  return static_cast<std::uint8_t>(0u - sum - 0x19);
}

std::vector<std::uint8_t> AssembleReaderImage(const ImageParts& parts, ImageLayout* layoutOut) {
  const ReaderCode& code = parts.code;
  if (code.bytes.empty() || code.bytes.size() % 4 != 0) {
    throw std::runtime_error("reader code is " + std::to_string(code.bytes.size()) +
                             " bytes; it must be whole ARM instructions and not empty");
  }
  CheckCodePoint(code, code.irqHandler, "IrqHandler");
  CheckCodePoint(code, code.mainLoopSetup, "MainLoopSetup");

  ImageLayout layout;
  // Each part starts where the one before it ends, so longer code moves everything from the save
  // signature to the font, and the pointer table must carry the new places.
  layout.codeEnd = kCodeOffset + code.bytes.size();
  layout.saveSignature = AlignWord(layout.codeEnd);
  layout.fillWord = AlignWord(layout.saveSignature + std::strlen(kSaveSignature));
  layout.widthTable = layout.fillWord + 4;
  layout.columnOffsets = layout.widthTable + kGlyphCount;  // stays word aligned: 224 bytes
  // The offsets are 16-bit, so the table takes 2 * 224 = 448 bytes.
  layout.paletteBlock = AlignWord(layout.columnOffsets + 2 * kGlyphCount);
  layout.font = AlignWord(layout.paletteBlock + kPaletteBlockSize);
  layout.fontEnd = layout.font + parts.compressedFont.size();
  // The font may end exactly at the save type text but not run into it.
  if (layout.fontEnd > kSaveTypeIdOffset) {
    throw std::runtime_error("reader image overflows: code " + std::to_string(code.bytes.size()) +
                             " bytes and font " + std::to_string(parts.compressedFont.size()) + " bytes end at " +
                             Hex(layout.fontEnd) + ", " + std::to_string(layout.fontEnd - kSaveTypeIdOffset) +
                             " bytes beyond " + Hex(kSaveTypeIdOffset));
  }

  std::vector<std::uint8_t> image(kImageSize, 0);
  Put32(image, kRomEntryOffset, kRomEntryBranch);
  std::memcpy(image.data() + kLogoOffset, parts.logo.data(), kLogoSize);
  PutText(image, kTitleOffset, "Folio Viewer");
  // Not "F...": emulators take game codes beginning with 'F' for the Classic
  // NES Series and give those cartridges EEPROM instead of SRAM, which would
  // lose the reading position at every power-off.
  PutText(image, kGameCodeOffset, "QFLV");
  PutText(image, kMakerCodeOffset, "ZK");
  image[kFixedValueOffset] = HEADER_FIXED_BYTE;
  image[kUnitCodeOffset] = 0x00;
  image[kDeviceTypeOffset] = 0x80;
  Put32(image, kRamEntryOffset, kRamEntryBranch);

  // A value's position here is its slot in the table, so the reader code must read them in this
  // same order. The layout's offsets need kRomBase added, while the two code addresses are already
  // absolute.
  const std::uint32_t pointers[kPointerCount] = {
      kRomBase + static_cast<std::uint32_t>(layout.paletteBlock),
      kRomBase + static_cast<std::uint32_t>(layout.font),
      kRomBase + static_cast<std::uint32_t>(layout.widthTable),
      kRomBase + static_cast<std::uint32_t>(layout.columnOffsets),
      kRomBase + static_cast<std::uint32_t>(layout.saveSignature),
      kRomBase + static_cast<std::uint32_t>(layout.fillWord),
      kRomBase + static_cast<std::uint32_t>(kTextOffset),
      code.irqHandler,
      code.mainLoopSetup,
  };
  for (std::size_t i = 0; i < kPointerCount; ++i) Put32(image, kPointerTableOffset + 4 * i, pointers[i]);

  std::memcpy(image.data() + kCodeOffset, code.bytes.data(), code.bytes.size());
  PutText(image, layout.saveSignature, kSaveSignature);
  // The fill word stays zero: the colour every screen clear writes.
  std::memcpy(image.data() + layout.widthTable, kGlyphWidths.data(), kGlyphCount);
  const auto columns = GlyphColumnOffsets();
  // Offsets and widths come from the same width table, so they agree with the columns of a strip
  // drawn at those widths.
  for (std::size_t i = 0; i < kGlyphCount; ++i) Put16(image, layout.columnOffsets + 2 * i, columns[i]);
  for (std::size_t i = 0; i < parts.palette.size(); ++i)
    Put16(image, layout.paletteBlock + 2 * i, parts.palette[i]);
  std::memcpy(image.data() + layout.font, parts.compressedFont.data(), parts.compressedFont.size());
  PutText(image, kSaveTypeIdOffset, kSaveTypeId);

  // Must follow every write between the title and the complement; a later change to one of those
  // bytes would leave the checksum stale.
  image[kComplementOffset] = HeaderComplement(image);
  // The caller may pass null when it does not need the offsets; after an exception its layout is
  // left untouched.
  if (layoutOut) *layoutOut = layout;
  return image;
}
