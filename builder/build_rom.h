// BuildRom: from a source file to a complete cartridge image.
#pragma once

#include "builder/build_flags.h"

// What went wrong in a failed build, for a front end that explains it.
struct BuildFailure {
  const char* action = "";  // "open", "create", "reopen", "read" or "write"
  const char* path = "";    // the file it was done to, as BuildRom named it
  int systemError = 0;      // the errno value it failed with
};

// Writes `outputPath`: the 8192-byte ReaderImage, the text of `sourcePath`
// wrapped for the console's screen (lines ended by CR), then one NUL.
//
// The source is read with text-mode rules (CR LF as LF, 0x1A ends it).
// InputIsHtml first converts it into "tagstrip.tmp", UnwrapFirst joins its
// lines into "unwrap.tmp"; both names lie in the current working directory,
// so two builds must not run in one directory at once. Before each stage a
// label ("TAGSTRIP\n", "UNWRAP\n", "WRAP\n") goes to standard error. The
// output is created only after those stages succeeded, and after a
// successful build both temporary names are deleted.
//
// Returns a BuildResult. A failure returns at once, closing what is open and
// deleting nothing, except that a temporary file that a read or write error
// left incomplete is removed. When `failure` is given, it tells what failed.
BuildResult BuildRom(const char* sourcePath, const char* outputPath, BuildFlags flags,
                     BuildFailure* failure);
BuildResult BuildRom(const char* sourcePath, const char* outputPath, BuildFlags flags);
