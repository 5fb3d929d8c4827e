// Writing a picture as a PNG file that appears only when it is complete.
#pragma once

#include <cstdio>
#include <string>

#include "preview/picture.h"

// Writes `picture` as an 8-bit RGB PNG at `path`, as a build writes its
// book (files/output_file.h): `path` is either the whole picture or left
// as it was; a link is followed, a pipe or device written directly. When
// `stream` is given (standard output), the picture goes there instead; it
// is flushed, not closed. On failure returns false with the system's
// reason in `why`.
bool WritePngFile(const std::string& path, const Picture& picture, std::string& why, std::FILE* stream = nullptr);
