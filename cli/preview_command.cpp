#include "cli/preview_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "builder/book/build_rom.h"
#include "files/abandoned_files.h"
#include "files/file_identity.h"
#include "files/folders.h"
#include "files/interrupts.h"
#include "files/output_file.h"
#include "files/standard_output.h"
#include "frontend/build_messages.h"
#include "frontend/build_options.h"
#include "frontend/build_outcome.h"
#include "frontend/messages.h"
#include "frontend/private_build.h"
#include "preview/aids_renderer.h"
#include "preview/book_file.h"
#include "preview/page_renderer.h"
#include "preview/page_steps.h"
#include "preview/picture.h"
#include "preview/png_file.h"
#include "reader/reader_layout.h"

namespace {

constexpr int kMaxScale = 16;
// A picture larger than this is no quick look; it would only exhaust memory.
constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;
// Enough of a file's start to tell a cartridge image from a source.
constexpr std::size_t kReaderImageBytes = IMAGE_BYTES;

const std::string kPreviewUsage =
    "usage: quillark preview BOOK.gba|SOURCE [--page N | --offset OFFSET] [--scale K] [--sheet N]\n"
    "                        [--show where|chapters] [build options] -o PAGE.png";

constexpr const char* kPreviewHelp =
    "\n"
    "Writes the console's screen at a page of BOOK.gba, or of the book that\n"
    "SOURCE makes (built in a private folder with the build options given), as\n"
    "a PNG picture, pixel for pixel.\n"
    "\n"
    "Options:\n"
    "  -o, --output PAGE.png  the picture to write; '-' is standard output\n"
    "  --page N               the page that N-1 presses of A lead to (default 1)\n"
    "  --offset OFFSET        the page the reader shows with this saved reading\n"
    "                         position (decimal, or hexadecimal after 0x)\n"
    "  --scale K              each pixel as K x K pixels, 1 to 16\n"
    "  --sheet N              N pages, four to a row, with a thin border\n"
    "  --show where|chapters  in a book built with --menus: the page with the box\n"
    "                         that Right opens, or the chapter list that Left\n"
    "                         opens there (a book built with --progress shows its\n"
    "                         progress line in any case)\n"
    "\n"
    "Build options, for a SOURCE (as for 'quillark build'):\n";

struct PreviewOptions {
  std::string output;
  std::optional<long long> page;
  std::optional<std::uint32_t> offset;
  int scale = 1;
  std::optional<long long> sheet;
  std::string show;  // "", "where" or "chapters"
  // SOURCE or BOOK.gba, and the build options for a source.
  BuildOptions build;
  bool buildOptionGiven = false;
};

// A whole number from `low` to `high`; decimal, or hexadecimal after 0x.
bool ParseNumber(const char* text, long long low, long long high, long long& value) {
  if (text == nullptr || *text == '\0' || *text == '-' || *text == '+') return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 would read a leading zero as octal: 010 would be 8.
  const bool hexadecimal = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const unsigned long long parsed = std::strtoull(text, &end, hexadecimal ? 16 : 10);
  if (errno != 0 || *end != '\0' || parsed < static_cast<unsigned long long>(low) ||
      parsed > static_cast<unsigned long long>(high)) {
    return false;
  }
  value = static_cast<long long>(parsed);
  return true;
}

// Takes the preview's own options and leaves the rest (the input and the
// build options) to the build command's parser. Returns what is wrong, or "".
std::string ParseOptions(int argc, char** args, PreviewOptions& options) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = args[i];
    const char* value = i + 1 < argc ? args[i + 1] : nullptr;
    long long number = 0;
    if (arg == "--") {
      rest.insert(rest.end(), args + i, args + argc);  // the input, even if it starts with '-'
      break;
    } else if (arg == "-o" || arg == "--output") {
      if (value == nullptr || *value == '\0') return arg + " needs a file name";
      options.output = value;
    } else if (arg == "--page") {
      if (!ParseNumber(value, 1, 0x7FFFFFFF, number)) return "--page needs a page number from 1 to 2147483647";
      options.page = number;
    } else if (arg == "--offset") {
      if (!ParseNumber(value, 0, 0xFFFFFFFF, number)) return "--offset needs a byte offset from 0 to 0xFFFFFFFF";
      options.offset = static_cast<std::uint32_t>(number);
    } else if (arg == "--scale") {
      if (!ParseNumber(value, 1, kMaxScale, number)) return "--scale needs a factor from 1 to " + std::to_string(kMaxScale);
      options.scale = static_cast<int>(number);
    } else if (arg == "--show") {
      if (value == nullptr || (std::strcmp(value, "where") != 0 && std::strcmp(value, "chapters") != 0)) {
        return "--show needs 'where' or 'chapters'";
      }
      options.show = value;
    } else if (arg == "--sheet") {
      if (!ParseNumber(value, 1, 100000, number)) return "--sheet needs a number of pages from 1 to 100000";
      options.sheet = number;
    } else {
      if (arg.size() > 1 && arg[0] == '-' && arg != "--help" && arg != "-h") options.buildOptionGiven = true;
      rest.push_back(args[i]);
      continue;
    }
    ++i;  // the option's value
  }
  const std::string problem = ParseBuildOptions(static_cast<int>(rest.size()), rest.data(), options.build);
  if (options.build.help) return "";
  if (options.build.output) return "-o names the picture; a preview writes no book";
  if (!problem.empty()) return problem == "no source named" ? "missing BOOK.gba or SOURCE" : problem;
  if (options.output.empty()) return "missing -o PAGE.png";
  if (options.page && options.offset) return "--page and --offset exclude each other";
  return "";
}

// A GBA cartridge image of any kind: the ROM entry is an ARM branch and the
// header holds its fixed byte. Such a file is never taken for a source.
bool LooksLikeCartridge(const std::vector<std::uint8_t>& file) {
  return file.size() > 0xB2 && file[3] == 0xEA && file[0xB2] == 0x96;
}

bool HasGbaExtension(const std::string& path) {
  const std::string::size_type dot = path.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == ".gba";
}

// A file of our own in the system's temporary folder, open for writing:
// for a piped source and for the book built from a source. It is the
// temporary file of an output there that is never committed, so it has a
// name no other file has, an interrupt removes it, and so does the end of
// its scope. (A tmpfile() would do for the book, but on Windows it is made
// in the drive's root folder, which users may not write.)
class TemporaryFile {
 public:
  explicit TemporaryFile(const char* stem) {
    std::error_code error;
    const std::string folder = TemporaryFolder(error);
    // The output's own name is never made; a random part keeps another
    // user's file of that name from standing in the way.
    const std::string name = PathIn(folder, ProcessOwnedName(stem, 8));
    error_ = error ? error.value() : file_.Open(name.c_str());
    // Only a file of its own will do, not one that something already at
    // `name` (a link, a pipe) would lead to.
    if (error_ == 0 && path().rfind(name, 0) != 0) {
      file_.Abandon();
      error_ = EEXIST;
    }
  }

  std::FILE* stream() const { return file_.stream(); }
  // Empty when it could not be made; error() then says why.
  const std::string& path() const { return file_.temporaryPath(); }
  int error() const { return error_; }

 private:
  OutputFile file_;
  int error_ = 0;
};

// Builds the source into a book in a private folder and reads it back into
// `file`: the file at the input's path, or for a pipe the bytes it gave,
// which `file` holds. Returns 0, or the exit status with the message printed.
int BuildSource(const PreviewOptions& options, bool regular, std::vector<std::uint8_t>& file) {
  TemporaryFile piped("quillark-preview-source-");
  std::string source = options.build.source;
  if (!regular) {
    int error = piped.error();
    if (error == 0 && (std::fwrite(file.data(), 1, file.size(), piped.stream()) != file.size() ||
                       std::fflush(piped.stream()) != 0)) {
      error = errno != 0 ? errno : EIO;
    }
    if (error != 0) {
      PrintError("cannot keep the piped source in a temporary file: " + SystemErrorText(error));
      return kSetupError;
    }
    source = piped.path();
  }
  TemporaryFile book("quillark-preview-book-");
  if (book.error() != 0) {
    PrintError("cannot create a temporary file for the book: " + SystemErrorText(book.error()));
    return kSetupError;
  }
  PrivateBuild build = BuildInPrivateFolder(source, book.path(), BuildFlagsOf(options.build), book.stream());
  // Messages name the source as the user did, and the book as ours.
  if (build.failedPath == source) build.failedPath = options.build.source;
  if (build.failedPath == book.path()) build.failedPathIsTemporary = true;
  if (build.setupError) {
    PrintError(BuildFailureText(build, options.build.source, "the preview's book"));
    return kSetupError;
  }
  if (build.result != BuildOk) {
    PrintError(BuildFailureText(build, options.build.source, "the preview's book") +
               AllowMissingGlyphsHint(build.result));
    return build.result;
  }
  // A preview writes no book, so the book's size warns of nothing.
  BuildReport report = build.report;
  report.bytes = 0;
  for (const std::string& warning : BuildWarningTexts(options.build.source, "", report)) PrintWarning(warning);
  std::string why;
  if (!ReadFileBytes(book.path(), file, why)) {
    PrintError("cannot read the built book back: " + why);
    return WriteOrReadFailed;
  }
  return 0;
}

// The build options' help without its -o entry, which names the picture here.
std::string BuildOptionsHelpWithoutOutput() {
  std::string help;
  bool skipping = false;
  for (const char* line = kBuildOptionsHelp; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    const std::string text(line, end != nullptr ? end + 1 : line + std::strlen(line));
    line += text.size();
    const bool continuation = text.compare(0, 4, "    ") == 0;
    if (!continuation) skipping = text.compare(0, 5, "  -o,") == 0;
    if (!skipping) help += text;
  }
  return help;
}

}  // namespace

int RunPreviewCommand(int argc, char** args) {
  PreviewOptions options;
  const std::string problem = ParseOptions(argc, args, options);
  if (options.build.help) {
    std::printf("%s\n%s%s", kPreviewUsage.c_str(), kPreviewHelp, BuildOptionsHelpWithoutOutput().c_str());
    return 0;
  }
  if (!problem.empty()) {
    PrintError(problem);
    PrintError(kPreviewUsage + " (try 'quillark preview --help')");
    return kUsageError;
  }
  const std::string& input = options.build.source;
  // '-' is standard output, as for a build; so is /dev/stdout. The summary
  // then goes to standard error, out of the picture.
  const bool toStandardOutput = options.output == "-" || IsStandardOutput(options.output);
  const std::string outputName = options.output == "-" ? "standard output" : options.output;
  // The same check as a build's: the picture must not land on the input,
  // by a name or by a redirection of standard output.
  if (toStandardOutput ? IsSameFile(input.c_str(), stdout)
                       : IsSameFile(input.c_str(), options.output.c_str())) {
    PrintError("the output '" + outputName + "' is the input itself; it would be lost");
    return OutputIsSource;
  }
  HandleInterrupts();

  // A regular file is told from its start, so that a large source is not
  // read twice; anything else (a pipe) can be read only once, and whole, up
  // to what a build would read of it. No book is larger either.
  const bool regular = IsRegularFilePath(input);
  const std::size_t most = static_cast<std::size_t>(kSourceLimit) + 1;
  std::vector<std::uint8_t> file;
  std::string why;
  if (!ReadFileBytes(input, file, why, regular ? kReaderImageBytes : most)) {
    PrintError("cannot read '" + input + "': " + why);
    return kPreviewInputUnreadable;
  }
  Book book;
  if (LooksLikeCartridge(file) || HasGbaExtension(input)) {
    if (regular && !ReadFileBytes(input, file, why, most)) {
      PrintError("cannot read '" + input + "': " + why);
      return kPreviewInputUnreadable;
    }
    if (file.size() == most) {
      PrintError(NotABookText("'" + input + "'", "it goes on past 128 MiB"));
      return kPreviewNotABook;
    }
    if (!ReadBook(std::move(file), book, why)) {
      PrintError(NotABookText("'" + input + "'", why));
      return kPreviewNotABook;
    }
    if (options.buildOptionGiven) {
      PrintError("'" + input + "' is a book already; build options apply to a source");
      return kUsageError;
    }
  } else if (file.size() == most) {
    // As the build would have stopped reading it.
    PrivateBuild endless;
    endless.result = BookTooLarge;
    endless.failedPath = input;
    PrintError(BuildFailureText(endless, input, "the preview's book"));
    return BookTooLarge;
  } else {
    // A source: built with the options given, in a private folder, so that
    // nothing is written beside it.
    const int status = BuildSource(options, regular, file);
    if (const int interrupted = InterruptExitStatus()) return interrupted;
    if (status != 0) return status;
    if (!ReadBook(std::move(file), book, why)) {
      PrintError("the built book cannot be read: " + why);
      return WriteOrReadFailed;
    }
  }
  // Where the first page shown starts.
  std::size_t from = 0;
  if (options.offset) {
    from = StartupPosition(book, *options.offset);
    if (*options.offset >= book.text.size()) {
      PrintWarning("offset " + std::to_string(*options.offset) + " lies beyond the text (" +
                   std::to_string(book.text.size()) + " bytes); the reader starts at the beginning");
    }
  }
  if (!options.show.empty() && (book.aids.aids & BOOK_AID_MENUS) == 0) {
    PrintError("'" + input + "' has no chapter menus to show; build it with --menus");
    return kUsageError;
  }
  const long long first = options.page.value_or(1);
  std::size_t start = 0;
  long long pages = 0;
  if (!FindPage(book, from, first, start, pages)) {
    PrintError("'" + input + "' has " + std::to_string(pages) + (pages == 1 ? " page" : " pages") +
               (options.offset ? " from that offset" : "") + "; there is no page " + std::to_string(first));
    return kPreviewNotABook;
  }

  const long long wanted = options.sheet.value_or(1);
  long long width = 0, height = 0;
  if (options.sheet) {
    ContactSheetSize(wanted, options.scale, width, height);
  } else {
    width = static_cast<long long>(kScreenWidth) * options.scale;
    height = static_cast<long long>(kScreenHeight) * options.scale;
  }
  if (width * height > kMaxPicturePixels) {
    PrintError("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels is too large; use fewer pages or a smaller scale");
    return kUsageError;
  }

  std::vector<std::vector<std::uint8_t>> shown;
  std::vector<std::size_t> starts;
  for (Page page = RenderPage(book, start);; page = RenderPage(book, page.next)) {
    // As the console shows it: the list or the box (opened on a console that
    // has made no jump yet), the progress line under either (RenderPage drew
    // it, the list clears it).
    const std::size_t next = page.next;
    if (options.show == "chapters") {
      DrawChapterList(book, page, ChapterEntryOf(book, static_cast<std::uint32_t>(page.start)), 0);
    } else if (options.show == "where") {
      DrawWhereBox(book, page);
    }
    DrawProgressLine(book, page);
    page.next = next;
    shown.push_back(PageRgb(book, page));
    starts.push_back(page.start);
    if (static_cast<long long>(shown.size()) == wanted || page.reachesEnd()) break;
  }
  // The summary numbers pages from the text's start: with an offset, the
  // first shown is the page the offset lies on.
  const long long number = first + (options.offset ? PageAt(book, from) - 1 : 0);
  const long long last = number + static_cast<long long>(shown.size()) - 1;
  if (static_cast<long long>(shown.size()) < wanted) {
    PrintWarning("the book ends at page " + std::to_string(last) + "; the sheet shows " +
                 std::to_string(shown.size()) + " of " + std::to_string(wanted) + " pages");
  }

  std::FILE* summary = toStandardOutput ? stderr : stdout;
  const Picture picture = options.sheet ? ContactSheet(shown, options.scale) : ScaledPage(shown[0], options.scale);
  if (!WritePngFile(options.output, picture, why, toStandardOutput ? stdout : nullptr)) {
    PrintError("cannot write '" + outputName + "': " + why);
    return kPreviewOutputFailed;
  }
  if (options.sheet) {
    std::fprintf(summary, "%s: pages %lld to %lld (text offsets %llu to %llu), %d x %d pixels\n",
                 outputName.c_str(), number, last, static_cast<unsigned long long>(starts.front()),
                 static_cast<unsigned long long>(starts.back()), picture.width, picture.height);
  } else {
    std::fprintf(summary, "%s: page %lld (text offset %llu), %d x %d pixels\n", outputName.c_str(), number,
                 static_cast<unsigned long long>(start), picture.width, picture.height);
  }
  return 0;
}
