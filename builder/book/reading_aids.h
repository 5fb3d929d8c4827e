// The reader extension block, which a book built with ShowProgress or
// ChapterMenus, or written as wide text, carries right behind its version-2
// index: the extension's code (the aids and the wide drawer), as the
// reader build linked it, and the figures of this text that it draws
// from (reader/reader_layout.h gives the block, reader/aids/aids_layout.h
// the figures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "builder/build_flags.h"
#include "reader/image/reader_image.h"

// The BOOK_AID_* bits that `flags` ask for.
std::uint32_t ReadingAidsOf(BuildFlags flags);

// What the aids need of the text, counted while it was wrapped.
struct TextFigures {
  std::uint32_t length = 0;  // bytes before the NUL
  std::uint32_t lines = 0;   // CRs
  // The CRs before each block of the index (reader_layout.h), for as many
  // blocks as the counting saw; the rest hold `lines`.
  std::vector<std::uint32_t> linesBeforeBlock;
  std::vector<std::uint32_t> chapterLines;  // where each line with '~' starts
};

// The extension block for a text with `figures`, for a book with the aids.
std::vector<unsigned char> MakeReadingAidsBlock(const TextFigures& figures);
// The extension block of a book with these `aids` (BOOK_AID_* bits): the
// aids' data only when it has the aids themselves, none for wide text
// alone.
std::vector<unsigned char> MakeReaderExtensionBlock(const TextFigures& figures, std::uint32_t aids);
