#include "cli/preview_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "builder/build_rom.h"
#include "cli/messages.h"
#include "gui/ops/frontend_ops.h"
#include "gui/ops/private_build.h"
#include "preview/book_file.h"
#include "preview/page_renderer.h"
#include "preview/page_steps.h"
#include "preview/picture.h"
#include "preview/png_file.h"

namespace {

constexpr int kSetupError = 73;  // no private working directory, as for a build
constexpr int kMaxScale = 16;
// A picture larger than this is no quick look; it would only exhaust memory.
constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

constexpr const char* kPreviewUsage =
    "usage: quillark preview BOOK.gba|SOURCE [--page N | --offset OFFSET] [--scale K] [--sheet N]\n"
    "                        [--html | --no-html] [--unwrap] -o PAGE.png";

struct PreviewOptions {
  std::string input;
  std::string output;
  std::optional<long long> page;
  std::optional<std::uint32_t> offset;
  int scale = 1;
  std::optional<long long> sheet;
  // Build options, for a source.
  std::optional<bool> html;
  bool unwrap = false;
  bool buildOptionGiven = false;
};

// A whole number from `low` to `high`; decimal, or hexadecimal after 0x.
bool ParseNumber(const char* text, long long low, long long high, long long& value) {
  if (text == nullptr || *text == '\0' || *text == '-' || *text == '+') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text, &end, 0);
  if (errno != 0 || *end != '\0' || parsed < static_cast<unsigned long long>(low) ||
      parsed > static_cast<unsigned long long>(high)) {
    return false;
  }
  value = static_cast<long long>(parsed);
  return true;
}

// Parses the arguments; on a fault says what is wrong in `why`.
bool ParseOptions(int argc, char** args, PreviewOptions& options, std::string& why) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = args[i];
    const char* value = i + 1 < argc ? args[i + 1] : nullptr;
    long long number = 0;
    if (arg == "-o" || arg == "--output") {
      if (value == nullptr) return why = arg + " needs a file name", false;
      options.output = value;
      ++i;
    } else if (arg == "--page") {
      if (!ParseNumber(value, 1, 0x7FFFFFFF, number)) return why = "--page needs a page number from 1", false;
      options.page = number;
      ++i;
    } else if (arg == "--offset") {
      if (!ParseNumber(value, 0, 0xFFFFFFFF, number)) {
        return why = "--offset needs a byte offset from 0 to 0xFFFFFFFF", false;
      }
      options.offset = static_cast<std::uint32_t>(number);
      ++i;
    } else if (arg == "--scale") {
      if (!ParseNumber(value, 1, kMaxScale, number)) {
        return why = "--scale needs a factor from 1 to " + std::to_string(kMaxScale), false;
      }
      options.scale = static_cast<int>(number);
      ++i;
    } else if (arg == "--sheet") {
      if (!ParseNumber(value, 1, 100000, number)) return why = "--sheet needs a number of pages from 1", false;
      options.sheet = number;
      ++i;
    } else if (arg == "--html" || arg == "--no-html") {
      options.html = arg == "--html";
      options.buildOptionGiven = true;
    } else if (arg == "--unwrap") {
      options.unwrap = true;
      options.buildOptionGiven = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return why = "unknown option '" + arg + "'", false;
    } else if (options.input.empty()) {
      options.input = arg;
    } else {
      return why = "more than one book or source ('" + options.input + "', '" + arg + "')", false;
    }
  }
  if (options.input.empty()) return why = "missing BOOK.gba or SOURCE", false;
  if (options.output.empty()) return why = "missing -o PAGE.png", false;
  if (options.page && options.offset) return why = "--page and --offset exclude each other", false;
  return true;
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

// Builds `source` into a book in a private folder and reads it back.
// Returns 0, or the exit status with the message printed.
int BuildSource(const PreviewOptions& options, const std::string& source, std::vector<std::uint8_t>& file) {
  const BuildFlags flags = MakeBuildFlags(options.html.value_or(IsHtmlPath(options.input)), options.unwrap);
  // The book goes into an anonymous temporary file, read back from there.
  std::FILE* book = std::tmpfile();
  if (book == nullptr) {
    PrintError("cannot create a temporary file for the book: " + SystemErrorText(errno));
    return kSetupError;
  }
  const PrivateBuild build = BuildInPrivateFolder(source, "the preview's book", flags, book);
  if (build.setupError) {
    std::fclose(book);
    PrintError("cannot create a private working directory: " + build.setupError.message());
    return kSetupError;
  }
  if (build.result != BuildOk) {
    std::fclose(book);
    const std::string path = build.failedPathIsTemporary ? build.failedPath + " (temporary file)"
                                                         : options.input;
    PrintError(std::string("build failed: cannot ") + build.failure.action + " '" + path +
               "': " + SystemErrorText(build.failure.systemError));
    return build.result;
  }
  std::rewind(book);
  file.clear();
  unsigned char block[64 * 1024];
  for (std::size_t count; (count = std::fread(block, 1, sizeof block, book)) > 0;) {
    file.insert(file.end(), block, block + count);
  }
  const bool readError = std::ferror(book) != 0;
  std::fclose(book);
  if (readError) {
    PrintError("cannot read the built book back");
    return WriteOrReadFailed;
  }
  return 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b), error) && !error;
}

}  // namespace

int RunPreviewCommand(int argc, char** args) {
  PreviewOptions options;
  std::string why;
  if (!ParseOptions(argc, args, options, why)) {
    PrintError(why);
    PrintError(kPreviewUsage);
    return kUsageError;
  }
  if (SameFile(options.input, options.output)) {
    PrintError("the output '" + options.output + "' is the input itself; it would be lost");
    return kUsageError;
  }

  std::vector<std::uint8_t> file;
  if (!ReadWholeFile(options.input, file, why)) {
    PrintError("cannot read '" + options.input + "': " + why);
    return kPreviewInputUnreadable;
  }
  Book book;
  std::string notABook;
  if (!ReadBook(file, book, notABook)) {
    if (LooksLikeCartridge(file) || HasGbaExtension(options.input)) {
      PrintError("'" + options.input + "' is not a book made by quillark: " + notABook);
      return kPreviewNotABook;
    }
    // A source: built with the options given, in a private folder, so that
    // nothing is written beside it. Both paths are resolved before the build
    // leaves the working folder.
    std::error_code error;
    const std::string source = std::filesystem::absolute(std::filesystem::u8path(options.input), error).u8string();
    if (error) {
      PrintError("cannot resolve '" + options.input + "': " + error.message());
      return kSetupError;
    }
    if (const int status = BuildSource(options, source, file)) return status;
    if (!ReadBook(file, book, notABook)) {
      PrintError("the built book cannot be read: " + notABook);
      return WriteOrReadFailed;
    }
  } else if (options.buildOptionGiven) {
    PrintError("'" + options.input + "' is a book already; --html, --no-html and --unwrap apply to a source");
    return kUsageError;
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
  const long long first = options.page.value_or(1);
  std::size_t start = 0;
  long long pages = 0;
  if (!FindPage(book, from, first, start, pages)) {
    PrintError("'" + options.input + "' has " + std::to_string(pages) + (pages == 1 ? " page" : " pages") +
               (options.offset ? " from that offset" : "") + "; there is no page " + std::to_string(first));
    return kPreviewNotABook;
  }

  const long long wanted = options.sheet.value_or(1);
  long long width = 0, height = 0;
  if (options.sheet) {
    ContactSheetSize(wanted, options.scale, width, height);
  } else {
    width = 240LL * options.scale;
    height = 160LL * options.scale;
  }
  if (width * height > kMaxPicturePixels) {
    PrintError("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels is too large; use fewer pages or a smaller scale");
    return kUsageError;
  }

  std::vector<std::vector<std::uint8_t>> shown;
  std::vector<std::size_t> starts;
  for (Page page = RenderPage(book, start);; page = RenderPage(book, page.next)) {
    shown.push_back(PageRgb(book, page));
    starts.push_back(page.start);
    if (static_cast<long long>(shown.size()) == wanted || page.reachesEnd()) break;
  }
  const long long last = first + static_cast<long long>(shown.size()) - 1;
  if (static_cast<long long>(shown.size()) < wanted) {
    PrintWarning("the book ends at page " + std::to_string(last) + "; the sheet shows " +
                 std::to_string(shown.size()) + " of " + std::to_string(wanted) + " pages");
  }

  const Picture picture = options.sheet ? ContactSheet(shown, options.scale) : ScaledPage(shown[0], options.scale);
  if (!WritePngFile(options.output, picture, why)) {
    PrintError("cannot write '" + options.output + "': " + why);
    return kPreviewOutputFailed;
  }
  if (options.sheet) {
    std::printf("%s: pages %lld to %lld (text offsets %llu to %llu), %d x %d pixels\n", options.output.c_str(),
                first, last, static_cast<unsigned long long>(starts.front()),
                static_cast<unsigned long long>(starts.back()), picture.width, picture.height);
  } else {
    std::printf("%s: page %lld (text offset %llu), %d x %d pixels\n", options.output.c_str(), first,
                static_cast<unsigned long long>(start), picture.width, picture.height);
  }
  return 0;
}
