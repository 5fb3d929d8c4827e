// The optional middle text stage: joins hard-wrapped lines into paragraphs.
#pragma once

#include <cstdio>

#include "builder/byte_input.h"

// Copies `input` to `output`, replacing each run of line ends (CR, LF or
// CR LF) in front of another byte: one line end becomes a space, two or more
// become LF LF, a paragraph break. Line ends at the end of the input are
// dropped; every other byte passes unchanged.
// Returns 0, or -1 without reading or writing when a stream is missing.
int UnwrapText(ByteInput& input, std::FILE* output);
int UnwrapText(std::FILE* input, std::FILE* output);
