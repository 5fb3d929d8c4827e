// The commands' option tables: what a command line parses into, or the
// exact words of what is wrong with it, for each command; the usage and
// help drawn from the rows; and the flags the dialog and the page ask for
// through the build's rows.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/build_options.h"
#include "frontend/command_tables.h"
#include "frontend/frontend_ops.h"

namespace {

// The fields a command line set, each as a word: "[OPERAND]" and then the
// options in a fixed order; the defaults say nothing.
std::string Describe(const CommandOptions& options) {
  // The order here is that of the checks below, not of the command line: "--font=smooth ...
  // --force" comes out as "force smooth". A new option needs a line here, or the tests cannot see
  // that it was set.
  std::vector<std::string> words;
  // The brackets tell an empty operand, "[]", from none at all, which adds no word.
  if (options.operand) words.push_back("[" + *options.operand + "]");
  const BuildOptions& build = options.build;
  if (build.output) words.push_back("output=" + *build.output);
  // An optional holding a bool has three states: asked for, refused, and not said. The third adds
  // no word, and "--unwrap=auto" and "--chapters=auto" lead back to it.
  if (build.html) words.push_back(*build.html ? "html" : "no-html");
  if (build.html5) words.push_back("html5");
  if (build.epub) words.push_back("epub");
  if (build.unwrap) words.push_back(*build.unwrap ? "unwrap" : "no-unwrap");
  if (build.chapters) words.push_back(*build.chapters ? "chapters" : "no-chapters");
  if (build.progress) words.push_back("progress");
  if (build.menus) words.push_back("menus");
  if (build.encoding != EncodingAuto) {
    // Room enough: "0x", at most 8 digits of a 32-bit value and the closing zero make 11
    // characters.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(build.encoding));
    words.push_back(std::string("encoding=") + hex);
  }
  if (build.force) words.push_back("force");
  if (build.allowMissingGlyphs) words.push_back("allow-missing-glyphs");
  if (build.smoothFont) words.push_back("smooth");
  if (build.ruby) words.push_back("ruby");
  const PreviewOptions& preview = options.preview;
  if (!preview.output.empty()) words.push_back("picture=" + preview.output);
  if (preview.page) words.push_back("page=" + std::to_string(*preview.page));
  if (preview.offset) words.push_back("offset=" + std::to_string(*preview.offset));
  // The scale is a plain number with 1 as its default, so an explicit "--scale=1" would look the
  // same here as no option.
  if (preview.scale != 1) words.push_back("scale=" + std::to_string(preview.scale));
  if (preview.sheet) words.push_back("sheet=" + std::to_string(*preview.sheet));
  if (!preview.show.empty()) words.push_back("show=" + preview.show);
  if (options.help) words.push_back("help");
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The parsed command line as Describe says it, or "error: " and the problem.
std::string Parse(const OptionTable& table, std::vector<std::string> args) {
  // ParseOptions takes argv-style char pointers, so args is passed by value to give writable
  // strings. The pointers lead into those strings, which must not be changed or resized until the
  // parse is done. No program name comes first: element 0 is already an argument.
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  CommandOptions options;
  // An empty string means success. After a problem, the options are not described, as they may be
  // filled only in part.
  const std::string problem = ParseOptions(table, static_cast<int>(pointers.size()), pointers.data(), options);
  return problem.empty() ? Describe(options) : "error: " + problem;
}

// The pointer in parsed is not a copy: text put together at run time must outlive the ExpectCases
// call that reads it.
struct Case {
  std::vector<std::string> args;
  const char* parsed;  // Describe's words, or "error: " and the exact problem
};

// The list of names as the messages spell it, shared by the build, decode and page tests; a new
// encoding changes the expected words in this one place.
const char* const kEncodings = "'auto', 'utf-8', 'utf-16le', 'utf-16be', 'windows-1252' or 'latin-1'";

// On a failure the arguments are printed in quotes, so that an empty one can still be seen.
void ExpectCases(const OptionTable& table, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += "'" + arg + "' ";
    EXPECT_EQ(Parse(table, c.args), c.parsed) << line;
  }
}

TEST(CommandTables, Build) {
  // These two strings are named variables so that the c_str() pointers in the table below stay
  // valid. The bare form is for a missing or empty value; the one with "(not ...)" quotes a value
  // that was refused.
  const std::string needsEncoding = std::string("error: --encoding needs ") + kEncodings;
  const std::string refusedEncoding = needsEncoding + " (not 'utf-32')";
  // Rules the rows hold: a long option takes its value after "=" or as the next word, even one
  // that looks like an option ("--output --html"), while "-o=x.gba" is unknown. After "--" each
  // word is an operand, and a lone "-" is one too. Of contrary options the last wins. "-h" ends
  // the parse, so the "--bogus" behind it goes unreported, and a help request needs no SOURCE.
  ExpectCases(BuildCommandTable(),
              {
                  {{"a.txt"}, "[a.txt]"},
                  {{"a.txt", "--encoding=utf-8"}, "[a.txt] encoding=0x200"},
                  {{"a.txt", "--encoding", "utf-16le"}, "[a.txt] encoding=0x300"},
                  {{"-o", "x.gba", "a.txt"}, "[a.txt] output=x.gba"},
                  {{"a.txt", "--output=x.gba"}, "[a.txt] output=x.gba"},
                  {{"a.txt", "--output", "--html"}, "[a.txt] output=--html"},
                  {{"a.txt", "--font=smooth", "--html5", "--no-unwrap", "--chapters", "--ruby", "--force"},
                   "[a.txt] html5 no-unwrap chapters force smooth ruby"},
                  {{"a.txt", "--html", "--no-html", "--epub", "--allow-missing-glyphs"},
                   "[a.txt] no-html epub allow-missing-glyphs"},
                  {{"a.txt", "--unwrap", "--unwrap=auto", "--no-chapters", "--chapters=auto"}, "[a.txt]"},
                  {{"a.txt", "--font", "subpixel", "--progress", "--menus"}, "[a.txt] progress menus"},
                  {{"--", "-a.txt"}, "[-a.txt]"},
                  {{"-"}, "[-]"},
                  {{"a.txt", "-h", "--bogus"}, "[a.txt] help"},
                  {{"--help"}, "help"},
                  {{}, "error: missing SOURCE"},
                  {{"--unwrap"}, "error: missing SOURCE"},
                  {{"a.txt", "b.txt"}, "error: more than one SOURCE ('b.txt')"},
                  {{"a.txt", "--", "-o"}, "error: more than one SOURCE ('-o')"},
                  {{""}, "error: SOURCE is an empty name"},
                  {{"a.txt", "--bogus"}, "error: unknown option '--bogus'"},
                  {{"a.txt", "--page", "2"}, "error: unknown option '--page'"},
                  {{"a.txt", "-o=x.gba"}, "error: unknown option '-o=x.gba'"},
                  {{"a.txt", "--encoding"}, needsEncoding.c_str()},
                  {{"a.txt", "--encoding="}, needsEncoding.c_str()},
                  {{"a.txt", "--encoding", "utf-32"}, refusedEncoding.c_str()},
                  {{"a.txt", "--encoding=utf-32"}, refusedEncoding.c_str()},
                  {{"a.txt", "--font", "bold"}, "error: --font needs 'subpixel' or 'smooth' (not 'bold')"},
                  {{"a.txt", "-o"}, "error: -o needs a file name"},
                  {{"a.txt", "--output="}, "error: --output needs a file name"},
                  {{"a.txt", "-o", ""}, "error: -o needs a file name"},
                  {{"a.txt", "--force=yes"}, "error: --force takes no value"},
                  {{"a.txt", "--unwrap=no"}, "error: --unwrap takes no value"},
              });
}

TEST(CommandTables, Preview) {
  // Preview also takes build options such as "--unwrap" and "--encoding", for a SOURCE that is no
  // built book. Both the operand and "-o" are required, except with "--help". Offsets may be
  // hexadecimal ("0x10" is 16), and a number must be used up whole: "010x" is refused for its last
  // letter. Values just outside a range, page 0, offset -1 and scale 17, are refused with the
  // range in the message.
  ExpectCases(
      PreviewCommandTable(),
      {
          {{"b.gba", "-o", "p.png"}, "[b.gba] picture=p.png"},
          {{"b.gba", "--output=-", "--page=3", "--scale", "2"}, "[b.gba] picture=- page=3 scale=2"},
          {{"b.gba", "-o", "p.png", "--offset", "0x10", "--sheet=4", "--show", "where"},
           "[b.gba] picture=p.png offset=16 sheet=4 show=where"},
          {{"s.txt", "--unwrap", "-o", "p.png", "--encoding=latin-1", "--show=chapters"},
           "[s.txt] unwrap encoding=0x600 picture=p.png show=chapters"},
          {{"--help"}, "help"},
          {{"b.gba"}, "error: missing -o PAGE.png"},
          {{"-o", "p.png"}, "error: missing BOOK.gba or SOURCE"},
          {{"b.gba", "s.txt", "-o", "p.png"}, "error: more than one BOOK.gba or SOURCE ('s.txt')"},
          {{"b.gba", "-o", ""}, "error: -o needs a file name"},
          {{"b.gba", "-o", "p.png", "--page", "0"},
           "error: --page needs a page number from 1 to 2147483647 (not '0')"},
          {{"b.gba", "-o", "p.png", "--page=010x"},
           "error: --page needs a page number from 1 to 2147483647 (not '010x')"},
          {{"b.gba", "-o", "p.png", "--offset", "-1"},
           "error: --offset needs a byte offset from 0 to 0xFFFFFFFF (not '-1')"},
          {{"b.gba", "-o", "p.png", "--scale=17"}, "error: --scale needs a factor from 1 to 16 (not '17')"},
          {{"b.gba", "-o", "p.png", "--sheet"}, "error: --sheet needs a number of pages from 1 to 100000"},
          {{"b.gba", "-o", "p.png", "--show", "all"}, "error: --show needs 'where' or 'chapters' (not 'all')"},
          {{"b.gba", "-o", "p.png", "--colour"}, "error: unknown option '--colour'"},
      });
}

TEST(CommandTables, DecodeAndFilters) {
  // The operand is optional here, so an empty command line is accepted and describes as "". The
  // temporary string behind c_str() in the "--encoding" row lives until the end of this whole
  // statement, which is long enough for the call.
  ExpectCases(DecodeCommandTable(),
              {
                  {{}, ""},
                  {{"-"}, "[-]"},
                  {{"--encoding=latin-1", "f.txt"}, "[f.txt] encoding=0x600"},
                  {{"f.txt", "--encoding", "utf-16be"}, "[f.txt] encoding=0x400"},
                  {{"--", "--encoding"}, "[--encoding]"},
                  {{"-h"}, "help"},
                  {{"--encoding"}, (std::string("error: --encoding needs ") + kEncodings).c_str()},
                  {{"--html"}, "error: unknown option '--html'"},
                  {{"a.txt", "b.txt"}, "error: more than one FILE ('b.txt')"},
              });
  // Unlike the build table, this one accepts an empty operand and leaves it to the opening of the
  // file to fail. The filters know no "--encoding"; that belongs to decode.
  ExpectCases(FilterCommandTable(), {
                                        {{}, ""},
                                        {{"f.txt"}, "[f.txt]"},
                                        {{""}, "[]"},  // opened, and refused, as the file it names
                                        {{"--help"}, "help"},
                                        {{"--encoding", "utf-8"}, "error: unknown option '--encoding'"},
                                        {{"-x"}, "error: unknown option '-x'"},
                                        {{"a.txt", "b.txt"}, "error: more than one FILE ('b.txt')"},
                                    });
}

TEST(CommandTables, UsageLines) {
  // Options that exclude each other share one pair of brackets, divided by "|". The "=auto" forms,
  // such as "--unwrap=auto", are accepted by the parser but not shown.
  EXPECT_EQ(UsageLine(BuildCommandTable(), "build"),
            "usage: quillark build SOURCE [-o OUTPUT] [--html | --no-html | --html5 | --epub] [--unwrap | "
            "--no-unwrap] [--chapters | --no-chapters] [--progress] [--menus] [--encoding ENCODING] [--force] "
            "[--allow-missing-glyphs] [--ruby] [--font FONT]");
  // "-o PAGE.png" has no brackets because it is required. The shared build rows are summed up as
  // "[build options]" instead of being listed again.
  EXPECT_EQ(UsageLine(PreviewCommandTable(), "preview"),
            "usage: quillark preview BOOK.gba|SOURCE -o PAGE.png [--page N | --offset OFFSET] [--scale K] "
            "[--sheet N] [--show where|chapters] [build options]");
  // Brackets around FILE mark an optional operand, and here the options come before it.
  EXPECT_EQ(UsageLine(DecodeCommandTable(), "decode"), "usage: quillark decode [--encoding ENCODING] [FILE]");
  EXPECT_EQ(UsageLine(FilterCommandTable(), "wrap"), "usage: quillark wrap [FILE]");
}

// The help lines each group's words up in a column after its widest
// label (a longer one is followed by two spaces), and lists no hidden row.
TEST(OptionTable, HelpAlignsEachGroupAndLeavesHiddenRowsOut) {
  // The handlers do nothing, since only the drawing of the rows is tested. The trailing true on
  // "--quiet" joins it to the row before it in the usage: "[-s N | --quiet]". A row whose help
  // words are null, like "--secret", is hidden from the usage and the help alike. The line break
  // in "how large\nit is" has to continue in the words' column.
  const OptionRow rows[] = {
      {"--size", "-s", "N", "a size", "how large\nit is", [](CommandOptions&, const char*) { return true; }},
      {"--quiet", nullptr, nullptr, nullptr, "say nothing", [](CommandOptions&, const char*) { return true; },
       true},
      {"--secret", nullptr, nullptr, nullptr, nullptr, [](CommandOptions&, const char*) { return true; }},
  };
  // The first label, 25 characters, is too long to set the column, so "--b" is followed by just
  // two spaces and not padded out to match it.
  const OptionRow others[] = {
      {"--a-very-long-option-name", nullptr, nullptr, nullptr, "long",
       [](CommandOptions&, const char*) { return true; }},
      {"--b", nullptr, nullptr, nullptr, "short", [](CommandOptions&, const char*) { return true; }},
  };
  // The third value of the second group, "[more]", stands in the usage line for that group's rows.
  const OptionTable table{"FILE", true, {{"Options:", RowsOf(rows)}, {"More:", RowsOf(others), "[more]"}}};
  // In the first group the widest label is "-s, --size N" with 12 characters. With an indent of 2
  // and a gap of 2 the words start after 16 characters, and "--quiet", 7 long, gets 7 spaces.
  EXPECT_EQ(HelpText(table, "try", "About it.\n"),
            "usage: quillark try FILE [-s N | --quiet] [more]\n"
            "\n"
            "About it.\n"
            "\n"
            "Options:\n"
            "  -s, --size N  how large\n"
            "                it is\n"
            "  --quiet       say nothing\n"
            "\n"
            "More:\n"
            "  --a-very-long-option-name  long\n"
            "  --b  short\n");
}

// The dialog's check boxes, formed as build options and read by the build's
// rows, give the flags its boxes always gave: HTML and unwrap as ticked, the
// format of an EPUB or XHTML source whatever the HTML box says, no chapter
// marks, the encoding detected.
TEST(DialogBuildFlags, AreTheCheckBoxesFlagsWithTheSourcesFormat) {
  // Ten paths with each setting of the two boxes make 40 combinations. "-dash.txt" and "" are
  // there because, as plain words, the build table would refuse them as an unknown option and an
  // empty name; a path from the dialog must not be read that way.
  for (const char* path : {"book.txt", "page.html", "PAGE.HTM", "C:\\Books\\Emma.epub", "ch.xhtml", "ch.XHT",
                           "noextension", "old.epub\\readme", "-dash.txt", ""}) {
    for (bool html : {false, true}) {
      for (bool unwrap : {false, true}) {
        // Two routes to the same flags are compared: through the build's option rows, and by
        // MakeBuildFlags with the source's format put in. A change to the defaults of either route
        // alone shows up here.
        EXPECT_EQ(DialogBuildFlags(html, unwrap, path), WithSourceFormat(MakeBuildFlags(html, unwrap), path))
            << path << " html " << html << " unwrap " << unwrap;
      }
    }
  }
}

// The page's options as words: the build command's reading of them, the
// source named apart, whatever its name.
TEST(BuildFlagsOfArguments, ReadsTheWordsAsTheBuildCommandDoes) {
  BuildFlags flags = 0;
  std::string problem;
  ASSERT_TRUE(BuildFlagsOfArguments({}, "book.epub", flags, problem)) << problem;
  // With no words at all, the EPUB format comes from the name, unwrapping is left to be decided
  // automatically, and no chapter marks are asked for.
  EXPECT_EQ(flags, InputIsEpub | UnwrapAuto | EncodingAuto);
  // The leading "-" of the source's name is harmless, as the name is not parsed among the words.
  // No word mentions chapters, yet MarkChapters is expected: for this text file it is the default,
  // unlike for the EPUB above.
  ASSERT_TRUE(BuildFlagsOfArguments({"--unwrap", "--encoding=utf-8"}, "-book.txt", flags, problem)) << problem;
  EXPECT_EQ(flags, UnwrapFirst | MarkChapters | EncodingUtf8);
  EXPECT_FALSE(BuildFlagsOfArguments({"--encoding", "ebcdic"}, "book.txt", flags, problem));
  EXPECT_EQ(problem, std::string("--encoding needs ") + kEncodings + " (not 'ebcdic')");
  // The source already fills the operand's place, so any further name counts as a second SOURCE.
  // The message replaces the one left by the call before.
  EXPECT_FALSE(BuildFlagsOfArguments({"other.txt"}, "book.txt", flags, problem));
  EXPECT_EQ(problem, "more than one SOURCE ('other.txt')");
}

}  // namespace
