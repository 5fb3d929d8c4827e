/*
 * Sorts characters into scripts by a table of code point ranges, and turns counts per script into
 * a summary text or the single largest script. Both reports first pass their counts through
 * Merged, so they agree on whether Han counts as Chinese or Japanese. Script values serve directly
 * as indexes into the counts and into kNames, so the enum and the names must keep the same order.
 */
#include "builder/charset/scripts.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

// Both ends belong to the block. Blocks must not overlap, as ScriptOf looks at a single candidate.
struct Block {
  char32_t first, last;
  Script script;
};

// Sorted; the characters outside every block are Other.
// clang-format off
constexpr Block kBlocks[] = {
    {0x0000, 0x024F, Script::Latin},      {0x0250, 0x02FF, Script::Latin},
    {0x0300, 0x036F, Script::Symbols},    {0x0370, 0x03FF, Script::Greek},
    {0x0400, 0x052F, Script::Cyrillic},   {0x0530, 0x058F, Script::Armenian},
    {0x0590, 0x05FF, Script::Hebrew},     {0x0600, 0x06FF, Script::Arabic},
    {0x0700, 0x074F, Script::Other},      {0x0750, 0x077F, Script::Arabic},
    {0x08A0, 0x08FF, Script::Arabic},     {0x0900, 0x097F, Script::Devanagari},
    {0x0980, 0x09FF, Script::Bengali},    {0x0A00, 0x0DFF, Script::Indic},
    {0x0E00, 0x0E7F, Script::Thai},       {0x10A0, 0x10FF, Script::Georgian},
    {0x1100, 0x11FF, Script::Korean},     {0x1200, 0x139F, Script::Ethiopic},
    {0x1C80, 0x1C8F, Script::Cyrillic},   {0x1C90, 0x1CBF, Script::Georgian},
    {0x1D00, 0x1DBF, Script::Latin},      {0x1E00, 0x1EFF, Script::Latin},
    {0x1F00, 0x1FFF, Script::Greek},      {0x2000, 0x2BFF, Script::Symbols},
    {0x2C60, 0x2C7F, Script::Latin},      {0x2DE0, 0x2DFF, Script::Cyrillic},
    {0x2E00, 0x2E7F, Script::Symbols},    {0x2E80, 0x2FDF, Script::Chinese},
    {0x3000, 0x303F, Script::Symbols},    {0x3040, 0x30FF, Script::Japanese},
    {0x3100, 0x312F, Script::Chinese},    {0x3130, 0x318F, Script::Korean},
    {0x31F0, 0x31FF, Script::Japanese},   {0x3200, 0x33FF, Script::Symbols},
    {0x3400, 0x4DBF, Script::Chinese},    {0x4E00, 0x9FFF, Script::Chinese},
    {0xA640, 0xA69F, Script::Cyrillic},   {0xA720, 0xA7FF, Script::Latin},
    {0xAB30, 0xAB6F, Script::Latin},      {0xAC00, 0xD7AF, Script::Korean},
    {0xF900, 0xFAFF, Script::Chinese},    {0xFB00, 0xFB06, Script::Latin},
    {0xFB1D, 0xFB4F, Script::Hebrew},     {0xFB50, 0xFDFF, Script::Arabic},
    {0xFE70, 0xFEFF, Script::Arabic},     {0xFF00, 0xFF60, Script::Latin},
    {0xFF61, 0xFF9F, Script::Japanese},   {0xFFA0, 0xFFDC, Script::Korean},
    {0xFFE0, 0xFFFF, Script::Symbols},    {0x1D400, 0x1D7FF, Script::Latin},
    {0x1F000, 0x1FAFF, Script::Symbols},  {0x20000, 0x3FFFF, Script::Chinese},
};
// clang-format on

constexpr const char* kNames[kScriptCount] = {
    "Latin", "Greek",    "Cyrillic", "Armenian", "Hebrew",   "Arabic",  "Devanagari", "Bengali", "Indic",
    "Thai",  "Georgian", "Ethiopic", "Korean",   "Japanese", "Chinese", "symbols",    "other",
};

// Han with kana is Japanese.
ScriptCounts Merged(ScriptCounts missing) {
  auto at = [&missing](Script s) -> long long& { return missing[static_cast<int>(s)]; };
  // Any kana at all moves the whole Han count: Japanese 20 and Chinese 500 become 520 and 0.
  // `missing` is a copy, so the caller's counts stay as they were.
  if (at(Script::Japanese) > 0) {
    at(Script::Japanese) += at(Script::Chinese);
    at(Script::Chinese) = 0;
  }
  return missing;
}

}  // namespace

Script ScriptOf(char32_t codePoint) {
  const Block* end = std::end(kBlocks);
  // The search goes by the blocks' ends and finds the first one that does not end before
  // `codePoint`. Its start must still be checked, because there are gaps: 0x0416 lands in 0x0400
  // to 0x052F and is Cyrillic, while 0x0800 lands on the block starting at 0x08A0, lies before it,
  // and is Other.
  const Block* block =
      std::lower_bound(std::begin(kBlocks), end, codePoint, [](const Block& b, char32_t c) { return b.last < c; });
  return block != end && block->first <= codePoint ? block->script : Script::Other;
}

const char* ScriptName(Script script) { return kNames[static_cast<int>(script)]; }

std::string ScriptShares(const ScriptCounts& counts, long long characters) {
  const ScriptCounts missing = Merged(counts);
  std::vector<int> order;
  for (int s = 0; s < kScriptCount; ++s) {
    if (missing[s] > 0) order.push_back(s);
  }
  // Being stable, the sort leaves scripts with equal counts in the order of the enum, so the same
  // counts give the same text.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return missing[a] > missing[b]; });
  std::string text;
  for (int s : order) {
    const double share =
        characters > 0 ? 100.0 * static_cast<double>(missing[s]) / static_cast<double>(characters) : 0;
    char part[64];
    // A share below 0.05 would print as 0.0% although characters are missing, so it is worded
    // instead: 1 of 10000 is 0.01% and reads "under 0.1%". A `characters` of zero gives a share of
    // 0 and ends up here too.
    if (share < 0.05) {
      std::snprintf(part, sizeof part, "%s under 0.1%%", kNames[s]);
    } else {
      std::snprintf(part, sizeof part, "%s %.1f%%", kNames[s], share);
    }
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

Script LargestMissingScript(const ScriptCounts& counts, int* percent, long long characters) {
  const ScriptCounts missing = Merged(counts);
  int largest = 0;
  for (int s = 1; s < kScriptCount; ++s) {
    // Only a strictly larger count takes over, so a tie goes to the earlier script. With nothing
    // missing the result is Latin at 0 percent.
    if (missing[s] > missing[largest]) largest = s;
  }
  // `percent` may be null when only the script is wanted. The division rounds halves up in whole
  // numbers: 769 of 1000 gives (153800 + 1000) / 2000, which is 77.
  if (percent != nullptr) {
    // Rounded as the summary's shares are: 76.9% is 77%.
    *percent = characters > 0 ? static_cast<int>((200 * missing[largest] + characters) / (2 * characters)) : 0;
  }
  return static_cast<Script>(largest);
}
