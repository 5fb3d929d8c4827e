// The functions the page calls in the WebAssembly module. The page writes the
// book into the module's in-memory file system, asks for a build with the
// book's path, reads the cartridge image back from the output path and
// removes both files. Every call is synchronous; results that have more than
// one part come back as a JSON object in a string that stays valid until the
// next call.

#include <emscripten/emscripten.h>

#include <string>

#include "builder/build_flags.h"
#include "gui/ops/frontend_ops.h"
#include "web/module/page_build.h"

namespace {

std::string lastResult;

}  // namespace

extern "C" {

// The options the command line would take for a book of this file name,
// when none are given: the HTML guess from the extension.
EMSCRIPTEN_KEEPALIVE int quillark_guess_flags(const char* fileName) {
  return MakeBuildFlags(IsHtmlPath(fileName), false);
}

// The name the page offers the cartridge image under: the file name with
// the command line's ".GBA" in place of its extension.
EMSCRIPTEN_KEEPALIVE const char* quillark_rom_name(const char* fileName) {
  lastResult = DeriveRomPath(fileName);
  return lastResult.c_str();
}

// Builds `outputPath` from `sourcePath` with `flags`, in a private folder
// of its own. `fileName` is the book's name as the user chose it; the
// messages use it. Returns the outcome as JSON (see PageBuildResultJson).
EMSCRIPTEN_KEEPALIVE const char* quillark_build(const char* sourcePath, const char* outputPath,
                                                const char* fileName, int flags) {
  lastResult = PageBuildResultJson(BuildForPage(sourcePath, outputPath, fileName, flags));
  return lastResult.c_str();
}

}  // extern "C"
