/*
 * Runs one filter from command line to exit status. It parses the options, opens the input,
 * refuses an output that is the input, hands a ByteInput to the stage, and then asks that input
 * and standard output what went wrong, since the stage itself returns nothing.
 */
#include "cli/filter_run.h"

#include <cerrno>
#include <cstring>

#include "builder/book/build_rom.h"
#include "files/binary_stdio.h"
#include "files/file_identity.h"
#include "frontend/messages.h"

namespace {

// A filter reads no more than a build reads of a source: an endless input
// (or one that grows as the filter writes it) ends.
bool PastSourceLimit(const void* input) {
  return static_cast<const ByteInput*>(input)->bytesRead() > kSourceLimit;
}

}  // namespace

int RunFilter(const FilterCommand& filter, int argc, char** args) {
  CommandOptions options;
  const std::string problem = ParseOptions(filter.options, argc, args, options);
  // Help is checked before the problem, so a command line with both prints the help and returns 0.
  if (options.help) {
    std::fputs(HelpText(filter.options, filter.verb, filter.about).c_str(), stdout);
    return 0;
  }
  if (!problem.empty()) return RefuseCommandLine(filter.options, filter.verb, problem);
  const char* file = options.operand ? options.operand->c_str() : nullptr;

  const bool fromStdin = file == nullptr || std::strcmp(file, "-") == 0;
  const std::string name = fromStdin ? "standard input" : "'" + std::string(file) + "'";
  std::FILE* input = fromStdin ? stdin : std::fopen(file, "rb");
  if (input == nullptr) {
    PrintError("cannot open " + name + ": " + SystemErrorText(errno));
    return 1;
  }

  UseLargeStdoutBuffer();
  // Output appended to the input would be read again, without end.
  if (IsSameFile(input, stdout)) {
    PrintError("refused: standard output is the input " + name + " itself");
    if (!fromStdin) std::fclose(input);
    return OutputIsSource;
  }

  ByteInput source = filter.read(input);
  source.StopWhen(PastSourceLimit, &source);
  filter.stage(options, source);

  int status = 0;
  // A stopped input is reported ahead of a read error, so at most one of the two messages appears.
  if (source.stopped()) {
    PrintError(name + " goes on past " + std::to_string(kSourceLimit >> 20) + " MiB, more than any book needs");
    status = BookTooLarge;
  } else if (source.readError() != 0) {
    PrintError("error reading " + name + ": " + SystemErrorText(source.readError()));
    status = 1;
  }
  if (!fromStdin) std::fclose(input);
  // Buffered output may fail only now, so the flush comes before the verdict; a write failure
  // replaces an earlier status, even BookTooLarge, with 1.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintError("error writing standard output: " + SystemErrorText(errno));
    status = 1;
  }
  return status;
}
