// What the throughput benchmarks share: big books made from the sample,
// timing, the process's peak memory and the lines that report them.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Throughput is counted in MB of input, 1 MB = 10^6 bytes.
inline constexpr double kMegabyte = 1e6;

// The sample's text up to its Ctrl-Z byte, which would otherwise end a big
// book after its first copy. Exits when the sample cannot be read.
std::string ReadSampleText(const std::string& path);

// The sample's text with its quotes and dashes typeset in UTF-8 and a line
// of accented and unmapped letters after every paragraph: a UTF-8 book.
std::string TypesetSample(const std::string& sample);

// The sample's text as HTML: a chapter heading line ("CHAPTER I") becomes
// an <h2>, each paragraph a <p>, the quotes and dashes named references.
// Returns one string per chapter (the text before the first one included).
std::vector<std::string> SampleHtmlChapters(const std::string& sample);

// Writes copies of `text` to `path` until it holds at least `bytes`;
// returns how many it holds. Exits when the file cannot be written.
long long WriteRepeatedText(const std::string& text, const std::string& path, long long bytes);

// The book sizes named on the command line from args[first] on, in MB;
// 30 and 300 when none is named.
std::vector<long long> BookSizesInMegabytes(int argc, char** argv, int first);

// Runs `stage` (true when it succeeds) over the file `from` opened for
// reading and `to` opened for writing, then closes both; exits, naming
// `what` and `from`, when a file does not open or the stage fails.
template <typename Stage>
void RunFileStage(const char* what, const std::string& from, const std::string& to, Stage stage) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (in == nullptr || out == nullptr || !stage(in, out)) {
    std::fprintf(stderr, "%s failed on %s\n", what, from.c_str());
    std::exit(1);
  }
  std::fclose(in);
  std::fclose(out);
}

double SecondsSince(std::chrono::steady_clock::time_point start);

// Peak resident size of this process so far.
long PeakResidentKiB();

// The shortest of three runs of `work`, `prepare` run untimed before each:
// the figure least disturbed by other work on the machine.
template <typename Prepare, typename Work>
double BestOf(Prepare prepare, Work work) {
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds = SecondsSince(start);
    if (run == 0 || seconds < best) best = seconds;
  }
  return best;
}

template <typename Work>
double BestOf(Work work) {
  return BestOf([] {}, work);
}

// One line: what ran, its MB/s over `bytes` of input, and its time.
void ReportThroughput(const char* what, long long bytes, double seconds);

// Times `fold -s -w 60` over `book` (the yardstick), reports it and returns
// its best time.
double ReportFoldOver(const std::string& book, long long bytes);

// Reports the peak resident size and how much it grew since the previous
// book (`previousPeak`, 0 for the first), then updates `previousPeak`. The
// stages stream, so it must not grow with the book.
void ReportPeakResident(long& previousPeak);

// Runs `make` in a child process, so that this one stays small: a program
// it runs starts from its memory, which would count in that program's peak.
template <typename Make>
void InChildProcess(Make make) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    make();
    std::fflush(stdout);
    std::_Exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the process that makes the book failed\n");
    std::exit(1);
  }
}

// One run of a program: how long it took, start to exit, and its peak
// resident size.
struct ProgramRun {
  double seconds = 0;
  long peakKiB = 0;
};

// Runs `args` with its standard output into `output` (created or
// truncated) and its standard error thrown away; exits when it fails.
ProgramRun RunProgram(std::vector<std::string> args, const std::string& output = "/dev/null");

// Paired runs of two programs, `a` and `b` in turn, `rounds` times (each
// output removed before its run, so each writes a new file): the best time
// of each and the median of the rounds' ratios b / a, the figure the other
// work on a shared machine disturbs least. A build syncs its book and the
// book's folder to the disk before it ends, which a filter writing into a
// file does not: with `syncA`, each run of `a` is followed by the same
// syncs of its output, timed apart, and the ratios b / (a + sync) are given
// too.
struct PairedRuns {
  double bestA = 0;
  double bestB = 0;
  double medianRatio = 0;
  double bestSync = 0;           // with syncA: the syncs after `a`
  double medianRatioSynced = 0;  // with syncA: b / (a + sync)
};
PairedRuns RunPaired(const std::vector<std::string>& a, const std::string& outputA,
                     const std::vector<std::string>& b, const std::string& outputB, int rounds,
                     bool syncA = false);
