// The reader program image that starts every output file. It is generated at
// build time from reader/ (program, tables, palette and compressed font) and
// written unchanged in front of the book's text; reader/reader_layout.h says
// where things lie in it.
#pragma once

#include <cstddef>

#include "reader/reader_layout.h"

inline constexpr std::size_t kReaderImageSize = IMAGE_BYTES;

extern const unsigned char ReaderImage[kReaderImageSize];
