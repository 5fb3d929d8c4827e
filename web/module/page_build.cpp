/*
 * Runs one build and turns its outcome into JSON: BuildForPage fills a PageBuildResult with either
 * an error or a summary and warnings, and PageBuildResultJson writes it out, passing each text
 * through JsonString.
 */
#include "web/module/page_build.h"

#include <cstdio>

#include "builder/book/build_rom.h"
#include "frontend/build_messages.h"
#include "frontend/build_outcome.h"
#include "frontend/frontend_ops.h"
#include "frontend/private_build.h"

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  // Unsigned, so that bytes from 0x80 up don't turn negative and fall into the control branch
  // below; they pass through unchanged.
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

PageBuildResult BuildForPage(const char* sourcePath, const char* outputPath, const std::string& fileName,
                             BuildFlags flags) {
  PageBuildResult result;
  PrivateBuild build = BuildInPrivateFolder(sourcePath, outputPath, flags);
  // The command line's exit status, in the page's words.
  result.code = ExitStatusOf(build);
  // On failure the summary and warnings stay empty, yet the JSON still carries all four keys.
  if (result.code != BuildOk) {
    result.error = PageErrorText(build);
    return result;
  }

  std::string romName = DeriveRomPath(fileName);
  // Worded as the command line and the dialog word it.
  result.summary = BuildSummaryText(romName, build.report);
  result.warnings = BuildWarningTexts(fileName, romName, build.report);
  return result;
}

std::string PageBuildResultJson(const PageBuildResult& result) {
  std::string json = "{\"code\":" + std::to_string(result.code) + ",\"summary\":" + JsonString(result.summary) +
                     ",\"warnings\":[";
  for (size_t i = 0; i < result.warnings.size(); ++i) {
    if (i != 0) json += ',';
    json += JsonString(result.warnings[i]);
  }
  json += "],\"error\":" + JsonString(result.error) + "}";
  return json;
}
