#include "cli/build_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "builder/build_rom.h"
#include "builder/reader_image.h"
#include "cli/messages.h"
#include "cli/private_directory.h"
#include "gui/ops/frontend_ops.h"

namespace {

// A book larger than this does not fit a multiboot transfer into work RAM.
constexpr long long kMultibootLimit = 256 * 1024;
// A book larger than this does not fit a cartridge.
constexpr long long kCartridgeLimit = 32 * 1024 * 1024;

// Exit status when no private working directory can be made.
constexpr int kSetupError = 73;

constexpr const char* kBuildUsage =
    "usage: quillark build SOURCE [-o OUTPUT] [--html | --no-html] [--unwrap]";

struct BuildOptions {
  std::string source;
  std::string output;  // empty: derived from the source
  std::optional<bool> html;
  bool unwrap = false;
};

bool ParseOptions(int argc, char** args, BuildOptions& options) {
  for (int i = 0; i < argc; ++i) {
    const char* arg = args[i];
    if (std::strcmp(arg, "-o") == 0 || std::strcmp(arg, "--output") == 0) {
      if (++i == argc) return false;
      options.output = args[i];
    } else if (std::strcmp(arg, "--html") == 0) {
      options.html = true;
    } else if (std::strcmp(arg, "--no-html") == 0) {
      options.html = false;
    } else if (std::strcmp(arg, "--unwrap") == 0) {
      options.unwrap = true;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return false;
    } else if (options.source.empty()) {
      options.source = arg;
    } else {
      return false;
    }
  }
  return !options.source.empty();
}

// The part of the build that a failure code names; the file and the
// action tell the rest.
const char* StepOf(BuildResult result) {
  switch (result) {
    case SourceOpenFailed: return " while opening the source";
    case HtmlStageFailed: return " in the HTML stage";
    case UnwrapStageFailed: return " in the unwrap stage";
    case OutputOpenFailed: return " while creating the output";
    case WrapStageFailed: return " in the wrap stage";
    default: return "";
  }
}

struct BookFigures {
  long long size = 0;
  long long lines = 0;
  long long chapters = 0;  // lines that start with '~'
};

// Reads the text behind the reader image back and counts its lines.
BookFigures MeasureBook(const std::string& path) {
  BookFigures figures;
  std::error_code error;
  figures.size = static_cast<long long>(std::filesystem::file_size(path, error));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return figures;
  std::fseek(file, static_cast<long>(kReaderImageSize), SEEK_SET);
  bool lineStart = true;
  for (int c; (c = std::fgetc(file)) != EOF && c != '\0';) {
    if (lineStart && c == '~') ++figures.chapters;
    lineStart = c == '\r';
    if (c == '\r') ++figures.lines;
  }
  std::fclose(file);
  return figures;
}

}  // namespace

int RunBuildCommand(int argc, char** args) {
  BuildOptions options;
  if (!ParseOptions(argc, args, options)) {
    PrintError(kBuildUsage);
    return kUsageError;
  }
  if (options.output.empty()) options.output = DeriveRomPath(options.source);
  BuildFlags flags = MakeBuildFlags(options.html.value_or(IsHtmlPath(options.source)),
                                    options.unwrap);

  // Both paths are resolved before the build moves into its own directory.
  std::error_code sourceError;
  std::error_code outputError;
  std::string source = std::filesystem::absolute(options.source, sourceError).string();
  std::string output = std::filesystem::absolute(options.output, outputError).string();
  if (sourceError || outputError) {
    PrintError("cannot resolve the paths: " + (sourceError ? sourceError : outputError).message());
    return kSetupError;
  }

  BuildFailure failure;
  BuildResult result;
  {
    PrivateWorkingDirectory directory;
    if (!directory.ok()) {
      PrintError("cannot create a private working directory: " + directory.error().message());
      return kSetupError;
    }
    result = BuildRom(source.c_str(), output.c_str(), flags, &failure);
  }

  if (result != BuildOk) {
    std::string path = failure.path == source ? options.source
                       : failure.path == output ? options.output
                                                : std::string(failure.path) + " (temporary file)";
    PrintError(std::string("build failed") + StepOf(result) + ": cannot " + failure.action +
               " '" + path + "': " + SystemErrorText(failure.systemError));
    return result;
  }

  // The output's folder can vanish while the build writes into it; the
  // file that was written is then gone with it.
  std::error_code gone;
  if (!std::filesystem::exists(output, gone)) {
    PrintError("build failed: the output '" + options.output + "' is gone: " +
               SystemErrorText(gone ? gone.value() : ENOENT));
    return WriteOrReadFailed;
  }

  BookFigures book = MeasureBook(output);
  std::printf("%s: %lld bytes, %lld lines, %lld chapters\n", options.output.c_str(), book.size,
              book.lines, book.chapters);
  if (book.size > kCartridgeLimit) {
    PrintWarning(options.output + " is larger than a 32 MiB cartridge");
  } else if (book.size > kMultibootLimit) {
    PrintWarning(options.output + " is larger than 256 KiB: too big for a multiboot transfer");
  }
  return BuildOk;
}
