#include "bench_support.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

std::string ReadSampleText(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    std::perror("cannot read the sample");
    std::exit(1);
  }
  std::string text;
  for (int c; (c = std::fgetc(in)) != EOF && c != 0x1A;) text += static_cast<char>(c);
  std::fclose(in);
  return text;
}

long long WriteRepeatedText(const std::string& text, const std::string& path, long long bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::perror("cannot create the book");
    std::exit(1);
  }
  long long written = 0;
  while (written < bytes) {
    std::fwrite(text.data(), 1, text.size(), out);
    written += static_cast<long long>(text.size());
  }
  if (std::fclose(out) != 0) {
    std::perror("cannot write the book");
    std::exit(1);
  }
  return written;
}

std::vector<long long> BookSizesInMegabytes(int argc, char** argv, int first) {
  std::vector<long long> sizes;
  for (int i = first; i < argc; ++i) sizes.push_back(std::atoll(argv[i]));
  if (sizes.empty()) sizes = {30, 300};
  return sizes;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

void ReportThroughput(const char* what, long long bytes, double seconds) {
  std::printf("  %-38s %8.1f MB/s  (%.2f s)\n", what, bytes / kMegabyte / seconds, seconds);
}

double ReportFoldOver(const std::string& book, long long bytes) {
  const std::string fold = "fold -s -w 60 < '" + book + "' > /dev/null";
  const double seconds = BestOf([&] {
    if (std::system(fold.c_str()) != 0) std::fprintf(stderr, "fold failed\n");
  });
  ReportThroughput("fold -s -w 60", bytes, seconds);
  return seconds;
}

void ReportPeakResident(long& previousPeak) {
  const long peak = PeakResidentKiB();
  std::printf("  peak resident size: %ld KiB (%.2f MiB)", peak, peak / 1024.0);
  if (previousPeak != 0) std::printf(", grew %ld KiB since the previous book", peak - previousPeak);
  std::printf("\n");
  previousPeak = peak;
}
