// The reader's six moves on the host, for the page's preview: where the top
// line of the screen goes when a key is pressed, byte for byte as the
// console's reader moves it. Positions are offsets into the book's text
// (its bytes up to, not including, the NUL that ends it; lines end in CR),
// `chapters` the table of the book index the reader accepted (none: empty).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/accept_book_index.h"

enum class ReaderKey {
  kDown,    // one line forward, unless the top line is the last
  kUp,      // one line back
  kA,       // the next page (also R and L), unless this page reaches the end
  kB,       // thirteen lines back
  kSelect,  // the next line that starts with '~', if there is one
  kStart,   // the previous such line, or the start of the text
};

// The position after `key` from the top line at `position`.
std::size_t MoveReadingPosition(ByteView text, std::size_t position, ReaderKey key,
                                const std::vector<ChapterBlock>& chapters = {});
