// What the dialog's Preview window shows: the pages of a book file as the
// console draws them, each console pixel a square of whole screen pixels,
// turned by the reader's moves, with the page number.
#pragma once

#include <cstddef>
#include <string>

#include "preview/page_preview.h"
#include "preview/picture.h"

// Reads the book file at `bookPath` into `pages`. False when the file
// cannot be read or is no book; `why` then says so, as "cannot read 'PATH':
// REASON" or as NotABookText says it.
bool LoadBookPages(const std::string& bookPath, PagePreview& pages, std::string& why);

// The screen with its top line at `position`, each console pixel a square
// of `scale` pixels.
Picture PagePicture(const PagePreview& pages, std::size_t position, int scale);

// "Page N of M": the page `position` lies on, and the pages A leads through.
std::string PageStatusText(const PagePreview& pages, std::size_t position);

// Where End leads: the top line of the last page.
std::size_t LastPageStart(const PagePreview& pages);

// The scale for a monitor of `dpi` dots per inch: twice the console's size
// at 96, in whole pixels so that every console pixel stays sharp, and never
// below 1.
int PreviewScaleForDpi(unsigned dpi);
