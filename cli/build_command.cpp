#include "cli/build_command.h"

#include <cstdio>
#include <string>

#include "builder/build_rom.h"
#include "cli/build_options.h"
#include "cli/interrupts.h"
#include "cli/messages.h"
#include "gui/ops/private_build.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Whether `path` is where standard output goes (/dev/stdout, or the file
// it was redirected to): the summary must then stay out of the book.
bool IsStandardOutput(const std::string& path) {
#if defined(_WIN32)
  (void)path;
  return false;
#else
  struct stat out {};
  struct stat named {};
  return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &named) == 0 &&
         out.st_dev == named.st_dev && out.st_ino == named.st_ino;
#endif
}

// A book larger than this does not fit a multiboot transfer into work RAM.
constexpr long long kMultibootLimit = 256 * 1024;

// Exit status when no private working directory can be made (sysexits'
// EX_CANTCREAT).
constexpr int kSetupError = 73;

const std::string kBuildUsage =
    std::string("usage: quillark build SOURCE ") + kBuildOptionsSynopsis;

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

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string FailureMessage(const PrivateBuild& build, const std::string& source,
                           const std::string& output) {
  const BuildFailure& failure = build.failure;
  if (build.result == OutputIsSource) {
    std::string named = output == "standard output" ? output : "the output " + Quoted(output);
    return "build refused: " + named + " is the source " + Quoted(source) +
           " itself; name another output with -o";
  }
  if (build.result == BookTooLarge) {
    if (build.failedPath == source && !build.failedPathIsTemporary) {
      return "build failed: the book is too large: the source " + Quoted(source) +
             " goes on past 128 MiB, more than a book for the largest cartridge (32 MiB) needs";
    }
    return "build failed: the book is too large: the text of " + Quoted(source) +
           " passes the largest cartridge (32 MiB)";
  }
  std::string path = build.failedPathIsTemporary ? build.failedPath + "' (temporary file)"
                                                 : build.failedPath + "'";
  return std::string("build failed") + StepOf(build.result) + ": cannot " + failure.action +
         " '" + path + ": " + SystemErrorText(failure.systemError);
}

}  // namespace

int RunBuildCommand(int argc, char** args) {
  BuildOptions options;
  std::string problem = ParseBuildOptions(argc, args, options);
  if (options.help) {
    std::printf("%s\n\nMakes a GBA cartridge image that reads SOURCE.\n\nOptions:\n%s",
                kBuildUsage.c_str(), kBuildOptionsHelp);
    return 0;
  }
  if (!problem.empty()) {
    PrintError(problem);
    PrintError(kBuildUsage + " (try 'quillark build --help')");
    return kUsageError;
  }
  const std::string output = OutputPathOf(options);
  const std::string outputName = output == "-" ? "standard output" : output;
  // /dev/stdout, or the file standard output goes to, is written as
  // standard output is: directly, as a redirection means it.
  const bool toStandardOutput = output == "-" || IsStandardOutput(output);
  // With the book on standard output, the summary goes beside the labels.
  std::FILE* summary = toStandardOutput ? stderr : stdout;

  HandleInterrupts();
  PrivateBuild build = BuildInPrivateFolder(options.source, outputName, BuildFlagsOf(options),
                                            toStandardOutput ? stdout : nullptr);
  if (int status = InterruptExitStatus()) return status;
  if (build.setupError) {
    PrintError("cannot create a private working directory: " + build.setupError.message());
    return kSetupError;
  }
  if (build.result != BuildOk) {
    PrintError(FailureMessage(build, options.source, outputName));
    return build.result;
  }

  const BuildReport& book = build.report;
  if (book.bytesAfterCtrlZ > 0) {
    PrintWarning(Quoted(options.source) + ": the " + std::to_string(book.bytesAfterCtrlZ) +
                 " bytes after a Ctrl-Z (0x1A) byte are left out, as text-mode reading ends there");
  }
  std::fprintf(summary, "%s: %lld bytes, %lld lines, %lld chapters\n", outputName.c_str(),
               book.bytes, book.lines, book.chapters);
  if (book.bytes > kMultibootLimit) {
    PrintWarning(outputName + " is larger than 256 KiB: too big for a multiboot transfer");
  }
  return BuildOk;
}
