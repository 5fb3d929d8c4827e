// The reader extension behind an accepted version-2 book index, as the
// reader's start-up takes it (LoadExtension in reader/program/reader_iwram.S):
// what the reading aids and the wide font behind it are found from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "preview/accept_book_index.h"
#include "preview/byte_view.h"

struct AcceptedExtension {
  std::size_t data = 0;         // file offset of its data
  std::uint32_t dataBytes = 0;  // D
  std::size_t end = 0;          // the file offset just behind its checksum
};

// The extension block that follows `index` at once, when the index carries
// aids bits and the block holds: "QuillExt", version 1, C a multiple of 32
// from 32 to READER_EXTENSION_CODE_LIMIT, D a multiple of 4, all of it in
// the file, and the checksum over every word before it.
std::optional<AcceptedExtension> AcceptExtension(ByteView file, const AcceptedBookIndex& index);
