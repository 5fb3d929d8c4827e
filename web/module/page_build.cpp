#include "web/module/page_build.h"

#include <cstdio>
#include <cstring>

#include "builder/book/build_rom.h"
#include "frontend/build_messages.h"
#include "frontend/frontend_ops.h"
#include "frontend/private_build.h"

namespace {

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
    case OutputIsSource: what = "The cartridge image would replace the book itself."; break;
    case BookTooLarge: what = "The book is larger than the largest cartridge (32 MiB)."; break;
    case DecodeStageFailed: what = "The book's characters could not be decoded."; break;
    case EpubInvalid: what = "This is not an EPUB book that can be read: " + failure.reason + "."; break;
    case ChapterStageFailed: what = "The chapters could not be marked."; break;
    case GlyphsMissing:
      what = failure.reason + ".";
      if (what[0] >= 'a' && what[0] <= 'z') what[0] = static_cast<char>(what[0] - 'a' + 'A');
      break;
    default: what = "The build failed (step " + std::to_string(code) + ")."; break;
  }
  // A book too large carries EFBIG only to name the fault; no file system said it.
  if (failure.systemError != 0 && code != BookTooLarge) {
    what += std::string(" The browser's file system said: ") + std::strerror(failure.systemError) +
            ".";
  }
  return what;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string json = "\"";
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
  return json;
}

PageBuildResult BuildForPage(const char* sourcePath, const char* outputPath,
                             const std::string& fileName, BuildFlags flags) {
  PageBuildResult result;
  PrivateBuild build = BuildInPrivateFolder(sourcePath, outputPath, flags);
  if (build.setupError) {
    result.code = WriteOrReadFailed;
    result.error = "No private folder for the build: " + build.setupError.message() + ".";
    return result;
  }
  result.code = build.result;
  if (result.code != BuildOk) {
    result.error = PlainError(result.code, build.failure);
    return result;
  }

  std::string romName = DeriveRomPath(fileName);
  // Worded as the command line and the dialog word it.
  result.summary = BuildSummaryText(romName, build.report);
  result.warnings = BuildWarningTexts(fileName, romName, build.report);
  return result;
}

std::string PageBuildResultJson(const PageBuildResult& result) {
  std::string json = "{\"code\":" + std::to_string(result.code) +
                     ",\"summary\":" + JsonString(result.summary) + ",\"warnings\":[";
  for (size_t i = 0; i < result.warnings.size(); ++i) {
    if (i != 0) json += ',';
    json += JsonString(result.warnings[i]);
  }
  json += "],\"error\":" + JsonString(result.error) + "}";
  return json;
}
