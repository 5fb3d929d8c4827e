// The optional middle text stage: joins hard-wrapped lines into paragraphs.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "builder/decode/byte_input.h"

// Copies `input` to `output`, replacing each run of line ends (CR, LF or
// CR LF) in front of another byte: one line end becomes a space, two or more
// become LF LF, a paragraph break. Line ends at the end of the input are
// dropped; every other byte passes unchanged.
// Returns 0, or -1 without reading or writing when a stream is missing.
int UnwrapText(ByteInput& input, std::FILE* output);
int UnwrapText(std::FILE* input, std::FILE* output);

// Whether a text's lines were broken at a fixed width, as a typewriter or
// an old e-text breaks prose: its lines run close to one width, and each
// line ends where the next word would not have fitted. Verse (short lines
// whose next word would fit), text whose paragraphs are already one line
// each, and too little text to tell are not.
struct UnwrapDecision {
  bool unwrap = false;
  int width = 0;       // the width, in characters, the lines were broken at
  std::string reason;  // for the build's summary: "lines were broken at 72 characters"
};
UnwrapDecision DecideUnwrap(std::string_view text);

// The bytes DecideUnwrap looks at: the start of the text.
inline constexpr std::size_t kUnwrapSampleBytes = 256 * 1024;

// UnwrapText when DecideUnwrap says so of the text's start, else a copy of
// `input`; `decision` tells what was decided.
int UnwrapTextIfWrapped(ByteInput& input, std::FILE* output, UnwrapDecision& decision);
