// `quillark build SOURCE [-o OUTPUT] [--html | --no-html] [--unwrap]`.
#pragma once

// Builds a cartridge image from SOURCE; `args` are the arguments after the
// verb. Returns the exit status: the build's result (0 on success, 1 to 8
// for what failed), 64 for a bad command line, 73 without a private working
// directory; an interrupt ends the program with 128 + its signal.
int RunBuildCommand(int argc, char** args);
