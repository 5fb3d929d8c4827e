// The line breaking of wide text (builder/charset/wide_charset.h): where a
// line of Chinese, Japanese or Korean may end.
#pragma once

#include <cstdint>

#include "builder/charset/wide_charset.h"

// How a character joins its neighbours when lines are broken:
//   Ideographic  a line may break before and after it (next to anything)
//   Closing      no line starts with it (、。」 the small kana, and ASCII
//                closing punctuation next to CJK)
//   Opening      no line ends with it (「『（)
//   Other        breaks as Latin text does
enum class WideBreak : std::uint8_t { Other, Ideographic, Closing, Opening };
WideBreak WideBreakOf(char32_t c);
