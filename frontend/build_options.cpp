/*
 * Turns parsed build options into the one flag word a build takes, settling what was left absent
 * from the source's extension and the kind of text. Words from a page or dialog pass through the
 * command line's own parser and then BuildFlagsOf, so the same words mean the same build
 * everywhere.
 */
#include "frontend/build_options.h"

#include "frontend/command_tables.h"
#include "frontend/frontend_ops.h"

BuildFlags BuildFlagsOf(const BuildOptions& options) {
  // Absent counts as off here; the has_value tests below tell it from an explicit no.
  BuildFlags flags = MakeBuildFlags(options.html.value_or(false), options.unwrap.value_or(false));
  if (options.epub) {
    // An EPUB choice beats HTML5, and both beat --html, whose flag is cleared: --html with --epub
    // leaves InputIsEpub alone.
    flags = (flags & ~InputIsHtml) | InputIsEpub;
  } else if (options.html5) {
    flags = (flags & ~InputIsHtml) | InputIsHtml5;
  } else if (!options.html.has_value()) {
    // A web page saved as .html reads as the web page it is.
    if (IsHtmlPath(options.source)) flags |= InputIsHtml5;
    flags = WithSourceFormat(flags, options.source);
  }
  // Can be worked out only once the format flags are final, since the default for chapters depends
  // on it.
  const bool plainText = (flags & (InputIsHtml | InputIsHtml5 | InputIsEpub)) == 0;
  if (!options.unwrap.has_value()) flags |= UnwrapAuto;
  if (options.chapters.value_or(plainText)) flags |= MarkChapters;
  if (options.progress) flags |= ShowProgress;
  if (options.menus) flags |= ChapterMenus;
  if (options.allowMissingGlyphs) flags |= AllowMissingGlyphs;
  if (options.smoothFont) flags |= SmoothFont;
  if (options.ruby) flags |= RubyReadings;
  return (flags & ~EncodingMask) | options.encoding;
}

std::string OutputPathOf(const BuildOptions& options) {
  return options.output.value_or(DeriveRomPath(options.source));
}

std::string AllowMissingGlyphsHint(BuildResult result) {
  return result == GlyphsMissing ? " (--allow-missing-glyphs builds it anyway)" : "";
}

bool BuildFlagsOfArguments(const std::vector<std::string>& arguments, const std::string& source, BuildFlags& flags,
                           std::string& problem) {
  // A stand-in operand first, so that any operand among the words is a
  // second source; the source itself is set after, whatever its name.
  std::vector<std::string> words = {"SOURCE"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  // These pointers lead into the strings of `words`, which must not grow or change until parsing
  // is done.
  for (std::string& word : words) args.push_back(word.data());
  CommandOptions options;
  problem = ParseOptions(BuildCommandTable(), static_cast<int>(args.size()), args.data(), options);
  if (!problem.empty()) return false;
  // Has to be set before BuildFlagsOf, whose guesses read the source's extension.
  options.build.source = source;
  flags = BuildFlagsOf(options.build);
  return true;
}

std::vector<std::string> DialogArguments(bool inputIsHtml, bool unwrapFirst, const std::string& source) {
  std::vector<std::string> words;
  if (SourceFormatFlags(source) == 0) words.push_back(inputIsHtml ? "--html" : "--no-html");
  words.push_back(unwrapFirst ? "--unwrap" : "--no-unwrap");
  words.push_back("--no-chapters");
  return words;
}

BuildFlags DialogBuildFlags(bool inputIsHtml, bool unwrapFirst, const std::string& source) {
  BuildFlags flags = 0;
  std::string problem;
  BuildFlagsOfArguments(DialogArguments(inputIsHtml, unwrapFirst, source), source, flags, problem);
  return flags;
}
