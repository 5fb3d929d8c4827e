// The build command's options, apart from the build: `quillark build` and
// every other command that builds a book (a preview) read them alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "builder/build_flags.h"

struct BuildOptions {
  std::string source;
  std::optional<std::string> output;   // absent: derived from the source; "-": standard output
  std::optional<bool> html;            // absent: guessed from the source's extension
  bool html5 = false;                  // the HTML5 converter
  bool epub = false;                   // an EPUB book
  std::optional<bool> unwrap;          // absent: unwrap plain text if it was hard-wrapped
  BuildFlags encoding = EncodingAuto;  // one of the Encoding* values
  std::optional<bool> chapters;        // mark plain text's chapter headings; absent: for
                                       // plain text, not for HTML or EPUB
  bool progress = false;               // the progress line on the console
  bool menus = false;                  // where am I and the chapter list on the console
  bool force = false;                  // replace an existing file that is not a book
  bool allowMissingGlyphs = false;     // build a book the font cannot show
  bool smoothFont = false;             // --font smooth: the font's edges in grey
  bool ruby = false;                   // a ruby's reading in parentheses behind its base
};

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

// The flags a build of `source` gets from `arguments`, build options in the
// command line's words ("--unwrap", "--encoding", "utf-8"), read by the build
// command's own table: how the page and the dialog ask for a build. Returns
// false, with what is wrong in `problem`, when the words are wrong.
bool BuildFlagsOfArguments(const std::vector<std::string>& arguments, const std::string& source, BuildFlags& flags,
                           std::string& problem);

// The dialog's two check boxes as build options: "--html" or "--no-html"
// (neither for a source whose extension names a format of its own, so that
// an EPUB or XHTML source is read as such), "--unwrap" or "--no-unwrap",
// and "--no-chapters".
std::vector<std::string> DialogArguments(bool inputIsHtml, bool unwrapFirst, const std::string& source);

// The flags of a dialog's build: BuildFlagsOfArguments of its DialogArguments.
BuildFlags DialogBuildFlags(bool inputIsHtml, bool unwrapFirst, const std::string& source);
