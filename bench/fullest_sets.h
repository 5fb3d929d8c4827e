// The fullest set of each script, for the benchmarks of books in a set of
// their own: every letter of the font's repertoire in that script, counted
// as a book that uses them all would count them (the first ones most), so
// that ChooseBookCharset keeps as many as fit. Header only; link
// quillark_stages.
#pragma once

#include <cstdint>

#include "builder/charset/book_charset.h"
#include "builder/charset/scripts.h"
#include "reader/font/font_repertoire.h"

inline CharacterCounts EveryLetterOf(Script script) {
  CharacterCounts counts;
  std::uint32_t weight = 1000;
  for (char32_t c : RepertoireCharacters()) {
    if (ScriptOf(c) != script) continue;
    for (std::uint32_t i = 0; i < weight; ++i) counts.Add(c);
    if (weight > 1) --weight;
  }
  return counts;
}
