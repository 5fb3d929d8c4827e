// The quillark command, run as a program in a scratch directory.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "builder/tests/zip_writer.h"
#include "reader/image/reader_image.h"
#include "tests/support/book_bytes.h"
#include "tests/support/run_shell.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::string_literals;

using Result = ShellResult;

// Fixture whose tests drive the program from outside. Shell runs a command line and hands back
// exit status, standard output and standard error, and ReadFile and TextOf look at the files that
// a build left. Paths are relative to the working directory, so Files can be compared with an
// exact set there, and a stray file fails the test. Exit statuses are compared as plain numbers,
// so a status changed in the program must be changed here too.
class QuillarkTest : public ScratchDirectoryTest {
 protected:
  // Runs a shell command line in which the word "quillark" names the
  // program. Only the whole word is replaced: a path such as the sample's
  // may hold "quillark" too (a checkout named so).
  static Result Shell(const std::string& commandLine) {
    // Goes through the line match by match. In "a/quillark | quillark wrap" the first match is at
    // 2, behind a '/', and stays as it is; the second, at 13, stands between spaces and becomes
    // the program's path.
    std::string command = commandLine;
    std::string::size_type at = 0;
    while ((at = command.find("quillark", at)) != std::string::npos) {
      const std::string::size_type end = at + 8;
      // A match at 0 has no character before it, so that case is tested first and command[at - 1]
      // stays in range. A quote is not among the characters that may come before the word, so a
      // quoted path that begins with it is left alone.
      const bool wordStart = at == 0 || std::strchr(" |(;&", command[at - 1]) != nullptr;
      // Only a space or the end of the line ends the word: a new test must write "quillark ;"
      // rather than "quillark;" to have the program run.
      const bool wordEnd = end == command.size() || command[end] == ' ';
      if (wordStart && wordEnd) {
        command.replace(at, 8, Quillark());
        // Continues behind the inserted path, not inside it: the path may hold the word itself,
        // and searching it again could replace it again without end.
        at += Quillark().size();
      } else {
        at = end;
      }
    }
    return RunShell(command);
  }

  static std::string Sample() { return ReadFile(QUILLARK_SAMPLE); }

  // What follows the reader image in a built file up to its NUL, the book
  // index behind it checked.
  static std::string TextOf(const std::string& rom) { return TextOfBook(rom); }

  // The files in the working directory.
  static std::set<std::string> Files() {
    // Directories are listed by name like files, but not entered. The set makes the comparison
    // independent of the order in which the directory is read.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

// None of the files named here exists in the scratch directory. A missing source would give status
// 1, so 64 shows that the command line is judged before a file is opened, and a request for help
// wins over the missing a.txt.
TEST_F(QuillarkTest, HelpVersionAndBadCommandLines) {
  Result help = Shell("quillark --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: quillark COMMAND"), std::string::npos);
  EXPECT_EQ(Shell("quillark --version").out, "quillark 1.0.0.1\n");
  // In the last row `--` turns "-o" into an ordinary name, which makes two sources, as in "build a
  // b". In the row before it the shell passes an empty argument as the output's name.
  for (const char* bad :
       {"quillark", "quillark frobnicate", "quillark wrap a b", "quillark wrap --fast", "quillark html2text -x a",
        "quillark decode -x", "quillark build", "quillark build a b", "quillark build a -o",
        "quillark build a --fast", "quillark build a -o ''", "quillark build -- -o a.gba"}) {
    Result result = Shell(bad);
    EXPECT_EQ(result.status, 64) << bad;
    // rfind with position 0 can match only at the very start, so this tests for a prefix without
    // searching the rest of the text.
    EXPECT_EQ(result.err.rfind("quillark", 0), 0u) << bad;
    EXPECT_EQ(Files(), std::set<std::string>{}) << bad;
  }
  for (const char* asked : {"quillark build --help", "quillark build a.txt -h", "quillark wrap --help",
                            "quillark unwrap -h", "quillark html2text --help", "quillark decode --help"}) {
    Result result = Shell(asked);
    EXPECT_EQ(result.status, 0) << asked;
    EXPECT_EQ(result.out.rfind("usage: quillark ", 0), 0u) << asked;
    EXPECT_EQ(result.err, "") << asked;
  }
}

// The program's list of commands prints each command's own usage line,
// broken to fit 79 columns: no option a command takes is left out.
TEST_F(QuillarkTest, HelpListsEachCommandsUsage) {
  const std::string help = Shell("quillark --help").out;
  // A line that is indented and starts with '[' continues the synopsis above it; the loop replaces
  // the line break and the indentation by one space. For "[--a]", a newline at 5 and four spaces
  // before "[--b]", `next` is 10 and the result is "[--a] [--b]".
  std::string joined;  // the help with each broken synopsis on one line
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < help.size(); ++i) {
    if (help[i] != '\n') {
      joined += help[i];
      continue;
    }
    EXPECT_LE(i - lineStart, 79u) << help.substr(lineStart, i - lineStart);
    // Set before `i` may jump ahead, so that the indentation of a continued line still counts
    // towards its width.
    lineStart = i + 1;
    const std::size_t next = help.find_first_not_of(' ', i + 1);
    // After the last newline nothing may follow, and `next` is npos; that has to be ruled out
    // before help[next] is read.
    if (next != std::string::npos && next > i + 1 && help[next] == '[') {
      joined += ' ';
      // One short of the bracket, because the loop's own ++i then lands on it and the '[' is
      // copied like any other character.
      i = next - 1;
    } else {
      joined += '\n';
    }
  }
  for (const char* verb : {"build", "decode", "html2text", "html5", "unwrap", "chapters", "wrap", "preview"}) {
    const std::string usage = Shell("quillark "s + verb + " --help").out;
    // The first line of the command's own help without its leading 16 characters, so it starts
    // with the verb, as the entry in the program's list does.
    const std::string synopsis = usage.substr(0, usage.find('\n')).substr(std::strlen("usage: quillark "));
    const std::size_t at = joined.find("\n  " + synopsis);
    ASSERT_NE(at, std::string::npos) << synopsis << "\n" << joined;
    // The match covers a newline, two spaces and the synopsis, so this is the character right
    // behind it. White space there proves that the list's entry ends where the synopsis does;
    // otherwise an entry with one more option would match as well.
    EXPECT_TRUE(std::isspace(joined[at + 3 + synopsis.size()])) << synopsis;
  }
}

// `--` ends the options, so a file whose name starts with '-' can be named.
TEST_F(QuillarkTest, DoubleDashEndsOptions) {
  WriteFile("-dash.txt", "x\n");
  Result built = Shell("quillark build -o dash.gba -- -dash.txt");
  ASSERT_EQ(built.status, 0) << built.err;
  // The `s` suffix makes a std::string, to which '\0' can be appended as a real character. TextOf
  // includes the book's closing NUL, while the output of the wrap filter below has none.
  EXPECT_EQ(TextOf(ReadFile("dash.gba")), "x\r\r"s + '\0');
  EXPECT_EQ(Shell("quillark wrap -- -dash.txt").out, "x\r\r");
  EXPECT_EQ(Shell("quillark decode --encoding utf-8 -- -dash.txt").out, "x\n");
}

// Standard output, a pipe and devices as outputs: the book goes there
// whole, and the summary never into it.
TEST_F(QuillarkTest, BuildIntoStreams) {
  WriteFile("book.txt", "~abc\n");
  const std::string text = "~abc\r\r";
  // The whole file is put together here, so the comparison also fails if one summary or progress
  // byte slips into the stream with the book.
  const std::string book =
      std::string(reinterpret_cast<const char*>(ReaderImage), kReaderImageSize) + text + '\0' + IndexBehind(text);
  // The output's name goes in front of this. The two lines are "~abc" and the empty one behind it,
  // and the '~' at the start of the line is what counts as the one chapter.
  const std::string summary =
      ": " + std::to_string(book.size()) + " bytes, 2 lines, 1 chapters, 0 characters without a glyph\n";
  struct Case {
    const char* command;
    const char* file;     // where the book is, or "" for standard output
    const char* summary;  // the name the summary line starts with
    bool summaryOnStdout;
  };
  // Whenever the book itself travels on standard output, under either name and however the shell
  // redirects it, the summary moves to standard error. With /dev/null as the output, standard
  // output is free and carries the summary.
  const Case cases[] = {
      {"quillark build book.txt --no-unwrap -o -", "", "standard output", false},
      {"quillark build book.txt --no-unwrap -o - | cat > piped.gba", "piped.gba", "standard output", false},
      {"quillark build book.txt --no-unwrap -o /dev/stdout | cat > piped.gba", "piped.gba", "/dev/stdout", false},
      {"quillark build book.txt --no-unwrap -o /dev/stdout > redirected.gba", "redirected.gba", "/dev/stdout",
       false},
      {"quillark build book.txt --no-unwrap -o /dev/null", nullptr, "/dev/null", true},
  };
  for (const Case& c : cases) {
    Result result = Shell(c.command);
    ASSERT_EQ(result.status, 0) << c.command << result.err;
    // A null `file` marks the /dev/null row, where there is nothing to read back. It must be ruled
    // out before *c.file is looked at.
    if (c.file != nullptr) {
      EXPECT_EQ(*c.file ? ReadFile(c.file) : result.out, book) << c.command;
    }
    const std::string line = std::string(c.summary) + summary;
    EXPECT_NE((c.summaryOnStdout ? result.out : result.err).find(line), std::string::npos) << c.command << "\n"
                                                                                           << result.err;
    // Two rows in a row write piped.gba, so a leftover could let the second one pass on the first
    // one's book. Removing a file that does not exist is no error here.
    std::filesystem::remove("piped.gba");
    std::filesystem::remove("redirected.gba");
  }
  EXPECT_EQ(Files(), std::set<std::string>{"book.txt"});
}

// Bytes after a Ctrl-Z are left out, as text-mode reading says, with a
// warning that counts them.
TEST_F(QuillarkTest, BuildWarnsOfBytesAfterCtrlZ) {
  // The literal is split because a hex escape takes every hex digit that follows it: in one piece,
  // the 'd' of "dropped" would become part of \x1a. The dropped part is seven letters and a
  // newline, the 8 bytes of the warning.
  WriteFile("book.txt",
            "kept\x1a"
            "dropped\n");
  Result result = Shell("quillark build book.txt");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(TextOf(ReadFile("book.GBA")), "kept\r"s + '\0');
  EXPECT_NE(result.err.find("quillark: warning: 'book.txt': the 8 bytes after a Ctrl-Z (0x1A) byte "
                            "are left out"),
            std::string::npos)
      << result.err;
  // Here the Ctrl-Z is the last byte and nothing is lost, so standard error holds the stage names
  // and no warning.
  WriteFile("clean.txt", "kept\x1a");
  EXPECT_EQ(Shell("quillark build clean.txt --no-unwrap --no-chapters").err, "DECODE\nWRAP\n");
}

// The filters, chained, give exactly the text that a build puts behind the
// reader image, with the matching options.
TEST_F(QuillarkTest, FiltersComposeToTheBuildsText) {
  WriteFile("book.txt", Sample());
  WriteFile("u8.html",
            "<p>\xE2\x80\x9CWhat a pity,\xE2\x80\x9D said Madame Magloire\r\n"
            "&mdash; na\xC3\xAFve fa\xC3\xA7"
            "ade, Zo\xC3\xAB\xE2\x80\x99s cr\xC3\xA8me \xCE\xB1");
  // U+1E1A holds a byte 0x1A; a letter the font has no art for, so the
  // book stays in Windows-1252, as the decode filter writes.
  WriteFile("u16.txt", "\xFF\xFE\x1C\x20q\0\x1D\x20\r\0\n\0\x1A\x1E"s);
  WriteFile("book.html",
            "<html><body><h1>Title</h1>\r\n<p>Caf&eacute; &amp; <b>bold</b>\r\nline two\r\n"
            "<p>" +
                std::string(400, 'x') + " end<br>~Chapter</body></html>\r\n");
  // The 0x1A byte sits in the middle of the page, so the html5 filter and the build have to treat
  // it alike, whatever follows it.
  WriteFile("page.xhtml",
            "<?xml version='1.0' encoding='utf-8'?><html><head><style>p{}</style>"
            "</head><body><h2>One</h2><p>\xE2\x80\x9Cx\xE2\x80\x9D &hellip;\x1A y</p>");
  struct Case {
    const char* filters;
    const char* build;
  };
  // Build unwraps and marks chapters in a plain text by default, so rows whose filters leave out
  // those steps must switch them off with --no-unwrap and --no-chapters.
  const Case cases[] = {
      {"quillark wrap book.txt", "quillark build book.txt --no-unwrap --no-chapters -o out.gba"},
      {"quillark unwrap book.txt | quillark wrap", "quillark build book.txt --unwrap --no-chapters -o out.gba"},
      {"quillark html2text book.html | quillark wrap", "quillark build book.html --html -o out.gba"},
      {"quillark html2text book.html | quillark unwrap | quillark wrap",
       "quillark build book.html --html --unwrap -o out.gba"},
      {"quillark decode u8.html | quillark html2text | quillark unwrap | quillark wrap",
       "quillark build u8.html --html --unwrap -o out.gba"},
      {"quillark decode --encoding utf-16le u16.txt | quillark wrap",
       "quillark build u16.txt --encoding utf-16le --no-unwrap --no-chapters -o out.gba"},
      {"quillark decode book.txt | quillark wrap", "quillark build book.txt --no-unwrap --no-chapters -o out.gba"},
      // The defaults: the hard-wrapped sample is unwrapped, its chapters marked.
      {"quillark decode book.txt | quillark unwrap | quillark chapters | quillark wrap",
       "quillark build book.txt -o out.gba"},
      {"quillark html5 book.html | quillark wrap", "quillark build book.html -o out.gba"},
      {"quillark html5 page.xhtml | quillark wrap", "quillark build page.xhtml -o out.gba"},
      {"quillark html5 < book.html | quillark unwrap | quillark wrap",
       "quillark build book.html --html5 --unwrap -o out.gba"},
      {"quillark unwrap book.txt | quillark chapters | quillark wrap",
       "quillark build book.txt --unwrap --chapters -o out.gba"},
  };
  for (const Case& c : cases) {
    Result filtered = Shell(c.filters);
    ASSERT_EQ(filtered.status, 0) << c.filters << filtered.err;
    // Every row writes out.gba again, which works without --force since the file there is already
    // a book. The status has to be checked first: a failed build could leave the previous row's
    // book to be compared.
    ASSERT_EQ(Shell(c.build).status, 0) << c.build;
    // The filters print the bare text, and the build ends it with a NUL, which is added here
    // before comparing.
    EXPECT_EQ(TextOf(ReadFile("out.gba")), filtered.out + '\0') << c.build;
  }
}

TEST_F(QuillarkTest, FiltersReadStandardInputWithTextModeRules) {
  // Split for the same reason as other literals with \x1a: 'c' is a hex digit. The carriage return
  // and newline are read as one line end and the input stops at 0x1A, so wrap gives two lines and
  // unwrap joins them with a space.
  WriteFile("in.txt",
            "a\r\nb\x1a"
            "c");
  EXPECT_EQ(Shell("quillark wrap in.txt").out, "a\rb\r");
  EXPECT_EQ(Shell("quillark wrap < in.txt").out, "a\rb\r");
  EXPECT_EQ(Shell("quillark unwrap - < in.txt").out, "a b");
  // The doubled backslashes leave \r\n for the shell's printf to turn into the two bytes, so the
  // text arrives through a real pipe.
  EXPECT_EQ(Shell("printf 'x&lt;y\\r\\n' | quillark html2text").out, "x<y");
}

// The source is a byte order mark, a quoted name with an accent and two Greek letters. Detection
// drops the mark and turns the rest into one byte a character, and because the Greek letters get
// codes of their own, none counts as being without a glyph.
TEST_F(QuillarkTest, BuildDecodesUnicodeAndCountsCharactersWithoutGlyph) {
  WriteFile("u8.txt", "\xEF\xBB\xBF\xE2\x80\x9CZo\xC3\xAB\xE2\x80\x99s\xE2\x80\x9D \xCE\xB1\xCE\xB2\r\n");
  Result built = Shell("quillark build u8.txt --no-unwrap --no-chapters -o u8.gba");
  ASSERT_EQ(built.status, 0) << built.err;
  std::string book = ReadFile("u8.gba");
  EXPECT_EQ(built.out, "u8.gba: " + std::to_string(book.size()) +
                           " bytes, 2 lines, 0 chapters, 0 characters without a glyph\n");
  EXPECT_EQ(built.err, "DECODE\nWRAP\n");
  // The Greek letters take the first codes the book leaves free.
  EXPECT_EQ(TextOf(book), "\x93Zo\xEB\x92s\x94 \x80\x81\r\r"s + '\0');

  // A named encoding overrides detection: each byte of the same file is taken as one character,
  // the three of the byte order mark included, and only the line end changes.
  ASSERT_EQ(Shell("quillark build u8.txt --encoding windows-1252 -o bytes.gba").status, 0);
  EXPECT_EQ(TextOf(ReadFile("bytes.gba")),
            "\xEF\xBB\xBF\xE2\x80\x9CZo\xC3\xAB\xE2\x80\x99s\xE2\x80\x9D \xCE\xB1\xCE\xB2\r\r"s + '\0');
  // The value may follow '=', as decode has always taken it.
  ASSERT_EQ(Shell("quillark build u8.txt --encoding=windows-1252 -o joined.gba").status, 0);
  EXPECT_EQ(ReadFile("joined.gba"), ReadFile("bytes.gba"));
  Result unknown = Shell("quillark build u8.txt --encoding ebcdic");
  EXPECT_EQ(unknown.status, 64);
  // Compares just the start of the message, so whatever is printed behind the first line does not
  // matter here.
  EXPECT_EQ(unknown.err.rfind("quillark: --encoding needs 'auto', 'utf-8', 'utf-16le', 'utf-16be', "
                              "'windows-1252' or 'latin-1' (not 'ebcdic')\n",
                              0),
            0u)
      << unknown.err;
}

// --font smooth builds the same book with grey edges: the same size and
// text; subpixel is the default by name; another name is refused.
TEST_F(QuillarkTest, FontOption) {
  WriteFile("book.txt", "A line of the book.\n");
  ASSERT_EQ(Shell("quillark build book.txt -o sharp.gba").status, 0);
  ASSERT_EQ(Shell("quillark build book.txt --font subpixel -o named.gba").status, 0);
  ASSERT_EQ(Shell("quillark build book.txt --font smooth -o smooth.gba").status, 0);
  EXPECT_EQ(ReadFile("named.gba"), ReadFile("sharp.gba"));
  EXPECT_NE(ReadFile("smooth.gba"), ReadFile("sharp.gba"));
  // The reader image takes the first 8192 bytes. Equality from there on, together with the
  // difference above, places the change of font inside the image and leaves text and index as they
  // were.
  EXPECT_EQ(ReadFile("smooth.gba").substr(8192), ReadFile("sharp.gba").substr(8192));
  Result preview = Shell("quillark preview book.txt --font smooth -o smooth.png");
  EXPECT_EQ(preview.status, 0) << preview.err;
  Result unknown = Shell("quillark build book.txt --font bold");
  EXPECT_EQ(unknown.status, 64);
  EXPECT_NE(unknown.err.find("--font needs 'subpixel' or 'smooth' (not 'bold')"), std::string::npos)
      << unknown.err;
}

// A web page's ruby: the base text alone, or with --ruby its reading in
// parentheses behind it.
TEST_F(QuillarkTest, RubyOption) {
  WriteFile("ruby.html", "<p><ruby>Kan<rp>(</rp><rt>kan</rt><rp>)</rp></ruby>ji</p>");
  ASSERT_EQ(Shell("quillark build ruby.html -o base.gba").status, 0);
  ASSERT_EQ(Shell("quillark build ruby.html --ruby -o ruby.gba").status, 0);
  // Only the start is compared, up to the first line end: "Kanji\r" is 6 characters and
  // "Kan(kan)ji\r" is 11.
  EXPECT_EQ(TextOf(ReadFile("base.gba")).substr(0, 6), "Kanji\r");
  EXPECT_EQ(TextOf(ReadFile("ruby.gba")).substr(0, 11), "Kan(kan)ji\r");
}

// The filter writes plain Windows-1252 and, unlike a build, has no spare codes to hand out: the
// Polish letter falls back to 'l' and the Greek alpha to '?'. The byte order mark goes and the
// line end becomes a single newline.
TEST_F(QuillarkTest, DecodeFilter) {
  const std::string utf8 = "\xEF\xBB\xBF\xE2\x80\x9CNa\xC3\xAFve,\xE2\x80\x9D \xC5\x82\xCE\xB1\r\n";
  const std::string console = "\x93Na\xEFve,\x94 l?\n";
  WriteFile("u8.txt", utf8);
  EXPECT_EQ(Shell("quillark decode u8.txt").out, console);
  EXPECT_EQ(Shell("cat u8.txt | quillark decode").out, console);
  EXPECT_EQ(Shell("quillark decode --encoding utf-8 - < u8.txt").out, console);
  EXPECT_EQ(Shell("quillark decode --encoding=windows-1252 u8.txt").out,
            "\xEF\xBB\xBF\xE2\x80\x9CNa\xC3\xAFve,\xE2\x80\x9D \xC5\x82\xCE\xB1\n");
  // Byte E9 would start a three-byte UTF-8 sequence, but a carriage return comes where its third
  // byte should be, so the text is not UTF-8 and is read as Windows-1252. There 0x93 is an opening
  // quotation mark; in Latin-1 it is a control code, hence the '?'.
  WriteFile("w.txt", "caf\xE9\x93\r\n");
  EXPECT_EQ(Shell("quillark decode w.txt").out, "caf\xE9\x93\n");
  EXPECT_EQ(Shell("quillark decode --encoding latin-1 w.txt").out, "caf\xE9?\n");

  Result unknown = Shell("quillark decode --encoding utf-32 u8.txt");
  EXPECT_EQ(unknown.status, 64);
  EXPECT_EQ(unknown.err,
            "quillark: --encoding needs 'auto', 'utf-8', 'utf-16le', 'utf-16be', 'windows-1252' or "
            "'latin-1' (not 'utf-32')\nquillark: usage: quillark decode [--encoding ENCODING] [FILE] "
            "(try 'quillark decode --help')\n");
  EXPECT_EQ(Shell("quillark decode --encoding").status, 64);
  EXPECT_EQ(Shell("quillark decode a.txt b.txt").status, 64);
  Result missing = Shell("quillark decode missing.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "quillark: cannot open 'missing.txt': No such file or directory\n");
}

// Failures with files end a filter with status 1, unlike the 64 of a bad command line. /dev/full
// accepts an open but answers each write with "no space left", so it shows that a failed write is
// not passed over.
TEST_F(QuillarkTest, FilterErrors) {
  Result missing = Shell("quillark wrap missing.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "quillark: cannot open 'missing.txt': No such file or directory\n");
  std::filesystem::create_directory("folder");
  Result folder = Shell("quillark unwrap folder");
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "quillark: error reading 'folder': Is a directory\n");
  Result full = Shell("echo x | quillark wrap > /dev/full");
  EXPECT_EQ(full.status, 1);

  // An output that is the input would be read again as it grows, and an
  // endless input ends where a build's source would.
  WriteFile("book.txt", "text\n");
  struct Row {
    const char* command;
    int status;
    const char* message;
  };
  // The rows append with ">>" because ">" would have the shell empty book.txt before the program
  // starts, and the check that it still holds its text would fail.
  const Row rows[] = {
      {"quillark wrap book.txt >> book.txt", 7, "refused: standard output is the input 'book.txt' itself"},
      {"quillark html5 -- book.txt >> book.txt", 7, "refused: standard output is the input 'book.txt' itself"},
      {"quillark unwrap < book.txt >> book.txt", 7, "refused: standard output is the input standard input itself"},
      {"quillark decode book.txt >> hard.txt", 7, "refused: standard output is the input 'book.txt' itself"},
      {"quillark chapters /dev/zero > /dev/null", 8, "'/dev/zero' goes on past 128 MiB, more than any book needs"},
      {"quillark html5 < /dev/zero > /dev/null", 8,
       "standard input goes on past 128 MiB, more than any book needs"},
  };
  // Must come before the rows run: otherwise ">> hard.txt" would create a separate new file. As a
  // link it is the same file under a second name, which comparing names could not find out.
  std::filesystem::create_hard_link("book.txt", "hard.txt");
  for (const Row& row : rows) {
    Result result = Shell(row.command);
    EXPECT_EQ(result.status, row.status) << row.command;
    EXPECT_EQ(result.err, std::string("quillark: ") + row.message + "\n") << row.command;
    EXPECT_EQ(ReadFile("book.txt"), "text\n") << row.command;
  }
}

// The output's name is the source's with its extension replaced by .GBA. The same small page is
// then built three ways: as HTML5, with the simpler --html stage, and as plain text with its tags
// kept.
TEST_F(QuillarkTest, BuildDerivesTheOutputAndGuessesHtml) {
  WriteFile("book.htm", "<b>x</b><p>~One<br>~Two");
  Result guessed = Shell("quillark build book.htm");
  ASSERT_EQ(guessed.status, 0) << guessed.err;
  // The image, 16 bytes of text, the NUL and the index behind it.
  EXPECT_EQ(guessed.out, "book.GBA: " + std::to_string(8209 + BookIndexBytes(16)) +
                             " bytes, 5 lines, 0 chapters, 0 characters without a glyph\n");
  // The line starts hold a '~' that came from the page's own text. The HTML5 stage puts a space
  // before it, so it does not count as a chapter mark, which is why the summary says 0 chapters.
  // The 16 bytes contain five '\r', the 5 lines.
  EXPECT_EQ(TextOf(ReadFile("book.GBA")), "x\r\r ~One\r ~Two\r\r"s + '\0');
  EXPECT_EQ(guessed.err, "HTML5\nWRAP\n");
  EXPECT_EQ(Files(), (std::set<std::string>{"book.htm", "book.GBA"}));

  ASSERT_EQ(Shell("quillark build book.htm --html -o simple.gba").status, 0);
  EXPECT_EQ(TextOf(ReadFile("simple.gba")), "*x*\r~One\r~Two\r"s + '\0');

  ASSERT_EQ(Shell("quillark build book.htm --no-html -o plain.gba").status, 0);
  EXPECT_EQ(TextOf(ReadFile("plain.gba")), "<b>x</b><p>~One<br>~Two\r"s + '\0');
}

// An existing output that is not a book (a text named by mistake) is kept
// unless --force says to replace it; a book, an empty file, a new name and
// a device are written as always.
TEST_F(QuillarkTest, BuildKeepsAnOutputThatIsNotABookWithoutForce) {
  WriteFile("book.txt", "text\n");
  WriteFile("notes.txt", "my notes\n");
  Result refused = Shell("quillark build book.txt -o notes.txt");
  EXPECT_EQ(refused.status, 7);
  EXPECT_EQ(refused.err,
            "quillark: build refused: the output 'notes.txt' exists and is not a book made by "
            "quillark; name another output with -o, or replace it with --force\n");
  EXPECT_EQ(ReadFile("notes.txt"), "my notes\n");
  EXPECT_EQ(Files(), (std::set<std::string>{"book.txt", "notes.txt"}));

  WriteFile("empty.gba", "");
  // The plain command appears twice on purpose of its result: the first run creates book.GBA, the
  // second finds a book there and may replace it without --force.
  for (const char* command :
       {"quillark build book.txt -o notes.txt --force", "quillark build book.txt", "quillark build book.txt",
        "quillark build book.txt -o empty.gba", "quillark build book.txt -o /dev/null"}) {
    Result built = Shell(command);
    EXPECT_EQ(built.status, 0) << command << "\n" << built.err;
  }
  EXPECT_EQ(ReadFile("notes.txt"), ReadFile("book.GBA"));
  EXPECT_EQ(ReadFile("empty.gba"), ReadFile("book.GBA"));
  // The source itself is refused for what it is, --force or not.
  Result same = Shell("quillark build book.txt -o ./book.txt --force");
  EXPECT_EQ(same.status, 7);
  EXPECT_NE(same.err.find("is the source 'book.txt' itself"), std::string::npos) << same.err;
}

// .epub and .xhtml need no option; an option names the format whatever
// the extension, and --html or --no-html keep their meaning.
TEST_F(QuillarkTest, BuildTakesTheSourceFormatFromItsExtensionOrOption) {
  const std::string epub = MakeZip(EpubFiles("Title", "Author", {"<h1>One</h1><p>a</p>", "<h1>Two</h1>"}));
  // The same bytes under three names: the extension is recognised in capitals too, while .zip says
  // nothing about a book and needs --epub.
  for (const char* name : {"book.epub", "BOOK.EPUB", "book.zip"}) WriteFile(name, epub);
  WriteFile("page.xhtml", "<h1>One</h1>");
  WriteFile("page.html", "<h1>One</h1>");
  WriteFile("book.txt", "Preface\n\nCHAPTER I\n\ntext\n");
  struct Case {
    const char* command;
    const char* labels;
    const char* text;
  };
  const Case cases[] = {
      {"quillark build book.epub -o out.gba", "EPUB\nWRAP\n", "Title\r\rAuthor\r\r~One\r\ra\r\r~Two\r\r"},
      {"quillark build BOOK.EPUB -o out.gba", "EPUB\nWRAP\n", "Title\r\rAuthor\r\r~One\r\ra\r\r~Two\r\r"},
      {"quillark build book.zip --epub -o out.gba", "EPUB\nWRAP\n", "Title\r\rAuthor\r\r~One\r\ra\r\r~Two\r\r"},
      {"quillark build page.xhtml -o out.gba", "HTML5\nWRAP\n", "~One\r\r"},
      {"quillark build page.html --html5 -o out.gba", "HTML5\nWRAP\n", "~One\r\r"},
      {"quillark build page.html -o out.gba", "HTML5\nWRAP\n", "~One\r\r"},
      {"quillark build page.xhtml --html -o out.gba", "DECODE\nTAGSTRIP\nWRAP\n", "One\r"},
      {"quillark build page.xhtml --no-html --no-unwrap --no-chapters -o out.gba", "DECODE\nWRAP\n",
       "<h1>One</h1>\r"},
      {"quillark build book.txt --chapters --no-unwrap -o out.gba", "DECODE\nCHAPTERS\nWRAP\n",
       "Preface\r\r~CHAPTER I\r\rtext\r\r"},
      {"quillark build book.txt -o out.gba", "DECODE\nUNWRAP\nCHAPTERS\nWRAP\n",
       "Preface\r\r~CHAPTER I\r\rtext\r\r"},
  };
  for (const Case& c : cases) {
    Result built = Shell(c.command);
    ASSERT_EQ(built.status, 0) << c.command << "\n" << built.err;
    // The whole of standard error is compared, so a row also fails when a stage runs that should
    // not, or when a warning appears.
    EXPECT_EQ(built.err, c.labels) << c.command;
    // "\0"s is a string of one NUL character; without the suffix the literal would count as empty
    // and the closing NUL would be missing.
    EXPECT_EQ(TextOf(ReadFile("out.gba")), c.text + "\0"s) << c.command;
  }
  Result sample = Shell("quillark build '" QUILLARK_SAMPLE "' --unwrap --chapters -o out.gba");
  EXPECT_NE(sample.out.find(" 12 chapters, "), std::string::npos) << sample.out;
}

// --progress and --menus: the text as without them, then the version-2
// index with their bits and the aids' block for this text; the summary
// names them.
TEST_F(QuillarkTest, ReadingAidsFollowTheTextsIndex) {
  if (kReaderAidsCodeSize == 0) GTEST_SKIP() << "built with a prebuilt reader image without the aids";
  Result plain = Shell("quillark build '" QUILLARK_SAMPLE "' --unwrap --chapters -o plain.gba");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string text = TextOf(ReadFile("plain.gba"));
  ASSERT_NE(text, "no index");
  const std::string body = text.substr(0, text.size() - 1);  // without its NUL
  struct Case {
    const char* options;
    std::uint32_t aids;
    const char* summary;
  };
  // The bits are combined with '|', so the order of the options has no effect: the last row names
  // --menus first, yet its summary begins with the progress line.
  const Case cases[] = {
      {"--progress", BOOK_AID_PROGRESS_LINE, "; on the console: a progress line\n"},
      {"--menus", BOOK_AID_MENUS, "; on the console: where am I (Right), the chapter list (Left)\n"},
      {"--menus --progress", BOOK_AID_PROGRESS_LINE | BOOK_AID_MENUS,
       "; on the console: a progress line, where am I (Right), the chapter list (Left)\n"},
  };
  for (const Case& c : cases) {
    Result built = Shell("quillark build '" QUILLARK_SAMPLE "' --unwrap --chapters " + std::string(c.options) +
                         " -o aids.gba");
    ASSERT_EQ(built.status, 0) << c.options << "\n" << built.err;
    const std::string rom = ReadFile("aids.gba");
    // `text` still has its NUL, while AidsBehind gets `body` without it. EXPECT_TRUE on the
    // comparison keeps a failure from printing two whole books.
    EXPECT_TRUE(rom == std::string(reinterpret_cast<const char*>(ReaderImage), kReaderImageSize) + text +
                           AidsBehind(body, c.aids))
        << c.options;
    EXPECT_NE(built.out.find(std::to_string(rom.size()) + " bytes, "), std::string::npos) << built.out;
    // Compares the end of the output, so the aids must be the last thing the summary says. The
    // output has to be at least as long as c.summary for the subtraction to hold.
    EXPECT_EQ(built.out.substr(built.out.size() - std::strlen(c.summary)), c.summary) << built.out;
  }
}

TEST_F(QuillarkTest, BuildFailuresSayWhatFailedAndWhy) {
  WriteFile("book.txt", "text\n");
  WriteFile("book.epub", "text\n");
  // A book naming a document with escape sequences and a NUL in its href.
  std::vector<ZipFile> hostile = EpubFiles("T", "A", {"<p>one</p>"});
  // The replaced href is 22 characters long. Only the contents of the files change, not their
  // names in the ZIP, so the package now points at a document that does not exist. Its %1B, %07
  // and %00 decode to control bytes, which the message below must show as readable \x escapes
  // instead of sending them to the terminal.
  for (ZipFile& file : hostile) {
    const std::size_t at = file.data.find("Text/chapter%201.xhtml");
    if (at != std::string::npos) file.data.replace(at, 22, "x%1B%5D0;pwned%07%1B%5B2J%00y.xhtml");
  }
  WriteFile("hostile.epub", MakeZip(hostile));
  std::filesystem::create_directory("folder");
  struct Case {
    const char* command;
    int status;
    const char* message;
  };
  // The status tells the step that failed: 1 opening the source, 4 creating the output, 6 reading
  // or writing, 9 an unreadable EPUB. A folder can be opened and fails only when read, so it gives
  // 6 rather than 1.
  const Case cases[] = {
      {"quillark build missing.txt", 1,
       "build failed while opening the source: cannot open 'missing.txt': No such file or directory"},
      {"quillark build book.txt -o no/such/book.gba", 4,
       "build failed while creating the output: cannot create 'no/such/book.gba': No such file or directory"},
      {"quillark build book.txt -o /dev/full", 6,
       "build failed: cannot write '/dev/full': No space left on device"},
      {"quillark build folder --html", 6, "build failed: cannot read 'folder': Is a directory"},
      {"quillark build book.epub", 9,
       "build failed: 'book.epub' is not a readable EPUB book: not a ZIP file (too short)"},
      {"quillark build hostile.epub", 9,
       "build failed: 'hostile.epub' is not a readable EPUB book: the spine document "
       "OEBPS/x\\x1b]0;pwned\\x07\\x1b[2J\\x00y.xhtml is missing"},
  };
  for (const Case& c : cases) {
    Result result = Shell(c.command);
    EXPECT_EQ(result.status, c.status) << c.command;
    // The newline at the end ties the message to the end of its line, so extra words behind it
    // fail the test, while stage names printed before it are allowed.
    EXPECT_NE(result.err.find("quillark: "s + c.message + "\n"), std::string::npos) << c.command << "\n"
                                                                                    << result.err;
    EXPECT_EQ(result.out, "") << c.command;
  }
  EXPECT_EQ(Files(), (std::set<std::string>{"book.txt", "book.epub", "folder", "hostile.epub"}));
}

// A book past 256 KiB warns only when named for a multiboot transfer (.mb).
TEST_F(QuillarkTest, BuildWarnsPastMultibootAndStopsPastTheCartridge) {
  // 300 KiB of text alone is past the 256 KiB limit, before the reader image is added. Both builds
  // use this source, so the output's name is the only difference between them.
  WriteFile("big.txt", std::string(300 * 1024, 'a'));
  Result multiboot = Shell("quillark build big.txt -o big.mb");
  EXPECT_EQ(multiboot.status, 0);
  EXPECT_NE(multiboot.err.find("quillark: warning: big.mb is larger than 256 KiB"), std::string::npos);
  Result cartridgeBook = Shell("quillark build big.txt");
  EXPECT_EQ(cartridgeBook.status, 0);
  EXPECT_EQ(cartridgeBook.err.find("warning"), std::string::npos) << cartridgeBook.err;

  // With the 8192 bytes of the reader image this text fills 32 MiB to the last byte, so the NUL
  // and the index behind it no longer fit.
  WriteFile("huge.txt", std::string(32 * 1024 * 1024 - 8192, 'a'));
  // "keep" is not a book, so without --force the build would stop with status 7 and never reach
  // the size check. The file must still hold it afterwards: --force permits a replacement, but a
  // failed build makes none.
  WriteFile("huge.GBA", "keep");
  Result cartridge = Shell("quillark build huge.txt --force");
  EXPECT_EQ(cartridge.status, 8);
  EXPECT_NE(cartridge.err.find("quillark: build failed: the book is too large: the text of "
                               "'huge.txt' passes the largest cartridge (32 MiB)\n"),
            std::string::npos)
      << cartridge.err;
  EXPECT_EQ(ReadFile("huge.GBA"), "keep");
  EXPECT_EQ(Files(), (std::set<std::string>{"big.txt", "big.mb", "big.GBA", "huge.txt", "huge.GBA"}));
}

// Builds started together in one folder each work in a private directory,
// so they never share the fixed temporary file names.
TEST_F(QuillarkTest, EightBuildsAtOnceInOneFolder) {
  const std::string sample = Sample();
  std::string startAll;
  std::set<std::string> expectedFiles;
  for (int i = 1; i <= 8; ++i) {
    std::string book = "book" + std::to_string(i);
    std::string text;
    // The number in the headings makes each source different, so a build that picked up another
    // one's temporary file would give the wrong text.
    for (int copy = 0; copy < 4; ++copy) text += "<h1>Book " + std::to_string(i) + "</h1>\n" + sample;
    WriteFile(book + ".html", text);
    startAll += "quillark build " + book + ".html --html --unwrap -o " + book + ".gba & ";
    expectedFiles.insert({book + ".html", book + ".gba"});
  }
  // A plain `wait` returns 0 whatever the background jobs returned. The proof that the builds
  // worked is in the file list and the comparison of each book below.
  Result all = Shell(startAll + "wait");
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(Files(), expectedFiles);
  for (int i = 1; i <= 8; ++i) {
    std::string book = "book" + std::to_string(i);
    // The expected text comes from the filters, run one book after another once the builds are
    // over, so nothing else is working in the folder at that time.
    Result text = Shell("quillark html2text " + book + ".html | quillark unwrap | quillark wrap");
    EXPECT_EQ(TextOf(ReadFile(book + ".gba")), text.out + '\0') << book;
  }
}

}  // namespace
