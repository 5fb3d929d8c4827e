// `quillark build SOURCE [-o OUTPUT] [--html | --no-html] [--unwrap]`.
#pragma once

// Builds a cartridge image from SOURCE; `args` are the arguments after the
// verb. Returns the exit status: the build's result (0 on success, 1..6 for
// the step that failed), or a usage or set-up error.
int RunBuildCommand(int argc, char** args);
