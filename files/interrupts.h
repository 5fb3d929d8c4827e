// What an interrupt does to a running build: it removes the build's
// unfinished files (the private folder's files, the temporary output) and
// ends the program with 128 + the signal's number, as a shell reports a
// program killed by it.
#pragma once

// POSIX: SIGINT, SIGTERM, SIGHUP and SIGPIPE (a reader of `-o -` that went
// away) remove the files and exit at once; a signal ignored at start (as
// under nohup) stays ignored. Windows: Ctrl+C, Ctrl+Break and closing the
// console ask the build to stop, which then removes its files itself; the
// program ends within a few seconds either way.
void HandleInterrupts();

// Once the output is committed (files/unfinished_files.h) an interrupt
// changes nothing: the build has succeeded and ends as it would have.
//
// Windows: the exit status an interrupt asked for, 0 when none came or the
// output was committed.
// POSIX: always 0, since the program never returns from an interrupt.
int InterruptExitStatus();
