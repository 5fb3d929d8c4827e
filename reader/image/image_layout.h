// The 8192-byte reader image: cartridge header, entry branches, pointer
// table, the reader's code and its data blocks. The blocks after the code
// follow from its size; the pointer table carries their addresses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/font/glyph_strip.h"
#include "reader/reader_layout.h"

// Offsets and addresses from the one layout header, as typed constants.
inline constexpr std::size_t kImageSize = IMAGE_BYTES;
inline constexpr std::uint32_t kRomBase = ROM_BASE;

inline constexpr std::size_t kRomEntryOffset = HEADER_ROM_ENTRY;
inline constexpr std::size_t kLogoOffset = HEADER_LOGO;
inline constexpr std::size_t kLogoSize = HEADER_LOGO_BYTES;
inline constexpr std::size_t kTitleOffset = HEADER_TITLE;
inline constexpr std::size_t kGameCodeOffset = HEADER_GAME_CODE;
inline constexpr std::size_t kMakerCodeOffset = HEADER_MAKER_CODE;
inline constexpr std::size_t kFixedValueOffset = HEADER_FIXED_VALUE;
inline constexpr std::size_t kUnitCodeOffset = HEADER_UNIT_CODE;
inline constexpr std::size_t kDeviceTypeOffset = HEADER_DEVICE_TYPE;
inline constexpr std::size_t kComplementOffset = HEADER_COMPLEMENT;
inline constexpr std::size_t kRamEntryOffset = HEADER_RAM_ENTRY;
inline constexpr std::size_t kPointerTableOffset = IMAGE_POINTER_TABLE;
inline constexpr std::size_t kPointerCount = POINTER_TABLE_ENTRIES;
inline constexpr std::size_t kCodeOffset = IMAGE_CODE;
inline constexpr std::size_t kTextOffset = IMAGE_TEXT;

// Both entry branches lead to the start of the code.
inline constexpr std::uint32_t kRomEntryBranch = ARM_BRANCH(kRomEntryOffset, kCodeOffset);
inline constexpr std::uint32_t kRamEntryBranch = ARM_BRANCH(kRamEntryOffset, kCodeOffset);

// Emulators and flash cartridges give a cartridge SRAM when they find this
// id in its ROM; it sits in the zero padding at the end of the image.
inline constexpr char kSaveTypeId[] = "SRAM_V113";
inline constexpr std::size_t kSaveTypeIdOffset = IMAGE_SAVE_TYPE_ID;

inline constexpr char kSaveSignature[] = "FolioVwr";                   // heads the save block
inline constexpr std::size_t kPaletteBlockSize = 2 * kPaletteColours;  // the 80 colours start-up copies

// PointerTable entries, in table order.
enum PointerEntry : std::size_t {
  kPaletteEntry = PT_PALETTE / 4,
  kFontEntry = PT_FONT / 4,
  kWidthTableEntry = PT_CHAR_WIDTHS / 4,
  kColumnOffsetsEntry = PT_GLYPH_COLUMN_OFFSETS / 4,
  kSaveSignatureEntry = PT_SAVE_SIGNATURE / 4,
  kFillWordEntry = PT_FILL_WORD / 4,
  kTextStartEntry = PT_TEXT_START / 4,
  kIrqHandlerEntry = PT_IRQ_HANDLER / 4,
  kMainLoopSetupEntry = PT_MAIN_LOOP_SETUP / 4,
};
static_assert(kMainLoopSetupEntry + 1 == kPointerCount, "the table's last entry is MainLoopSetup");

// The decompressed font fills the room the layout keeps for it.
static_assert(kStripSize == GLYPH_STRIP_BYTES, "the glyph strip and its place in work RAM disagree");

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
