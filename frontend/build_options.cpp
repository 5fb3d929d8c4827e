#include "frontend/build_options.h"

#include <cstring>

#include "builder/decode/decode_text.h"
#include "frontend/messages.h"
#include "builder/book/reading_aids.h"
#include "frontend/frontend_ops.h"

namespace {

// One option of the table below; `value` names the argument it takes, or
// is null.
struct Option {
  const char* name;
  const char* alias;
  const char* value;
  std::string (*apply)(BuildOptions& options, const char* value);
};

// A new option is one line here and one in kBuildOptionsHelp.
const Option kOptions[] = {
    {"--output", "-o", "OUTPUT",
     [](BuildOptions& options, const char* value) -> std::string {
       if (*value == '\0') return "the output name is empty";
       options.output = value;
       return "";
     }},
    {"--html", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.html = true;
       return "";
     }},
    {"--no-html", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.html = false;
       return "";
     }},
    {"--html5", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.html5 = true;
       return "";
     }},
    {"--epub", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.epub = true;
       return "";
     }},
    {"--unwrap", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.unwrap = true;
       return "";
     }},
    {"--no-unwrap", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.unwrap = false;
       return "";
     }},
    {"--unwrap=auto", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.unwrap.reset();
       return "";
     }},
    {"--chapters", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.chapters = true;
       return "";
     }},
    {"--no-chapters", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.chapters = false;
       return "";
     }},
    {"--chapters=auto", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.chapters.reset();
       return "";
     }},
    {"--progress", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       if (kReaderAidsCodeSize == 0) return "--progress: this quillark was built without the reading aids";
       options.progress = true;
       return "";
     }},
    {"--menus", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       if (kReaderAidsCodeSize == 0) return "--menus: this quillark was built without the reading aids";
       options.menus = true;
       return "";
     }},
    {"--force", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.force = true;
       return "";
     }},
    {"--allow-missing-glyphs", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.allowMissingGlyphs = true;
       return "";
     }},
    {"--ruby", nullptr, nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.ruby = true;
       return "";
     }},
    {"--font", nullptr, "FONT",
     [](BuildOptions& options, const char* value) -> std::string {
       if (std::strcmp(value, "subpixel") != 0 && std::strcmp(value, "smooth") != 0) {
         return std::string("unknown font '") + value + "' (subpixel or smooth)";
       }
       options.smoothFont = std::strcmp(value, "smooth") == 0;
       return "";
     }},
    {"--encoding", nullptr, "ENCODING",
     [](BuildOptions& options, const char* value) -> std::string {
       options.encoding = EncodingFromName(value);
       if (options.encoding < 0) {
         return std::string("unknown encoding '") + value +
                "' (auto, utf-8, utf-16le, utf-16be, windows-1252 or latin-1)";
       }
       return "";
     }},
    {"--help", "-h", nullptr,
     [](BuildOptions& options, const char*) -> std::string {
       options.help = true;
       return "";
     }},
};

const Option* FindOption(const char* arg) {
  for (const Option& option : kOptions) {
    if (std::strcmp(arg, option.name) == 0) return &option;
    if (option.alias != nullptr && std::strcmp(arg, option.alias) == 0) return &option;
  }
  return nullptr;
}

}  // namespace

const char* const kBuildOptionsSynopsis =
    "[-o OUTPUT] [--html | --no-html | --html5 | --epub] [--unwrap | --no-unwrap]"
    " [--chapters | --no-chapters] [--progress] [--menus] [--encoding ENCODING] [--force]"
    " [--allow-missing-glyphs] [--ruby] [--font FONT]";

const char* const kBuildOptionsHelp =
    "  -o, --output OUTPUT  the image to write (default: SOURCE with its\n"
    "                       extension replaced by .GBA); '-' is standard output\n"
    "  --html               convert SOURCE from HTML with the simple stage: tags\n"
    "                       removed, <p> and <br> start lines\n"
    "  --no-html            SOURCE is plain text, whatever its extension\n"
    "  --html5              read SOURCE as a web page or XHTML document: blocks\n"
    "                       as paragraphs, h1-h3 as chapters, no style or script\n"
    "                       (the default for .html, .htm and .xhtml)\n"
    "  --epub               read SOURCE as an EPUB book (the default for .epub)\n"
    "  --unwrap             join hard-wrapped lines into paragraphs first\n"
    "  --no-unwrap          keep the lines as they are\n"
    "                       (without either, --unwrap=auto: plain text whose prose\n"
    "                       lines were broken at a fixed width is unwrapped)\n"
    "  --chapters           mark chapter headings (CHAPTER I, PART TWO, # Title ...)\n"
    "                       that stand on lines of their own\n"
    "  --no-chapters        mark none (without either, --chapters=auto: plain\n"
    "                       text's headings are marked)\n"
    "  --progress           a progress line under the page on the console, with\n"
    "                       a tick at each chapter\n"
    "  --menus              on the console, Right shows where you are, Left the\n"
    "                       chapter list (with the way back to the page before\n"
    "                       the last jump)\n"
    "  --encoding ENCODING  how SOURCE is encoded: auto (the default: UTF-8 or\n"
    "                       UTF-16 when its BOM or its bytes say so, else\n"
    "                       Windows-1252), utf-8, utf-16le, utf-16be,\n"
    "                       windows-1252 or latin-1 (--html5 and EPUB books\n"
    "                       find their own charset)\n"
    "  --force              replace OUTPUT even when it is a file that is not a\n"
    "                       book (without it such a file is kept, exit status 7)\n"
    "  --allow-missing-glyphs  build the book even when most of its characters\n"
    "                       have no glyph in the console's font (Arabic, Hebrew,\n"
    "                       CJK, Indic scripts), which otherwise fails\n"
    "  --ruby               a ruby's reading in parentheses behind its base text\n"
    "                       (web pages and EPUB books; left out without it)\n"
    "  --font FONT          subpixel (the default: the edges tinted for a screen\n"
    "                       at its own size, red, green and blue side by side)\n"
    "                       or smooth (the same glyphs with grey edges, for an\n"
    "                       emulator's window scaled up)\n"
    "  --                   what follows is SOURCE, even if it starts with '-'\n";

std::string ParseBuildOptions(int argc, char** args, BuildOptions& options) {
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const char* arg = args[i];
    if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && IsWindowsHelpSwitch(arg)) {
      options.help = true;
      return "";
    }
    if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
      const Option* option = FindOption(arg);
      if (option == nullptr) return std::string("unknown option '") + arg + "'";
      const char* value = nullptr;
      if (option->value != nullptr) {
        if (++i == argc) return std::string(arg) + " needs " + option->value;
        value = args[i];
      }
      std::string error = option->apply(options, value);
      if (!error.empty()) return error;
      if (options.help) return "";
      continue;
    }
    if (!options.source.empty()) return std::string("more than one source ('") + arg + "')";
    if (*arg == '\0') return "the source name is empty";
    options.source = arg;
  }
  if (options.source.empty()) return "no source named";
  return "";
}

BuildFlags BuildFlagsOf(const BuildOptions& options) {
  BuildFlags flags = MakeBuildFlags(options.html.value_or(false), options.unwrap.value_or(false));
  if (options.epub) {
    flags = (flags & ~InputIsHtml) | InputIsEpub;
  } else if (options.html5) {
    flags = (flags & ~InputIsHtml) | InputIsHtml5;
  } else if (!options.html.has_value()) {
    // A web page saved as .html reads as the web page it is.
    if (IsHtmlPath(options.source)) flags |= InputIsHtml5;
    flags = WithSourceFormat(flags, options.source);
  }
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
