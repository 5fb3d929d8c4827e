// One build as the page asks for it: BuildRom in a private folder, then the
// figures, warnings and error text the page shows.
#pragma once

#include <string>
#include <vector>

#include "builder/build_flags.h"

struct PageBuildResult {
  int code = BuildOk;                 // the command line's exit status (see ExitStatusOf)
  std::string summary;                // the command line's summary line, on success
  std::vector<std::string> warnings;  // the command line's, in its order
  std::string error;                  // plain words, on failure
};

// Builds `outputPath` from `sourcePath`; `fileName` names the book in the
// summary (as the command line names its output: the ROM name the page
// offers) and in messages.
PageBuildResult BuildForPage(const char* sourcePath, const char* outputPath, const std::string& fileName,
                             BuildFlags flags);

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

// {"code":N,"summary":"...","warnings":["..."],"error":"..."}
std::string PageBuildResultJson(const PageBuildResult& result);
