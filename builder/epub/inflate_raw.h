// The one decompression the EPUB reader needs: a raw DEFLATE stream, as a
// ZIP entry stores it. Declared apart so that a build can link its own
// implementation (zlib on the desktop and Windows, the browser's in the
// web page).
#pragma once

#include <cstddef>
#include <string>

// Inflates the `size` bytes at `data` into `out` (replacing what it held).
// Succeeds only when the stream is complete and gives exactly
// `expectedSize` bytes.
bool InflateRaw(const unsigned char* data, std::size_t size, std::size_t expectedSize,
                std::string& out);
