// Runs a build so that it works from any working directory.
#pragma once

// BuildRom writes its temporary files into the working directory, which may
// be a folder the user cannot write to (a program folder, a read-only
// share) or one where another build is running. So both paths are made
// absolute against the current working directory, and BuildRom runs with a
// fresh private folder under the user's temporary folder as its working
// directory; the folder and anything a failed build left in it are removed
// afterwards, and the working directory is restored. Returns BuildRom's
// result. Paths that cannot be made absolute, such as an empty one, go to
// BuildRom as they are.
int BuildRomInPrivateFolder(const char* sourcePath, const char* outputPath, int flags);
