// The functions the page calls in the WebAssembly module. Builds run in the
// page's worker (web/page/quillark-worker.js): it writes the book into the
// module's in-memory file system, asks for a build with the book's path,
// reads the cartridge image back from the output path and removes both
// files. The page's own instance reads options and shows the preview. Every call is synchronous; results that have
// more than one part come back as a JSON object in a string that stays valid until the next call.

#include <emscripten/emscripten.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "builder/build_flags.h"
#include "frontend/build_messages.h"
#include "frontend/build_options.h"
#include "frontend/frontend_ops.h"
#include "preview/page_preview.h"
#include "reader/page_layout.h"
#include "web/module/page_build.h"

namespace {

std::string lastResult;

// The book the preview calls draw from, and the last screen drawn.
PagePreview preview;
std::vector<std::uint8_t> screen;
// A cartridge image on its way to the preview.
std::vector<std::uint8_t> previewFile;

}  // namespace

extern "C" {

// The page's version: the project's, as `quillark --version` says it.
EMSCRIPTEN_KEEPALIVE const char* quillark_version() { return QUILLARK_VERSION; }

// The names the page's script uses for the build flags' bits and the
// reader keys' numbers, so that it copies none of them:
// {"flags":{"unwrap":2,...},"keys":{"down":0,...}}.
EMSCRIPTEN_KEEPALIVE const char* quillark_names() {
  const std::pair<const char*, BuildFlags> flags[] = {
      {"unwrap", UnwrapFirst},        {"html", InputIsHtml},
      {"html5", InputIsHtml5},        {"epub", InputIsEpub},
      {"chapters", MarkChapters},     {"encodingMask", EncodingMask},
      {"encodingAsIs", EncodingAsIs}, {"encodingWindows1252", EncodingWindows1252},
  };
  const std::pair<const char*, ReaderKey> keys[] = {
      {"down", ReaderKey::kDown}, {"up", ReaderKey::kUp},         {"a", ReaderKey::kA},
      {"b", ReaderKey::kB},       {"select", ReaderKey::kSelect}, {"start", ReaderKey::kStart},
  };
  lastResult = "{\"flags\":{";
  for (const auto& [name, bits] : flags) {
    if (lastResult.back() != '{') lastResult += ',';
    lastResult += JsonString(name) + ":" + std::to_string(bits);
  }
  lastResult += "},\"keys\":{";
  for (const auto& [name, key] : keys) {
    if (lastResult.back() != '{') lastResult += ',';
    lastResult += JsonString(name) + ":" + std::to_string(static_cast<int>(key));
  }
  lastResult += "}}";
  return lastResult.c_str();
}

// The flags the command line builds a book of this file name with, given
// `arguments`: its build options, one a line ("--unwrap\n--no-html").
// None given, the guesses from the name decide, as on the command line.
// Returns {"flags":N}, or {"error":"..."} with the command line's reason.
EMSCRIPTEN_KEEPALIVE const char* quillark_flags(const char* fileName, const char* arguments) {
  std::vector<std::string> words;
  std::istringstream lines(arguments);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) words.push_back(line);
  }
  BuildFlags flags = 0;
  std::string problem;
  lastResult = BuildFlagsOfArguments(words, fileName, flags, problem) ? "{\"flags\":" + std::to_string(flags) + "}"
                                                                      : "{\"error\":" + JsonString(problem) + "}";
  return lastResult.c_str();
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

// Room for a cartridge image of `size` bytes, which the page fills and then
// hands to quillark_preview_load: so the image is copied into the module
// once.
EMSCRIPTEN_KEEPALIVE std::uint8_t* quillark_preview_room(std::size_t size) {
  previewFile.assign(size, 0);
  return previewFile.data();
}

// Reads the cartridge image in the room for the preview calls below.
// Returns {"pages":N}, or {"error":"..."} when it is no book.
EMSCRIPTEN_KEEPALIVE const char* quillark_preview_load() {
  std::string why;
  const bool loaded = preview.Load(previewFile, why);
  previewFile = std::vector<std::uint8_t>();  // the preview keeps what it needs
  if (loaded) {
    lastResult = "{\"pages\":" + std::to_string(preview.PageCount()) + "}";
  } else {
    lastResult = "{\"error\":" + JsonString(NotABookText("This", why) + ".") + "}";
  }
  return lastResult.c_str();
}

// The reading position where page `number` begins, or -1 beyond the last.
EMSCRIPTEN_KEEPALIVE long quillark_preview_page_start(long number) {
  std::size_t start = 0;
  return preview.PageStart(number, start) ? static_cast<long>(start) : -1;
}

// The number of the page that `position` lies on.
EMSCRIPTEN_KEEPALIVE long quillark_preview_page_of(long position) {
  return static_cast<long>(preview.PageOf(static_cast<std::size_t>(position)));
}

// The position after a key, by its number in quillark_names.
EMSCRIPTEN_KEEPALIVE long quillark_preview_move(long position, int key) {
  if (key < 0 || key > static_cast<int>(ReaderKey::kStart)) return position;
  return static_cast<long>(preview.Move(static_cast<std::size_t>(position), static_cast<ReaderKey>(key)));
}

// The console's screen, in pixels, as the reader's layout gives it.
EMSCRIPTEN_KEEPALIVE int quillark_screen_width() { return kScreenWidth; }
EMSCRIPTEN_KEEPALIVE int quillark_screen_height() { return kScreenHeight; }

// The screen at `position`: the screen's RGBA pixels, valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* quillark_preview_screen(long position) {
  screen = preview.Screen(static_cast<std::size_t>(position));
  return screen.data();
}

// The text of the screen's lines at `position` (Windows-1252, lines ended
// by CR), valid until the next call; its length is in *length.
EMSCRIPTEN_KEEPALIVE const char* quillark_preview_lines(long position, std::size_t* length) {
  lastResult = preview.ScreenText(static_cast<std::size_t>(position));
  *length = lastResult.size();
  return lastResult.c_str();
}

}  // extern "C"
