// The one decompression the EPUB reader needs, a raw DEFLATE stream as a
// ZIP entry stores it, and the check of what it gave. Declared apart so that
// a build can link its own implementation (zlib on the desktop and Windows,
// the browser's in the web page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Inflates the `size` bytes at `data` into `out` (replacing what it held).
// Succeeds only when the stream is complete and gives exactly
// `expectedSize` bytes.
bool InflateRaw(const unsigned char* data, std::size_t size, std::size_t expectedSize, std::string& out);

// The CRC-32 of ZIP (and of zlib, PNG ...) of `count` bytes, continued from
// `crc`.
std::uint32_t Crc32(const void* bytes, std::size_t count, std::uint32_t crc = 0);
