#include "web/module/page_build.h"

#include <cstdio>
#include <cstring>

#include "builder/build_rom.h"
#include "builder/reader_image.h"
#include "cli/private_directory.h"
#include "gui/ops/frontend_ops.h"

namespace {

// A book larger than this does not fit a multiboot transfer into work RAM.
constexpr long long kMultibootLimit = 256 * 1024;
// A book larger than this does not fit a cartridge.
constexpr long long kCartridgeLimit = 32 * 1024 * 1024;

struct BookFigures {
  long long size = 0;
  long long lines = 0;
  long long chapters = 0;  // lines that start with '~'
};

// Reads the text behind the reader image back and counts its lines, as the
// command line does for its summary.
BookFigures MeasureBook(const char* path) {
  BookFigures figures;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return figures;
  bool lineStart = true;
  long long offset = 0;
  for (int c; (c = std::fgetc(file)) != EOF; ++offset) {
    if (offset < static_cast<long long>(kReaderImageSize)) continue;
    if (c == '\0') break;
    if (lineStart && c == '~') ++figures.chapters;
    lineStart = c == '\r';
    if (c == '\r') ++figures.lines;
  }
  std::fseek(file, 0, SEEK_END);
  figures.size = std::ftell(file);
  std::fclose(file);
  return figures;
}

// What went wrong, for someone who only chose a file and pressed Build.
std::string PlainError(BuildResult code, const BuildFailure& failure) {
  std::string what;
  switch (code) {
    case SourceOpenFailed: what = "The book could not be opened."; break;
    case HtmlStageFailed: what = "The HTML could not be converted."; break;
    case UnwrapStageFailed: what = "The lines could not be joined (unwrap)."; break;
    case OutputOpenFailed: what = "The cartridge image could not be created."; break;
    case WrapStageFailed: what = "The text could not be wrapped for the screen."; break;
    case WriteOrReadFailed: what = "The book could not be read or written completely."; break;
    default: what = "The build failed (step " + std::to_string(code) + ")."; break;
  }
  if (failure.systemError != 0) {
    what += std::string(" The browser's file system said: ") + std::strerror(failure.systemError) +
            ".";
  }
  return what;
}

void AppendJsonString(std::string& json, const std::string& text) {
  json += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      json += escape;
    } else {
      json += static_cast<char>(c);
    }
  }
  json += '"';
}

}  // namespace

PageBuildResult BuildForPage(const char* sourcePath, const char* outputPath,
                             const std::string& fileName, BuildFlags flags) {
  PageBuildResult result;
  BuildFailure failure;
  {
    PrivateWorkingDirectory directory;
    if (!directory.ok()) {
      result.code = WriteOrReadFailed;
      result.error = "No private folder for the build: " + directory.error().message() + ".";
      return result;
    }
    result.code = BuildRom(sourcePath, outputPath, flags, &failure);
  }
  if (result.code != BuildOk) {
    result.error = PlainError(result.code, failure);
    return result;
  }

  std::string romName = DeriveRomPath(fileName);
  BookFigures book = MeasureBook(outputPath);
  result.summary = romName + ": " + std::to_string(book.size) + " bytes, " +
                   std::to_string(book.lines) + " lines, " + std::to_string(book.chapters) +
                   " chapters";
  if (book.size > kCartridgeLimit) {
    result.warnings.push_back(romName + " is larger than a 32 MiB cartridge");
  } else if (book.size > kMultibootLimit) {
    result.warnings.push_back(romName + " is larger than 256 KiB: too big for a multiboot transfer");
  }
  return result;
}

std::string PageBuildResultJson(const PageBuildResult& result) {
  std::string json = "{\"code\":" + std::to_string(result.code) + ",\"summary\":";
  AppendJsonString(json, result.summary);
  json += ",\"warnings\":[";
  for (size_t i = 0; i < result.warnings.size(); ++i) {
    if (i != 0) json += ',';
    AppendJsonString(json, result.warnings[i]);
  }
  json += "],\"error\":";
  AppendJsonString(json, result.error);
  json += '}';
  return json;
}
