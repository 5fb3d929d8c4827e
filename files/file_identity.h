// Whether two paths name one file, decided by the file system rather than
// by spelling: links, relative paths, letter case and short names all lead
// to the same answer as the file itself.
#pragma once

#include <cstdio>

// True when `a` and `b` both name one existing regular file: the same
// device and inode on POSIX (symbolic and hard links included), the same
// volume serial number and file index on Windows. Paths are 8-bit strings,
// UTF-8 on Windows. False when either is missing or not a regular file.
bool IsSameFile(const char* a, const char* b);

// The same for the file behind an open stream, such as standard output
// redirected to a file.
bool IsSameFile(const char* path, std::FILE* stream);

// The same for the files behind two open streams, such as standard input
// and standard output both redirected to one file.
bool IsSameFile(std::FILE* a, std::FILE* b);
