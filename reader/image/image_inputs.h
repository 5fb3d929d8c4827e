// Reading the assembler's text inputs: the boot logo as hex and the symbol
// list of the linked reader code. Both throw std::runtime_error with the
// reason when the text is not what it should be.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "reader/image/image_layout.h"

// Hex bytes separated by white space; '#' starts a comment to the line end.
// Exactly 156 bytes.
std::array<std::uint8_t, kLogoSize> ParseLogoHex(const std::string& text);

// The address of `name` in `nm` output ("address type name" lines).
std::uint32_t FindSymbolAddress(const std::string& nmOutput, const std::string& name);
