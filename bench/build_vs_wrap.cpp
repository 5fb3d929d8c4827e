// Whole builds beside the wrap filter, and the preview of a big book.
//
// Makes books of 1, 4 and 30 MB from the sample, plain (its own ASCII,
// CR LF line ends) and UTF-8 (its quotes and dashes typeset, a line of
// accented letters after every paragraph), and runs `quillark wrap BOOK >
// FILE` and `quillark build BOOK --no-unwrap --no-chapters -o FILE` (the
// wrap filter's work: without those, a build may unwrap and mark chapters
// too; both are guessed by default) in turn, a new file each time. A build
// reads the source as its wrap stage needs it, decoding it on the way, so
// it may take at most 1.1 times the wrap filter's time on plain text and
// 1.3 times on UTF-8. The build also syncs its book and the book's folder
// to the disk (a power cut leaves the old book or the new one), which the
// filter writing into a file does not: each ratio is printed against the
// wrap alone and against the wrap followed by the same syncs of its file,
// the latter being what the build's own work costs beside the filter's.
// The machine is shared, so the figure is the median of the rounds'
// ratios, beside the best time of each.
//
// Then `quillark preview` of the 30 MB plain book's first and last page:
// the book is mapped, not copied, and a page found by counting line ends a
// block at a time, so a page takes at most 30 ms and 35 MiB.
//
// usage: quillark_build_vs_wrap SAMPLE WORKDIR QUILLARK [MB...]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "reader/page_layout.h"

namespace {

// The line count of a build's summary ("OUTPUT: N bytes, N lines, ...").
long long SummaryLines(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string summary = text.str();
  const std::size_t at = summary.find(" bytes, ");
  return at == std::string::npos ? 0 : std::atoll(summary.c_str() + at + 8);
}

void ReportPreview(const std::string& quillark, const std::string& book, long long page,
                   const std::string& picture, const char* what) {
  ProgramRun best;
  for (int run = 0; run < 5; ++run) {
    ProgramRun one = RunProgram({quillark, "preview", book, "--page", std::to_string(page), "-o", picture});
    if (run == 0 || one.seconds < best.seconds) best.seconds = one.seconds;
    if (one.peakKiB > best.peakKiB) best.peakKiB = one.peakKiB;
  }
  std::printf(
      "  preview of the %s (page %lld): %.1f ms, peak resident size %.1f MiB "
      "(goal <= 30 ms, <= 35 MiB)\n",
      what, page, best.seconds * 1000, best.peakKiB / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SAMPLE WORKDIR QUILLARK [MB...]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[2], quillark = argv[3];
  std::vector<long long> sizes;
  for (int i = 4; i < argc; ++i) sizes.push_back(std::atoll(argv[i]));
  if (sizes.empty()) sizes = {1, 4, 30};

  const std::string book = dir + "/bench-book.txt", wrapped = dir + "/bench-wrapped.txt",
                    built = dir + "/bench-book.gba", summary = dir + "/bench-summary.txt",
                    picture = dir + "/bench-page.png";
  struct Kind {
    const char* name;
    std::string text;
    double goal;
  };
  const Kind kinds[] = {{"plain", ReadSampleText(argv[1]), 1.1}, {"UTF-8", TypesetSample(argv[1]), 1.3}};
  for (const Kind& kind : kinds) {
    for (long long megabytes : sizes) {
      const long long bytes = WriteRepeatedText(kind.text, book, megabytes * static_cast<long long>(kMegabyte));
      const int rounds = megabytes >= 30 ? 9 : 21;
      const PairedRuns runs =
          RunPaired({quillark, "wrap", book}, wrapped,
                    {quillark, "build", book, "--no-html", "--no-unwrap", "--no-chapters", "-o", built}, built,
                    rounds, true);
      std::printf(
          "%s book of %.1f MB: wrap %.3f s (its file's sync %.3f s more), build %.3f s; "
          "build vs wrap %.2fx, vs wrap and sync %.2fx (median of %d rounds; goal <= %.1f)\n",
          kind.name, bytes / kMegabyte, runs.bestA, runs.bestSync, runs.bestB, runs.medianRatio,
          runs.medianRatioSynced, rounds, kind.goal);
    }
  }

  // The preview of the biggest plain book.
  const long long megabytes = sizes.back();
  WriteRepeatedText(kinds[0].text, book, megabytes * static_cast<long long>(kMegabyte));
  RunProgram({quillark, "build", book, "--no-html", "--no-unwrap", "--no-chapters", "-o", built}, summary);
  const long long lines = SummaryLines(summary);
  std::printf("preview of the %lld MB plain book (%lld lines):\n", megabytes, lines);
  ReportPreview(quillark, built, 1, picture, "first page");
  ReportPreview(quillark, built, (lines + kLinesPerPage - 1) / kLinesPerPage, picture, "last page");

  for (const std::string& path : {book, wrapped, built, summary, picture}) std::remove(path.c_str());
  return 0;
}
