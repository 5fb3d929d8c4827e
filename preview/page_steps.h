// Where the reader's pages begin: the position start-up takes from a saved
// offset, and the pages that presses of A lead to from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/loaded_book.h"

// The top line's text offset when the save memory holds `savedOffset`: the
// start of the line that holds it, or the start of the text when the offset
// lies at or beyond the text's end.
std::size_t StartupPosition(const Book& book, std::uint32_t savedOffset);

// Where the line at `position` of `text` ends: just past its CR, or at the
// NUL or the end that ends the text first.
std::size_t NextLineStart(ByteView text, std::size_t position);

// Where A leads from the page whose top line starts at `start` in `text`
// (a book's text up to its NUL): past 13 CRs, or `start` itself when the
// page reaches the end of the text (the reader then has no next page).
std::size_t NextPageStart(ByteView text, std::size_t start);

// Page `number` counted from `from` (1 is the page at `from`): where
// number - 1 presses of A lead. On the last page A stays where it is, so a
// number beyond the last page has no page of its own: then false, and
// `pages` says how many pages there are from `from` on.
bool FindPage(const Book& book, std::size_t from, long long number, std::size_t& start, long long& pages);

// The number of the page, counted from the start of the text, on which
// `position` lies: the last page (of those A leads to from the first) that
// starts at or before it.
long long PageAt(const Book& book, std::size_t position);
