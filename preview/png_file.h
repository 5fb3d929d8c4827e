// Writing a picture as a PNG file that appears only when it is complete.
#pragma once

#include <string>

#include "picture.h"

// Writes `picture` as an 8-bit RGB PNG at `path`. The file is written
// beside `path` under a temporary name and renamed over it once every byte
// is on disk, so `path` is either the whole picture or left as it was. On
// failure returns false with the system's reason in `why`.
bool WritePngFile(const std::string& path, const Picture& picture, std::string& why);
