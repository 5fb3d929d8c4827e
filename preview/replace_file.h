// A file written whole or not at all: the bytes go to a new file beside the
// target, which then replaces the target in one rename.
#pragma once

#include <cstddef>
#include <string>

// Writes `size` bytes as the file `path`. The temporary file is created in
// the same folder (so the rename stays on one file system) with a name no
// other file has; on any failure it is removed, `path` is left as it was,
// and `error` holds the errno value of the failed step. While it is
// written, an interrupt removes it (builder/unfinished_files.h).
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, int& error);

// Creates a new empty file whose name is `prefix` (a path: folder and the
// start of a name) followed by a number that no file there has, and puts
// its path in `path`: a place for a file that is written later.
bool CreateUniqueFile(const std::string& prefix, std::string& path, int& error);
