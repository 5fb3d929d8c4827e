// Whether a build would destroy a file that is not a book. A ROM box or an
// -o that names the wrong file (a text dropped on the wrong box, a typo)
// would otherwise turn it into a cartridge image, and its bytes are gone.
#pragma once

#include <string>

// True when `path` (an 8-bit path, UTF-8 on Windows) names an existing
// regular file with bytes in it whose cartridge header does not carry the
// game code of the books this program makes. False for a missing path, an
// empty file, a folder, a device or pipe (written, never replaced), and a
// book made by any version of this program.
bool IsExistingNonBook(const std::string& path);
