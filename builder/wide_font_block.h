// The wide font block that a wide book carries behind its reader extension
// (reader/reader_layout.h, "The wide font"): the art of just the glyphs its
// text uses, in glyph number order, and the notices their fonts' licences
// ask to go with them.
#pragma once

#include <vector>

#include "builder/wide_text.h"

std::vector<unsigned char> MakeWideFontBlock(const WideCharset& charset);

// What the Baekmuk fonts' licence asks every copy of their glyphs to carry.
extern const char kBaekmukNotice[];
