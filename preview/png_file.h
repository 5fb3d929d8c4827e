// Writing a picture as a PNG file that appears only when it is complete.
#pragma once

#include <string>

#include "picture.h"

// Writes `picture` as an 8-bit RGB PNG at `path`, as a build writes its
// book (builder/output_file.h): `path` is either the whole picture or left
// as it was; a link is followed, a pipe or device written directly. On
// failure returns false with the system's reason in `why`.
bool WritePngFile(const std::string& path, const Picture& picture, std::string& why);
