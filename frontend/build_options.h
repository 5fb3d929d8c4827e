// The build command's options, apart from the build: `quillark build` and
// every other command that builds a book (a preview) read them alike.
#pragma once

#include <optional>
#include <string>

#include "builder/build_flags.h"

struct BuildOptions {
  std::string source;
  std::optional<std::string> output;  // absent: derived from the source; "-": standard output
  std::optional<bool> html;           // absent: guessed from the source's extension
  bool html5 = false;                 // the HTML5 converter
  bool epub = false;                  // an EPUB book
  std::optional<bool> unwrap;         // absent: unwrap plain text if it was hard-wrapped
  BuildFlags encoding = EncodingAuto;  // one of the Encoding* values
  std::optional<bool> chapters;       // mark plain text's chapter headings; absent: for
                                      // plain text, not for HTML or EPUB
  bool progress = false;              // the progress line on the console
  bool menus = false;                 // where am I and the chapter list on the console
  bool force = false;                 // replace an existing file that is not a book
  bool allowMissingGlyphs = false;    // build a book the font cannot show
  bool smoothFont = false;            // --font smooth: the font's edges in grey
  bool ruby = false;                  // a ruby's reading in parentheses behind its base
  bool help = false;                  // --help was given: nothing else counts
};

// The options as a usage line shows them, after SOURCE.
extern const char* const kBuildOptionsSynopsis;
// One line per option, for a command's --help.
extern const char* const kBuildOptionsHelp;

// Reads the arguments after the verb into `options`. Returns an empty
// string, or what is wrong with them. `--` ends the options, so that a
// source may start with '-'.
std::string ParseBuildOptions(int argc, char** args, BuildOptions& options);

// The flags for BuildRom, with the guesses made and the encoding: without
// --html, --no-html, --html5 or --epub, a source ending .epub is an EPUB,
// one ending .xhtml or .xht, or whose extension starts .htm, goes through
// the HTML5 converter. Without --unwrap or --no-unwrap, plain text is
// unwrapped if its lines were broken at a fixed width (UnwrapAuto); without
// --chapters or --no-chapters, plain text's chapters are marked.
BuildFlags BuildFlagsOf(const BuildOptions& options);

// The output path: as given, or the source's path with ".GBA".
std::string OutputPathOf(const BuildOptions& options);

// What the command line adds to a build's failure that --allow-missing-glyphs
// would have built: " (--allow-missing-glyphs builds it anyway)"; empty for
// any other result.
std::string AllowMissingGlyphsHint(BuildResult result);
