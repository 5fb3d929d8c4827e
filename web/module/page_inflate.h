// The EPUB reader's InflateRaw and Crc32 in the browser. The module has no
// inflater of its own: before an EPUB build the page inflates the book's deflated
// entries with the browser's DecompressionStream and hands each result in
// here with the compressed bytes it came from; InflateRaw then answers with
// it when the EPUB reader asks for those bytes. An entry not handed in does
// not inflate, and the build fails on it as on a damaged book.
#pragma once

#include <cstddef>

// Keeps `inflated` as the inflation of `compressed` (both copied).
void AddInflatedEntry(const unsigned char* compressed, std::size_t compressedSize,
                      const unsigned char* inflated, std::size_t inflatedSize);

// Forgets every entry handed in, once the build is over.
void ClearInflatedEntries();
