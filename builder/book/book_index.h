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
// then the index. With `aids` (BOOK_AID_* bits) the index is of version 2
// and carries them; the reader extension that they need goes right behind.
std::vector<unsigned char> MakeBookIndex(std::uint32_t textLength, const std::vector<std::uint32_t>& chapterLines,
                                         std::uint32_t aids = 0);

// How many bytes MakeBookIndex gives for a text of `textLength` bytes.
std::size_t BookIndexBytes(std::uint32_t textLength, std::uint32_t aids = 0);

// The index's checksum rule, over the little-endian words of `bytes`.
std::uint32_t IndexChecksum(const unsigned char* bytes, std::size_t words);

// Appends `word`, little-endian.
void PutWord(std::vector<unsigned char>& bytes, std::uint32_t word);

// The longest text whose image, NUL and index fit into `fileLimit` bytes
// (0 when not even an empty one does).
std::uint32_t LongestIndexedText(long long fileLimit);

// Writes MakeBookIndex to `output`. Returns 0, or -1 at once when the
// stream is missing (write errors show on the stream, as for the text).
int WriteBookIndex(std::FILE* output, std::uint32_t textLength, const std::vector<std::uint32_t>& chapterLines,
                   std::uint32_t aids = 0);
