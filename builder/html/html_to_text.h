// The optional first text stage: turns HTML into plain 8-bit text.
#pragma once

#include <cstdio>

#include "builder/decode/byte_input.h"

// Converts `input` (HTML) to plain text on `output` in one pass without
// lookahead: tags are removed (BR and P become LF, B and STRONG '*', I and EM
// '/', U '_'), character references become one ISO 8859-1 byte or nothing,
// and TAB, LF and CR become spaces. Nothing is rejected.
// Returns 0, or -1 without reading or writing when a stream is missing.
int HtmlToText(ByteInput& input, std::FILE* output);
int HtmlToText(std::FILE* input, std::FILE* output);
