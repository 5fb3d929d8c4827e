// The 8192-byte reader image: cartridge header, entry branches, pointer
// table, the reader's code and its data blocks. The blocks after the code
// follow from its size; the pointer table carries their addresses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "glyph_strip.h"

inline constexpr std::size_t kImageSize = 0x2000;
inline constexpr std::uint32_t kRomBase = 0x08000000;

inline constexpr std::size_t kRomEntryOffset = 0x0000;
inline constexpr std::size_t kLogoOffset = 0x0004;
inline constexpr std::size_t kLogoSize = 156;
inline constexpr std::size_t kTitleOffset = 0x00A0;
inline constexpr std::size_t kGameCodeOffset = 0x00AC;
inline constexpr std::size_t kMakerCodeOffset = 0x00B0;
inline constexpr std::size_t kFixedValueOffset = 0x00B2;
inline constexpr std::size_t kUnitCodeOffset = 0x00B3;
inline constexpr std::size_t kDeviceTypeOffset = 0x00B4;
inline constexpr std::size_t kComplementOffset = 0x00BD;
inline constexpr std::size_t kRamEntryOffset = 0x00C0;
inline constexpr std::size_t kPointerTableOffset = 0x00C8;
inline constexpr std::size_t kPointerCount = 9;
inline constexpr std::size_t kCodeOffset = 0x00EC;

// Emulators and flash cartridges give a cartridge SRAM when they find this
// id in its ROM; it sits in the zero padding at the end of the image.
inline constexpr char kSaveTypeId[] = "SRAM_V113";
inline constexpr std::size_t kSaveTypeIdOffset = 0x1FF0;

inline constexpr char kSaveSignature[] = "FolioVwr";  // heads the save block
inline constexpr std::size_t kPaletteBlockSize = 512;  // room for 256 colours

// PointerTable entries, in table order.
enum PointerEntry : std::size_t {
  kPaletteEntry,
  kFontEntry,
  kWidthTableEntry,
  kColumnOffsetsEntry,
  kSaveSignatureEntry,
  kFillWordEntry,
  kTextStartEntry,
  kIrqHandlerEntry,
  kMainLoopSetupEntry,
};

// The reader's code as linked at kRomBase + kCodeOffset, and the ROM
// addresses of the two code points the pointer table carries.
struct ReaderCode {
  std::vector<std::uint8_t> bytes;
  std::uint32_t irqHandler = 0;
  std::uint32_t mainLoopSetup = 0;
};

struct ImageParts {
  ReaderCode code;
  std::array<std::uint8_t, kLogoSize> logo{};
  std::vector<std::uint8_t> compressedFont;
  std::array<std::uint16_t, kPaletteColours> palette{};
};

// Where the blocks after the code landed (image offsets).
struct ImageLayout {
  std::size_t codeEnd = 0;
  std::size_t saveSignature = 0;
  std::size_t fillWord = 0;
  std::size_t widthTable = 0;
  std::size_t columnOffsets = 0;
  std::size_t paletteBlock = 0;
  std::size_t font = 0;
  std::size_t fontEnd = 0;
};

// Lays out the image. Throws std::runtime_error, saying what does not fit
// or what is wrong with the code, when the parts cannot make an image.
std::vector<std::uint8_t> AssembleReaderImage(const ImageParts& parts, ImageLayout* layout = nullptr);

// The header complement by the cartridge header rule: the bytes 0xA0 to
// 0xBC summed, negated, less 0x19, low 8 bits.
std::uint8_t HeaderComplement(const std::vector<std::uint8_t>& image);
