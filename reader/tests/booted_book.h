// A book file on the console, for the programs that show what the reader
// draws (screenshots, screens for the browser test): the file read whole and
// booted as a cartridge, up to its first page in the frame buffer.
#pragma once

#include <memory>

#include "reader/tests/console.h"

// Null, with the reason on standard error, when the file cannot be read,
// holds nothing behind the reader image, or the reader shows no first page.
std::unique_ptr<Console> BootBookFile(const char* path);
