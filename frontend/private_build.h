// One build in a private working directory: the operation both programs,
// the fuzz target and the tests run a build through.
//
// BuildRom writes its temporary files into the working directory, which
// may be a folder the user cannot write to (a program folder, a read-only
// share) or one where another build is running. So both paths are resolved
// (ResolvedPath) before anything moves, and BuildRom runs with a
// fresh folder under the system's temporary folder as its working
// directory; afterwards the working directory is restored and the folder
// removed with anything a failed build left in it; a build reported as a
// success has its output where the caller named it. The folder's name
// holds the process id, and making one removes those of killed builds
// (files/abandoned_files.h). While the build runs,
// the folder's files are among the unfinished files that an interrupt
// removes (files/unfinished_files.h).
#pragma once

#include <cstdio>
#include <string>
#include <system_error>

#include "builder/book/build_rom.h"

struct PrivateBuild {
  // Set when no private folder could be made or entered: nothing was built,
  // and the rest does not count.
  std::error_code setupError;
  BuildResult result = BuildOk;
  BuildFailure failure;  // its path is replaced by failedPath
  // The file a failure names, spelt as the caller spelt it, or a
  // temporary file's name.
  std::string failedPath;
  bool failedPathIsTemporary = false;
  BuildReport report;
};

// The absolute form of `path` (an 8-bit path, UTF-8 on Windows) against the
// current working directory, or `path` itself when it has none (an empty
// path): BuildRom then says what is wrong with it.
std::string AbsolutePath(const std::string& path);

// AbsolutePath with its folder's links resolved on POSIX (/proc/self/cwd,
// a linked folder): the same file once the working directory has moved.
// The name itself stays, so that an output that is a link is followed as
// the output file follows it.
std::string ResolvedPath(const std::string& path);

// Builds `source` into `output` (8-bit paths, UTF-8 on Windows) with
// `flags`. When `outputStream` is given (standard output), the book goes
// there instead, and `output` only names it in messages.
PrivateBuild BuildInPrivateFolder(const std::string& source, const std::string& output, BuildFlags flags,
                                  std::FILE* outputStream = nullptr);
