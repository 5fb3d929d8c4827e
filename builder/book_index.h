// The book index: what the reader needs to answer Select, Start and a saved
// position at once in a book of any size, written behind the text's NUL.
// reader/reader_layout.h gives its format; nothing behind the NUL is part
// of the text, so a reader that does not look for it reads the book as ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// The bytes that follow the NUL of a text of `textLength` bytes whose
// chapter lines (lines starting with '~', the first line too) start at
// `chapterLines`, in increasing order: padding up to the index's place,
// then the index.
std::vector<unsigned char> MakeBookIndex(std::uint32_t textLength,
                                         const std::vector<std::uint32_t>& chapterLines);

// How many bytes MakeBookIndex gives for a text of `textLength` bytes.
std::size_t BookIndexBytes(std::uint32_t textLength);

// The longest text whose image, NUL and index fit into `fileLimit` bytes
// (0 when not even an empty one does).
std::uint32_t LongestIndexedText(long long fileLimit);

// Writes MakeBookIndex to `output`. Returns 0, or -1 at once when the
// stream is missing (write errors show on the stream, as for the text).
int WriteBookIndex(std::FILE* output, std::uint32_t textLength,
                   const std::vector<std::uint32_t>& chapterLines);
