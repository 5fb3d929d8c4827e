// The book index as the reader's start-up takes it (FindBookIndex in
// reader/program/reader_iwram.S): the one statement of its rules on the
// host, which the preview, the page's moves and the dialog follow, so that
// a hand-made file reads there exactly as on the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "preview/byte_view.h"

// One block's two chapter lines, as the table gives them.
struct ChapterBlock {
  std::uint32_t before;  // the last chapter line before the block (0: the text's start)
  std::uint32_t behind;  // the first behind it, or BOOK_INDEX_NONE
};

struct AcceptedBookIndex {
  std::size_t at = 0;         // its file offset
  std::uint32_t version = 0;  // BOOK_INDEX_VERSION or BOOK_INDEX_VERSION_AIDS
  std::uint32_t length = 0;   // n: the reader's text ends at the NUL there
  std::uint32_t aids = 0;     // the aids word of version 2, else 0
  std::size_t end = 0;        // the file offset just behind its checksum
  std::vector<ChapterBlock> blocks;
};

// The little-endian word at `at` of `file` (four bytes there).
std::uint32_t WordAt(ByteView file, std::size_t at);

// The index the reader takes for the text that starts at `textStart` of
// `file`, or none. The reader looks at each BOOK_INDEX_ALIGN boundary
// behind the text's start and takes the first candidate that holds:
//   1. "QuillIdx", then version 1 or 2;
//   2. it lies at the first boundary after n, and the byte at n is a NUL
//      (which need not be the text's first: the reader cannot afford to
//      look through the whole text for an earlier one);
//   3. K = n / BOOK_INDEX_BLOCK rounded up, and the table, the aids word
//      of version 2 and the checksum lie in the file (on the console:
//      before the end of the cartridge or of work RAM);
//   4. the checksum holds;
//   5. each block's "before" is that of the block before it (0 for the
//      first) or a later one that lies before the block; each "behind" is
//      BOOK_INDEX_NONE, or lies behind the block and before n, and is that
//      of the block before it or a later one;
//   6. each offset that 5 does not take as the previous block's starts a
//      chapter line: a '~' right after a CR.
// A chapter line the table skips is not seen (that too would take the
// whole text), so the reader and its host model both jump as the table
// says.
std::optional<AcceptedBookIndex> AcceptBookIndex(ByteView file, std::size_t textStart);
