// The reader program image that starts every output file. It is generated at
// build time from reader/ (program, tables, palette and compressed font) and
// written unchanged in front of the text of a book in Windows-1252 (a book
// in a set of its own gets it with that set's font: book_font.h);
// reader/reader_layout.h says where things lie in it.
#pragma once

#include <cstddef>

#include "reader/reader_layout.h"

inline constexpr std::size_t kReaderImageSize = IMAGE_BYTES;

extern const unsigned char ReaderImage[kReaderImageSize];

// The reading aids' code (reader/aids/), linked against this image's code
// and embedded beside it; empty in a build given a prebuilt reader image
// without it. Books built with the aids carry it (builder/book/reading_aids.h).
extern const unsigned char ReaderAidsCode[];
extern const std::size_t kReaderAidsCodeSize;
