// Throughput and memory of the book builder's text stages on a big book.
//
// Builds a book of at least 30 MB, then 300 MB, by repeating the sample book,
// and times over each: `fold -s -w 60` (the yardstick), each stage alone, and
// the three chained through files as a build chains them. Prints MB/s
// (1 MB = 10^6 bytes of input) and the process's peak resident size after
// each book; the stages stream, so the peak must not grow with the book.
//
// With the path of the quillark program, it also times the three filters as
// a shell pipeline, each stage a process of its own. (Whole builds against
// `quillark wrap` are bench_build's, build_vs_wrap.cpp.)
//
// usage: quillark_builder_throughput SAMPLE WORKDIR QUILLARK|- [MB...]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "builder/html/html_to_text.h"
#include "builder/text/unwrap_text.h"
#include "builder/text/wrap_text.h"

namespace {

enum class Stage { Html, Unwrap, Wrap };

// Runs one stage from `from` (text-mode reading when `source`) into `to`.
void RunStage(Stage stage, const std::string& from, bool source, const std::string& to) {
  RunFileStage("the stage", from, to, [&](std::FILE* in, std::FILE* out) {
    ByteInput bytes = source ? ByteInput::TextMode(in) : ByteInput::Binary(in);
    switch (stage) {
      case Stage::Html: return HtmlToText(bytes, out) == 0;
      case Stage::Unwrap: return UnwrapText(bytes, out) == 0;
      case Stage::Wrap: return WrapText(bytes, out, kScreenLineLimit) == 0;
    }
    return false;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SAMPLE WORKDIR QUILLARK|- [MB...]\n", argv[0]);
    return 2;
  }
  const std::string sample = argv[1];
  const std::string dir = argv[2];
  const std::string quillark = argv[3];

  const std::string book = dir + "/bench-book.txt";
  const std::string tagstrip = dir + "/bench-tagstrip.tmp";
  const std::string unwrap = dir + "/bench-unwrap.tmp";
  const std::string null = "/dev/null";
  std::printf("peak resident size at start: %ld KiB\n", PeakResidentKiB());
  const std::string text = ReadSampleText(sample);

  long previousPeak = 0;
  for (long long megabytes : BookSizesInMegabytes(argc, argv, 4)) {
    long long bytes = WriteRepeatedText(text, book, megabytes * static_cast<long long>(kMegabyte));
    std::printf("book of %.1f MB:\n", bytes / kMegabyte);

    double foldSeconds = ReportFoldOver(book, bytes);
    ReportThroughput("HtmlToText", bytes, BestOf([&] { RunStage(Stage::Html, book, true, null); }));
    ReportThroughput("UnwrapText", bytes, BestOf([&] { RunStage(Stage::Unwrap, book, true, null); }));
    double wrapSeconds = BestOf([&] { RunStage(Stage::Wrap, book, true, null); });
    ReportThroughput("WrapText", bytes, wrapSeconds);
    double chainSeconds = BestOf([&] {
      RunStage(Stage::Html, book, true, tagstrip);
      RunStage(Stage::Unwrap, tagstrip, false, unwrap);
      RunStage(Stage::Wrap, unwrap, false, null);
    });
    ReportThroughput("all three, chained through files", bytes, chainSeconds);
    if (quillark != "-") {
      std::string pipeline = "'" + quillark + "' html2text '" + book + "' | '" + quillark + "' unwrap | '" +
                             quillark + "' wrap > /dev/null";
      ReportThroughput("all three, as a pipeline of processes", bytes, BestOf([&] {
                         if (std::system(pipeline.c_str()) != 0) std::fprintf(stderr, "pipeline failed\n");
                       }));
    }

    std::printf("  WrapText vs fold: %.2fx (target >= 2); chain vs fold: %.2fx (target >= 1)\n",
                foldSeconds / wrapSeconds, foldSeconds / chainSeconds);
    ReportPeakResident(previousPeak);
  }
  std::remove(book.c_str());
  std::remove(tagstrip.c_str());
  std::remove(unwrap.c_str());
  return 0;
}
