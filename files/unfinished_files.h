// The files a build has made and not finished with, kept where an
// interrupt can reach them: a build stopped by Ctrl+C or a signal removes
// them on its way out, so that it leaves neither a half-written output nor
// its temporary files behind.
#pragma once

#include <string>

// Remembers `path` (a file, or with `isDirectory` an empty-once-done
// directory) until ForgetUnfinishedFile(slot). Returns the slot, or -1 when
// the path is too long or all slots are taken; the file is then simply not
// removed on an interrupt.
int TrackUnfinishedFile(const std::string& path, bool isDirectory = false);
void ForgetUnfinishedFile(int slot);

// Removes every tracked file, then every tracked directory. Uses only calls
// that are safe in a POSIX signal handler.
void RemoveUnfinishedFiles();

// A request to stop the build that runs: BuildRom checks it between blocks
// of input and fails as at a read error (EINTR). For a Windows console
// handler, which runs beside the build and cannot remove files it holds open.
void RequestBuildStop();
bool BuildStopRequested();

// Whether the book is in place: the output's temporary file was renamed
// over it. From then on the build has succeeded, and an interrupt no
// longer fails it (the clean-up that follows is finished instead).
// OutputFile sets it, with signals held off between the rename and the
// mark, and clears it when it opens a new output.
void MarkOutputCommitted(bool committed);
bool OutputCommitted();
