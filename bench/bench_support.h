// What the throughput benchmarks share: big books made from the sample,
// timing, the process's peak memory and the lines that report them.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// Throughput is counted in MB of input, 1 MB = 10^6 bytes.
inline constexpr double kMegabyte = 1e6;

// The sample's text up to its Ctrl-Z byte, which would otherwise end a big
// book after its first copy. Exits when the sample cannot be read.
std::string ReadSampleText(const std::string& path);

// Writes copies of `text` to `path` until it holds at least `bytes`;
// returns how many it holds. Exits when the file cannot be written.
long long WriteRepeatedText(const std::string& text, const std::string& path, long long bytes);

// The book sizes named on the command line from args[first] on, in MB;
// 30 and 300 when none is named.
std::vector<long long> BookSizesInMegabytes(int argc, char** argv, int first);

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
