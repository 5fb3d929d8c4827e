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
#include "frontend/command_tables.h"
#include "frontend/messages.h"
#include "frontend/private_build.h"
#include "preview/aids_renderer.h"
#include "preview/loaded_book.h"
#include "preview/page_renderer.h"
#include "preview/page_steps.h"
#include "preview/picture.h"
#include "preview/png_file.h"
#include "reader/reader_layout.h"

namespace {

// A picture larger than this is no quick look; it would only exhaust memory.
constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;
// Enough of a file's start to tell a cartridge image from a source.
constexpr std::size_t kReaderImageBytes = IMAGE_BYTES;

constexpr const char* kPreviewAbout =
    "Writes the console's screen at a page of BOOK.gba, or of the book that\n"
    "SOURCE makes (built in a private folder with the build options given), as\n"
    "a PNG picture, pixel for pixel.\n";

// Reads the command line into `options`; returns what is wrong, or "".
std::string ParseCommandLine(int argc, char** args, CommandOptions& options) {
  const std::string problem = ParseOptions(PreviewCommandTable(), argc, args, options);
  if (!problem.empty() || options.help) return problem;
  options.build.source = *options.operand;
  if (options.preview.page && options.preview.offset) return "--page and --offset exclude each other";
  return "";
}

// Whether a build option was given: they apply to a source, not a book.
bool BuildOptionGiven(const CommandOptions& options) {
  for (const OptionRow* row : options.given) {
    if (RowIn(row, PreviewCommandTable().groups[1])) return true;
  }
  return false;
}

// A GBA cartridge image of any kind: the ROM entry is an ARM branch and the
// header holds its fixed byte. Such a file is never taken for a source.
bool LooksLikeCartridge(const std::vector<std::uint8_t>& file) {
  return file.size() > HEADER_FIXED_VALUE && file[HEADER_ROM_ENTRY + 3] == 0xEA &&
         file[HEADER_FIXED_VALUE] == HEADER_FIXED_BYTE;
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
int BuildSource(const CommandOptions& options, bool regular, std::vector<std::uint8_t>& file) {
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

// Where the picture goes: '-' is standard output, as for a build; so is
// /dev/stdout. The summary then goes to standard error, out of the picture.
struct PictureOutput {
  bool toStandardOutput;
  std::string name;  // for messages
};

PictureOutput PictureOutputOf(const CommandOptions& options) {
  return {options.preview.output == "-" || IsStandardOutput(options.preview.output),
          options.preview.output == "-" ? "standard output" : options.preview.output};
}

// The same check as a build's: the picture must not land on the input, by
// a name or by a redirection of standard output. Returns 0, or the exit
// status with the message printed.
int RefuseOutputOnInput(const CommandOptions& options, const PictureOutput& output) {
  const std::string& input = options.build.source;
  if (output.toStandardOutput ? IsSameFile(input.c_str(), stdout)
                              : IsSameFile(input.c_str(), options.preview.output.c_str())) {
    PrintError("the output '" + output.name + "' is the input itself; it would be lost");
    return OutputIsSource;
  }
  return 0;
}

// The book to look at: the input when it is a cartridge image, else the
// book that a build of it makes. Returns 0, or the exit status with the
// message printed.
int LoadInput(const CommandOptions& options, Book& book) {
  const std::string& input = options.build.source;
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
  if (LooksLikeCartridge(file) || HasGbaExtension(input)) {
    // A regular file is mapped, not read: only the pages the preview looks
    // at are touched, and nothing is copied.
    FileBytes whole(std::move(file));
    if (regular && !whole.Open(input, most, why)) {
      PrintError("cannot read '" + input + "': " + why);
      return kPreviewInputUnreadable;
    }
    if (whole.bytes().size() == most) {
      PrintError(NotABookText("'" + input + "'", "it goes on past 128 MiB"));
      return kPreviewNotABook;
    }
    if (!ReadBook(std::move(whole), book, why)) {
      PrintError(NotABookText("'" + input + "'", why));
      return kPreviewNotABook;
    }
    if (BuildOptionGiven(options)) {
      PrintError("'" + input + "' is a book already; build options apply to a source");
      return kUsageError;
    }
    return 0;
  }
  if (file.size() == most) {
    // As the build would have stopped reading it.
    PrivateBuild endless;
    endless.result = BookTooLarge;
    endless.failedPath = input;
    PrintError(BuildFailureText(endless, input, "the preview's book"));
    return BookTooLarge;
  }
  // A source: built with the options given, in a private folder, so that
  // nothing is written beside it.
  const int status = BuildSource(options, regular, file);
  if (const int interrupted = InterruptExitStatus()) return interrupted;
  if (status != 0) return status;
  if (!ReadBook(std::move(file), book, why)) {
    PrintError("the built book cannot be read: " + why);
    return WriteOrReadFailed;
  }
  return 0;
}

// The first page shown: where it starts in the text (`start`) and its
// number counted from the text's start (`number`). Returns 0, or the exit
// status with the message printed.
int FindFirstPage(const CommandOptions& options, const Book& book, std::size_t& start, long long& number) {
  const std::string& input = options.build.source;
  // Where the reader starts: the text's start, or the saved offset's page.
  std::size_t from = 0;
  if (options.preview.offset) {
    from = StartupPosition(book, *options.preview.offset);
    if (*options.preview.offset >= book.text.size()) {
      PrintWarning("offset " + std::to_string(*options.preview.offset) + " lies beyond the text (" +
                   std::to_string(book.text.size()) + " bytes); the reader starts at the beginning");
    }
  }
  if (!options.preview.show.empty() && (book.aids.aids & BOOK_AID_MENUS) == 0) {
    PrintError("'" + input + "' has no chapter menus to show; build it with --menus");
    return kUsageError;
  }
  const long long first = options.preview.page.value_or(1);
  long long pages = 0;
  if (!FindPage(book, from, first, start, pages)) {
    PrintError("'" + input + "' has " + std::to_string(pages) + (pages == 1 ? " page" : " pages") +
               (options.preview.offset ? " from that offset" : "") + "; there is no page " +
               std::to_string(first));
    return kPreviewNotABook;
  }
  // With an offset, the first page shown is numbered as the page the offset
  // lies on.
  number = first + (options.preview.offset ? PageAt(book, from) - 1 : 0);
  return 0;
}

// Refuses a picture too large to be a quick look. Returns 0, or the exit
// status with the message printed.
int RefuseHugePicture(const CommandOptions& options) {
  long long width = 0, height = 0;
  if (options.preview.sheet) {
    ContactSheetSize(*options.preview.sheet, options.preview.scale, width, height);
  } else {
    width = static_cast<long long>(kScreenWidth) * options.preview.scale;
    height = static_cast<long long>(kScreenHeight) * options.preview.scale;
  }
  if (width * height > kMaxPicturePixels) {
    PrintError("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels is too large; use fewer pages or a smaller scale");
    return kUsageError;
  }
  return 0;
}

// The screens shown, from the page at `start` on: one, or as many as the
// sheet asks for up to the book's last page.
struct ShownPages {
  std::vector<std::vector<std::uint8_t>> screens;  // RGB
  std::vector<std::size_t> starts;
};

ShownPages RenderShownPages(const CommandOptions& options, const Book& book, std::size_t start) {
  const long long wanted = options.preview.sheet.value_or(1);
  ShownPages shown;
  for (Page page = RenderPage(book, start);; page = RenderPage(book, page.next)) {
    // As the console shows it: the list or the box (opened on a console that
    // has made no jump yet), the progress line under either (RenderPage drew
    // it, the list clears it).
    const std::size_t next = page.next;
    if (options.preview.show == "chapters") {
      DrawChapterList(book, page, ChapterEntryOf(book, static_cast<std::uint32_t>(page.start)), 0);
    } else if (options.preview.show == "where") {
      DrawWhereBox(book, page);
    }
    DrawProgressLine(book, page);
    page.next = next;
    shown.screens.push_back(PageRgb(book, page));
    shown.starts.push_back(page.start);
    if (static_cast<long long>(shown.screens.size()) == wanted || page.reachesEnd()) break;
  }
  return shown;
}

// Writes the picture of the pages shown, the first numbered `number`, and
// the summary. Returns the exit status.
int WritePicture(const CommandOptions& options, const PictureOutput& output, const ShownPages& shown,
                 long long number) {
  const long long last = number + static_cast<long long>(shown.screens.size()) - 1;
  if (options.preview.sheet && static_cast<long long>(shown.screens.size()) < *options.preview.sheet) {
    PrintWarning("the book ends at page " + std::to_string(last) + "; the sheet shows " +
                 std::to_string(shown.screens.size()) + " of " + std::to_string(*options.preview.sheet) +
                 " pages");
  }
  const Picture picture = options.preview.sheet ? ContactSheet(shown.screens, options.preview.scale)
                                                : ScaledPage(shown.screens[0], options.preview.scale);
  std::string why;
  if (!WritePngFile(options.preview.output, picture, why, output.toStandardOutput ? stdout : nullptr)) {
    PrintError("cannot write '" + output.name + "': " + why);
    return kPreviewOutputFailed;
  }
  std::FILE* summary = output.toStandardOutput ? stderr : stdout;
  if (options.preview.sheet) {
    std::fprintf(summary, "%s: pages %lld to %lld (text offsets %llu to %llu), %d x %d pixels\n",
                 output.name.c_str(), number, last, static_cast<unsigned long long>(shown.starts.front()),
                 static_cast<unsigned long long>(shown.starts.back()), picture.width, picture.height);
  } else {
    std::fprintf(summary, "%s: page %lld (text offset %llu), %d x %d pixels\n", output.name.c_str(), number,
                 static_cast<unsigned long long>(shown.starts.front()), picture.width, picture.height);
  }
  return 0;
}

}  // namespace

int RunPreviewCommand(int argc, char** args) {
  CommandOptions options;
  const std::string problem = ParseCommandLine(argc, args, options);
  if (options.help) {
    std::fputs(HelpText(PreviewCommandTable(), "preview", kPreviewAbout).c_str(), stdout);
    return 0;
  }
  if (!problem.empty()) return RefuseCommandLine(PreviewCommandTable(), "preview", problem);
  const PictureOutput output = PictureOutputOf(options);
  if (const int status = RefuseOutputOnInput(options, output)) return status;
  HandleInterrupts();
  Book book;
  if (const int status = LoadInput(options, book)) return status;
  std::size_t start = 0;
  long long number = 0;
  if (const int status = FindFirstPage(options, book, start, number)) return status;
  if (const int status = RefuseHugePicture(options)) return status;
  return WritePicture(options, output, RenderShownPages(options, book, start), number);
}
