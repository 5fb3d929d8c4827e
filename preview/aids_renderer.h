// The reading aids drawn on the host as the console's aids draw them
// (reader/aids/reading_aids.c), from the same rules (aids_layout.h): the
// progress line under a page, the "where am I" box over it, and the chapter
// list in its place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "preview/loaded_book.h"
#include "preview/page_renderer.h"

// The page of 13 lines from the start of the text that `offset` lies on,
// and how many there are.
std::uint32_t PageNumberOf(const Book& book, std::uint32_t offset);
std::uint32_t PageCount(const Book& book);

// The chapter list's entry of the chapter that `offset` lies in: the number
// of chapter lines at or before it (0, the way back, before the first).
std::uint32_t ChapterEntryOf(const Book& book, std::uint32_t offset);

// The progress line, in a book that has it (nothing otherwise).
void DrawProgressLine(const Book& book, Page& page);

// The box that Right opens over `page`.
void DrawWhereBox(const Book& book, Page& page);

// The chapter list that Left opens from `page`, with its cursor on entry
// `cursor` and the way back at text offset `wayBack`.
void DrawChapterList(const Book& book, Page& page, std::uint32_t cursor, std::uint32_t wayBack);
