// The reader program image that starts every output file. It is generated at
// build time from reader/ (program, tables, palette and compressed font) and
// written unchanged in front of the book's text.
#pragma once

#include <cstddef>

inline constexpr std::size_t kReaderImageSize = 8192;

extern const unsigned char ReaderImage[kReaderImageSize];
