// The writing system a character belongs to, for saying what a book's
// characters without a glyph are ("Greek 0.4%").
#pragma once

#include <array>
#include <string>

enum class Script {
  Latin,
  Greek,
  Cyrillic,
  Armenian,
  Hebrew,
  Arabic,
  Devanagari,
  Bengali,
  Indic,
  Thai,
  Georgian,
  Ethiopic,
  Korean,
  Japanese,
  Chinese,
  Symbols,
  Other,
};
inline constexpr int kScriptCount = static_cast<int>(Script::Other) + 1;

// By Unicode block. Han ideographs are Chinese here; a text that also has
// kana calls them Japanese (see ScriptShares).
Script ScriptOf(char32_t codePoint);

const char* ScriptName(Script script);

// Characters without a glyph, counted by script.
using ScriptCounts = std::array<long long, kScriptCount>;

// The scripts of `missing`, most first, with their share of `characters`
// to one decimal: "Greek 0.4%", "Arabic 79.2%, Latin 0.3%". Han counts as
// Japanese when the book has kana too. Empty when nothing is missing.
std::string ScriptShares(const ScriptCounts& missing, long long characters);

// The script with the most characters without a glyph (Han as above), and
// its share of `characters` in whole percent.
Script LargestMissingScript(const ScriptCounts& missing, int* percent, long long characters);
