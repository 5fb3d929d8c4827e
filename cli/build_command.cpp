#include "cli/build_command.h"

#include <cstdio>
#include <string>

#include "builder/book/build_rom.h"
#include "files/binary_stdio.h"
#include "files/file_identity.h"
#include "files/interrupts.h"
#include "files/standard_output.h"
#include "frontend/build_messages.h"
#include "frontend/build_options.h"
#include "frontend/build_outcome.h"
#include "frontend/command_tables.h"
#include "frontend/messages.h"
#include "frontend/output_guard.h"
#include "frontend/private_build.h"

namespace {

// Exit status for an output kept because building would lose it: the
// source itself (the build's own OutputIsSource), or a file that is not a
// book.
constexpr int kOutputKept = OutputIsSource;

}  // namespace

int RunBuildCommand(int argc, char** args) {
  CommandOptions command;
  const std::string problem = ParseOptions(BuildCommandTable(), argc, args, command);
  if (command.help) {
    std::fputs(HelpText(BuildCommandTable(), "build", "Makes a GBA cartridge image that reads SOURCE.\n").c_str(),
               stdout);
    return 0;
  }
  if (!problem.empty()) return RefuseCommandLine(BuildCommandTable(), "build", problem);
  BuildOptions& options = command.build;
  options.source = *command.operand;
  const std::string output = OutputPathOf(options);
  const std::string outputName = output == "-" ? "standard output" : output;
  // /dev/stdout, or the file standard output goes to, is written as
  // standard output is: directly, as a redirection means it.
  const bool toStandardOutput = output == "-" || IsStandardOutput(output);
  // With the book on standard output, the summary goes beside the labels.
  std::FILE* summary = toStandardOutput ? stderr : stdout;

  // A file that is not a book, named by mistake, would be lost; the output
  // that is the source itself the build refuses with its own reason.
  if (!toStandardOutput && !options.force && !IsSameFile(options.source.c_str(), output.c_str()) &&
      IsExistingNonBook(output)) {
    PrintError(OutputIsNotABookText(output) + "; name another output with -o, or replace it with --force");
    return kOutputKept;
  }

  if (toStandardOutput) UseLargeStdoutBuffer();
  HandleInterrupts();
  PrivateBuild build =
      BuildInPrivateFolder(options.source, outputName, BuildFlagsOf(options), toStandardOutput ? stdout : nullptr);
  if (int status = InterruptExitStatus()) return status;
  if (build.setupError || build.result != BuildOk) {
    std::string text = BuildFailureText(build, options.source, outputName);
    if (build.result == OutputIsSource) text += "; name another output with -o";
    text += AllowMissingGlyphsHint(build.result);
    PrintError(text);
    return ExitStatusOf(build);
  }

  std::fprintf(summary, "%s\n", BuildSummaryText(outputName, build.report).c_str());
  for (const std::string& warning : BuildWarningTexts(options.source, outputName, build.report)) {
    PrintWarning(warning);
  }
  return BuildOk;
}
