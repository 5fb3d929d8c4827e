// The LZ77 stream format that the console's BIOS decompresses (type 0x10),
// with an encoder that finds the shortest stream the format allows and a
// decoder that checks every field.
//
// Stream: a 4-byte header (type byte 0x10, then the decompressed size as 24
// bits little-endian), then groups of one flag byte and up to eight blocks.
// Flag bit 7 describes the first block of the group. A clear bit is one
// literal byte; a set bit is a two-byte back-reference: the high nibble of
// the first byte is length - 3, its low nibble and the second byte the
// 12-bit value distance - 1. Copies go byte by byte, so they may overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr std::uint8_t kLz77Type = 0x10;
inline constexpr std::size_t kLz77HeaderSize = 4;
inline constexpr std::size_t kLz77MinLength = 3;       // shorter copies cost more than literals
inline constexpr std::size_t kLz77MaxLength = 18;      // 4-bit field, biased by 3
inline constexpr std::size_t kLz77MaxDistance = 4096;  // 12-bit field, biased by 1
inline constexpr std::size_t kLz77MaxSize = 0xFFFFFF;  // 24-bit size in the header

// Compresses `data` into the shortest stream the format allows (an optimal
// parse over every match). Throws std::length_error above kLz77MaxSize bytes.
std::vector<std::uint8_t> Lz77Compress(const std::vector<std::uint8_t>& data);

// Decodes a stream. Returns nothing when the stream is not well formed: a
// wrong type, a truncated group, or a distance reaching before the start.
std::optional<std::vector<std::uint8_t>> Lz77Decompress(const std::vector<std::uint8_t>& stream);
