/*
 * Defines the options each command takes as rows of data, each pairing an option's names and help
 * with a small function that stores its value in CommandOptions. Such a function returns false to
 * refuse a value, and does so before it changes any field. The rows are grouped in arrays so that
 * commands can share them: build and preview both take kBuildRows, but each brings its own
 * --output. The four functions at the end assemble these arrays into the tables that a parser
 * walks.
 */
#include "frontend/command_tables.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "builder/book/reading_aids.h"
#include "builder/decode/decode_text.h"

namespace {

// The --scale row spells this bound out as 16 in its help and its error text, so all three have to
// change together.
constexpr int kMaxScale = 16;

// A whole number from `low` to `high`; decimal, or hexadecimal after 0x.
bool ParseNumber(const char* text, long long low, long long high, long long& value) {
  // strtoull accepts a leading minus and wraps the number round to a huge one, so signs are turned
  // away first. Empty text would come out as 0, which passes wherever `low` is 0, as for --offset.
  if (*text == '\0' || *text == '-' || *text == '+') return false;
  // strtoull sets errno on overflow but never clears it, so an older error would otherwise look
  // like a number too large.
  errno = 0;
  char* end = nullptr;
  // Base 0 would read a leading zero as octal: 010 would be 8.
  const bool hexadecimal = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // In base 16 strtoull skips the 0x itself: "0x1F" gives 31, while "010" is read in base 10 and
  // gives 10.
  const unsigned long long parsed = std::strtoull(text, &end, hexadecimal ? 16 : 10);
  // The whole text must be used up: "12a" stops at the a and is refused. The bounds are cast to
  // unsigned for the comparison, so `low` and `high` must not be negative.
  if (errno != 0 || *end != '\0' || parsed < static_cast<unsigned long long>(low) ||
      parsed > static_cast<unsigned long long>(high)) {
    return false;
  }
  value = static_cast<long long>(parsed);
  return true;
}

// Takes `value`, a whole number from `low` to `high`, into `field` as a `T`.
template <typename T, typename Field>
bool TakeNumber(const char* value, long long low, long long high, Field& field) {
  // `field` keeps its old value when the text is refused. The cast to T is unchecked, so the
  // caller's bounds must fit T, as 0xFFFFFFFF fits the 32 bits of --offset. T is named apart from
  // Field because the field may be an optional.
  long long number = 0;
  if (!ParseNumber(value, low, high, number)) return false;
  field = static_cast<T>(number);
  return true;
}

// The decode table points at this very row, while kBuildRows holds a copy of it, so the two have
// different addresses although they behave alike.
constexpr OptionRow kEncodingRow = {"--encoding",
                                    nullptr,
                                    "ENCODING",
                                    "'auto', 'utf-8', 'utf-16le', 'utf-16be', 'windows-1252' or 'latin-1'",
                                    "how the input is encoded: auto (the default: UTF-8\n"
                                    "or UTF-16 when its BOM or its bytes say so, else\n"
                                    "Windows-1252), utf-8, utf-16le, utf-16be,\n"
                                    "windows-1252 or latin-1 (a build's web pages and\n"
                                    "EPUB books find their own charset)",
                                    [](CommandOptions& options, const char* value) {
                                      // A negative result refuses the word and leaves the encoding
                                      // chosen so far in place.
                                      const BuildFlags encoding = EncodingFromName(value);
                                      if (encoding < 0) return false;
                                      options.build.encoding = encoding;
                                      return true;
                                    }};

// A reading aid's switch: refused by a quillark built without the aids.
bool WithReadingAids() { return kReaderAidsCodeSize != 0; }

// Every option of a build but its output, which names the book for `build`
// and the picture for `preview`.
constexpr OptionRow kBuildRows[] = {
    {"--html", nullptr, nullptr, nullptr,
     "convert SOURCE from HTML with the simple stage: tags\n"
     "removed, <p> and <br> start lines",
     [](CommandOptions& options, const char*) {
       options.build.html = true;
       return true;
     }},
    {"--no-html", nullptr, nullptr, nullptr, "SOURCE is plain text, whatever its extension",
     [](CommandOptions& options, const char*) {
       // Stores an explicit false instead of leaving the field absent, which is what keeps
       // BuildFlagsOf from guessing by the extension.
       options.build.html = false;
       return true;
     },
     true},
    {"--html5", nullptr, nullptr, nullptr,
     "read SOURCE as a web page or XHTML document: blocks\n"
     "as paragraphs, h1-h3 as chapters, no style or script\n"
     "(the default for .html, .htm and .xhtml)",
     [](CommandOptions& options, const char*) {
       // Has a field of its own beside `html`; if both end up set, BuildFlagsOf lets this one win.
       options.build.html5 = true;
       return true;
     },
     true},
    {"--epub", nullptr, nullptr, nullptr, "read SOURCE as an EPUB book (the default for .epub)",
     [](CommandOptions& options, const char*) {
       options.build.epub = true;
       return true;
     },
     true},
    {"--unwrap", nullptr, nullptr, nullptr, "join hard-wrapped lines into paragraphs first",
     [](CommandOptions& options, const char*) {
       options.build.unwrap = true;
       return true;
     }},
    {"--no-unwrap", nullptr, nullptr, nullptr,
     "keep the lines as they are\n"
     "(without either, --unwrap=auto: plain text whose prose\n"
     "lines were broken at a fixed width is unwrapped)",
     [](CommandOptions& options, const char*) {
       options.build.unwrap = false;
       return true;
     },
     true},
    {"--unwrap=auto", nullptr, nullptr, nullptr, nullptr,
     [](CommandOptions& options, const char*) {
       // Back to absent, which undoes an --unwrap or --no-unwrap applied earlier; BuildFlagsOf
       // then adds UnwrapAuto.
       options.build.unwrap.reset();
       return true;
     }},
    {"--chapters", nullptr, nullptr, nullptr,
     "mark chapter headings (CHAPTER I, PART TWO, # Title ...)\n"
     "that stand on lines of their own",
     [](CommandOptions& options, const char*) {
       options.build.chapters = true;
       return true;
     }},
    {"--no-chapters", nullptr, nullptr, nullptr,
     "mark none (without either, --chapters=auto: plain\n"
     "text's headings are marked)",
     [](CommandOptions& options, const char*) {
       options.build.chapters = false;
       return true;
     },
     true},
    {"--chapters=auto", nullptr, nullptr, nullptr, nullptr,
     [](CommandOptions& options, const char*) {
       // Absent again, so the default depends on the format: marked for plain text, not for HTML
       // or EPUB.
       options.build.chapters.reset();
       return true;
     }},
    {"--progress", nullptr, nullptr, "this quillark was built without the reading aids",
     "a progress line under the page on the console, with\n"
     "a tick at each chapter",
     [](CommandOptions& options, const char*) {
       // This option takes no value, so a refusal can only mean that the aids are not built in,
       // and the row's error text says just that.
       if (!WithReadingAids()) return false;
       options.build.progress = true;
       return true;
     }},
    {"--menus", nullptr, nullptr, "this quillark was built without the reading aids",
     "on the console, Right shows where you are, Left the\n"
     "chapter list (with the way back to the page before\n"
     "the last jump)",
     [](CommandOptions& options, const char*) {
       if (!WithReadingAids()) return false;
       options.build.menus = true;
       return true;
     }},
    kEncodingRow,
    {"--force", nullptr, nullptr, nullptr,
     "replace OUTPUT even when it is a file that is not a\n"
     "book (without it such a file is kept, exit status 7)",
     [](CommandOptions& options, const char*) {
       // Does not become a build flag: BuildFlagsOf never reads it.
       options.build.force = true;
       return true;
     }},
    {"--allow-missing-glyphs", nullptr, nullptr, nullptr,
     "build the book even when most of its characters\n"
     "have no glyph in the console's font (Arabic, Hebrew,\n"
     "CJK, Indic scripts), which otherwise fails",
     [](CommandOptions& options, const char*) {
       options.build.allowMissingGlyphs = true;
       return true;
     }},
    {"--ruby", nullptr, nullptr, nullptr,
     "a ruby's reading in parentheses behind its base text\n"
     "(web pages and EPUB books; left out without it)",
     [](CommandOptions& options, const char*) {
       options.build.ruby = true;
       return true;
     }},
    {"--font", nullptr, "FONT", "'subpixel' or 'smooth'",
     "subpixel (the default: the edges tinted for a screen\n"
     "at its own size, red, green and blue side by side)\n"
     "or smooth (the same glyphs with grey edges, for an\n"
     "emulator's window scaled up)",
     [](CommandOptions& options, const char* value) {
       // Both words are checked before anything is stored. The assignment below also writes false,
       // so a later "subpixel" takes back an earlier "smooth".
       if (std::strcmp(value, "subpixel") != 0 && std::strcmp(value, "smooth") != 0) return false;
       options.build.smoothFont = std::strcmp(value, "smooth") == 0;
       return true;
     }},
    {"--", nullptr, nullptr, nullptr, "what follows is SOURCE, even if it starts with '-'", nullptr},
};

constexpr OptionRow kBookOutputRows[] = {
    {"--output", "-o", "OUTPUT", "a file name",
     "the image to write (default: SOURCE with its\n"
     "extension replaced by .GBA); '-' is standard output",
     [](CommandOptions& options, const char* value) {
       // An empty name would still count as given, and OutputPathOf would return it instead of
       // deriving a path from the source.
       if (*value == '\0') return false;
       options.build.output = value;
       return true;
     }},
};

constexpr OptionRow kPreviewRows[] = {
    {"--output", "-o", "PAGE.png", "a file name", "the picture to write; '-' is standard output",
     [](CommandOptions& options, const char* value) {
       if (*value == '\0') return false;
       // Kept apart from build.output, since here the file written is a picture and not the book.
       options.preview.output = value;
       return true;
     },
     false, true},
    {"--page", nullptr, "N", "a page number from 1 to 2147483647",
     "the page that N-1 presses of A lead to (default 1)",
     [](CommandOptions& options, const char* value) {
       // Counting starts at 1, the page reached with no press of A, so 0 is refused. The upper
       // bound is the 2147483647 of the error text.
       return TakeNumber<long long>(value, 1, 0x7FFFFFFF, options.preview.page);
     }},
    {"--offset", nullptr, "OFFSET", "a byte offset from 0 to 0xFFFFFFFF",
     "the page the reader shows with this saved reading\n"
     "position (decimal, or hexadecimal after 0x)",
     [](CommandOptions& options, const char* value) {
       // 0 is a valid position, so the field is an optional, which tells "--offset 0" from no
       // offset at all. "0x10" is 16 and "10" is ten.
       return TakeNumber<std::uint32_t>(value, 0, 0xFFFFFFFF, options.preview.offset);
     },
     true},
    {"--scale", nullptr, "K", "a factor from 1 to 16", "each pixel as K x K pixels, 1 to 16",
     [](CommandOptions& options, const char* value) {
       // This field is a plain int that starts at 1, so without the option a pixel stays one
       // pixel.
       return TakeNumber<int>(value, 1, kMaxScale, options.preview.scale);
     }},
    {"--sheet", nullptr, "N", "a number of pages from 1 to 100000", "N pages, four to a row, with a thin border",
     [](CommandOptions& options, const char* value) {
       return TakeNumber<long long>(value, 1, 100000, options.preview.sheet);
     }},
    {"--show", nullptr, "where|chapters", "'where' or 'chapters'",
     "in a book built with --menus: the page with the box\n"
     "that Right opens, or the chapter list that Left\n"
     "opens there (a book built with --progress shows its\n"
     "progress line in any case)",
     [](CommandOptions& options, const char* value) {
       // An empty `show` stands for the option not being given, and as neither comparison matches
       // an empty value, it cannot be set that way.
       if (std::strcmp(value, "where") != 0 && std::strcmp(value, "chapters") != 0) return false;
       options.preview.show = value;
       return true;
     }},
};

}  // namespace

// The table is built on the first call and lives until the program ends, as do the rows, so
// pointers to rows kept in CommandOptions::given stay valid.
const OptionTable& BuildCommandTable() {
  static const OptionTable table{"SOURCE", true, {{"Options:", RowsOf(kBookOutputRows, kBuildRows)}}};
  return table;
}

// Takes kBuildRows without kBookOutputRows, because --output and -o already belong to the picture
// here. The build options form a second group under a heading of their own, as they matter only
// when the operand is a SOURCE to be built first.
const OptionTable& PreviewCommandTable() {
  static const OptionTable table{
      "BOOK.gba|SOURCE",
      true,
      {{"Options:", RowsOf(kPreviewRows)},
       {"Build options, for a SOURCE (as for 'quillark build'):", RowsOf(kBuildRows), "[build options]"}}};
  return table;
}

// Shares the build's encoding row, so both commands accept the same names and store them in
// build.encoding.
const OptionTable& DecodeCommandTable() {
  static const OptionTable table{"FILE", false, {{"Options:", {&kEncodingRow}}}};
  return table;
}

// Has no option groups at all: the command takes just its operand, which may be left out.
const OptionTable& FilterCommandTable() {
  static const OptionTable table{"FILE", false, {}};
  return table;
}
