// `quillark build SOURCE [-o OUTPUT] [--html | --no-html] [--unwrap]`.
#pragma once

// Builds a cartridge image from SOURCE; `args` are the arguments after the
// verb. Returns the exit status, one of kBuildOutcomes
// (frontend/build_outcome.h).
int RunBuildCommand(int argc, char** args);
