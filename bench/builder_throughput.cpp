// Throughput and memory of the book builder's text stages on a big book.
//
// Builds a book of at least 30 MB, then 300 MB, by repeating the sample book,
// and times over each: `fold -s -w 60` (the yardstick), each stage alone, and
// the three chained through files as a build chains them. Prints MB/s
// (1 MB = 10^6 bytes of input) and the process's peak resident size after
// each book; the stages stream, so the peak must not grow with the book.
//
// With the path of the quillark program, it also times the three filters as
// a shell pipeline, each stage a process of its own, and a whole
// `quillark build` against `quillark wrap` into a file on the same book:
// the build counts its summary while it writes, so it may take at most
// 1.3 times as long. A book past the 32 MiB cartridge is refused by a
// build, so that figure is only taken for the books that fit.
//
// usage: quillark_builder_throughput SAMPLE WORKDIR QUILLARK|- [MB...]

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "builder/html_to_text.h"
#include "builder/unwrap_text.h"
#include "builder/wrap_text.h"

namespace {

constexpr double kMegabyte = 1e6;

// Writes copies of the text of `sample` to `path` until it holds at least
// `bytes`. The text ends at the sample's Ctrl-Z byte, which would otherwise
// end the big book after its first copy.
long long MakeBook(const std::string& sample, const std::string& path, long long bytes) {
  std::FILE* in = std::fopen(sample.c_str(), "rb");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (in == nullptr || out == nullptr) {
    std::perror("cannot create the book");
    std::exit(1);
  }
  std::string text;
  for (int c; (c = std::fgetc(in)) != EOF && c != 0x1A;) text += static_cast<char>(c);
  std::fclose(in);
  long long written = 0;
  while (written < bytes) {
    std::fwrite(text.data(), 1, text.size(), out);
    written += static_cast<long long>(text.size());
  }
  std::fclose(out);
  return written;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

enum class Stage { Html, Unwrap, Wrap };

// Runs one stage from `from` (text-mode reading when `source`) into `to`.
void RunStage(Stage stage, const std::string& from, bool source, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  ByteInput bytes = source ? ByteInput::TextMode(in) : ByteInput::Binary(in);
  int result = -1;
  switch (stage) {
    case Stage::Html: result = HtmlToText(bytes, out); break;
    case Stage::Unwrap: result = UnwrapText(bytes, out); break;
    case Stage::Wrap: result = WrapText(bytes, out, kScreenLineLimit); break;
  }
  if (result != 0) {
    std::fprintf(stderr, "stage failed on %s\n", from.c_str());
    std::exit(1);
  }
  std::fclose(in);
  std::fclose(out);
}

// The shortest of three runs: the figure least disturbed by other work on
// the machine.
template <typename Work>
double BestOf(Work work) {
  return BestOf([] {}, work);
}

// The same, with `prepare` run untimed before each run.
template <typename Prepare, typename Work>
double BestOf(Prepare prepare, Work work) {
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    prepare();
    auto start = std::chrono::steady_clock::now();
    work();
    double seconds = Seconds(start);
    if (run == 0 || seconds < best) best = seconds;
  }
  return best;
}

void Report(const char* what, long long bytes, double seconds) {
  std::printf("  %-38s %8.1f MB/s  (%.2f s)\n", what, bytes / kMegabyte / seconds, seconds);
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
  std::vector<long long> sizes;
  for (int i = 4; i < argc; ++i) sizes.push_back(std::atoll(argv[i]));
  if (sizes.empty()) sizes = {30, 300};

  const std::string book = dir + "/bench-book.txt";
  const std::string tagstrip = dir + "/bench-tagstrip.tmp";
  const std::string unwrap = dir + "/bench-unwrap.tmp";
  const std::string null = "/dev/null";
  std::printf("peak resident size at start: %ld KiB\n", PeakResidentKiB());

  long previousPeak = 0;
  for (long long megabytes : sizes) {
    long long bytes = MakeBook(sample, book, megabytes * static_cast<long long>(kMegabyte));
    std::printf("book of %.1f MB:\n", bytes / kMegabyte);

    std::string fold = "fold -s -w 60 < '" + book + "' > /dev/null";
    double foldSeconds = BestOf([&] {
      if (std::system(fold.c_str()) != 0) std::fprintf(stderr, "fold failed\n");
    });
    Report("fold -s -w 60", bytes, foldSeconds);
    Report("HtmlToText", bytes, BestOf([&] { RunStage(Stage::Html, book, true, null); }));
    Report("UnwrapText", bytes, BestOf([&] { RunStage(Stage::Unwrap, book, true, null); }));
    double wrapSeconds = BestOf([&] { RunStage(Stage::Wrap, book, true, null); });
    Report("WrapText", bytes, wrapSeconds);
    double chainSeconds = BestOf([&] {
      RunStage(Stage::Html, book, true, tagstrip);
      RunStage(Stage::Unwrap, tagstrip, false, unwrap);
      RunStage(Stage::Wrap, unwrap, false, null);
    });
    Report("all three, chained through files", bytes, chainSeconds);
    if (quillark != "-") {
      std::string pipeline = "'" + quillark + "' html2text '" + book + "' | '" + quillark +
                             "' unwrap | '" + quillark + "' wrap > /dev/null";
      Report("all three, as a pipeline of processes", bytes, BestOf([&] {
        if (std::system(pipeline.c_str()) != 0) std::fprintf(stderr, "pipeline failed\n");
      }));
      const std::string wrapped = dir + "/bench-wrapped.txt";
      const std::string built = dir + "/bench-book.gba";
      const std::string wrap = "'" + quillark + "' wrap '" + book + "' > '" + wrapped + "'";
      const std::string build = "'" + quillark + "' build '" + book + "' --no-html -o '" + built +
                                "' > /dev/null 2>&1";
      if (std::system(build.c_str()) == 0) {
        // Into a new file, and over the file of the previous run; on ext4
        // the second also starts writing the new file to disk (when a
        // rename replaces a file, or a truncated file is closed).
        for (bool replacing : {false, true}) {
          auto run = [&](const std::string& command, const std::string& output) {
            return BestOf([&] { if (!replacing) std::remove(output.c_str()); },
                          [&] {
                            if (std::system(command.c_str()) != 0) {
                              std::fprintf(stderr, "%s failed\n", command.c_str());
                            }
                          });
          };
          double wrapSeconds = run(wrap, wrapped);
          double buildSeconds = run(build, built);
          const char* into = replacing ? "over the previous file" : "into a new file";
          Report((std::string("quillark wrap, ") + into).c_str(), bytes, wrapSeconds);
          Report((std::string("quillark build, ") + into).c_str(), bytes, buildSeconds);
          std::printf("  build vs wrap, %s: %.2fx the time (target <= 1.3)\n", into,
                      buildSeconds / wrapSeconds);
        }
      } else {
        std::printf("  quillark build: refused, the book passes the 32 MiB cartridge\n");
      }
      std::remove(wrapped.c_str());
      std::remove(built.c_str());
    }

    long peak = PeakResidentKiB();
    std::printf("  WrapText vs fold: %.2fx (target >= 2); chain vs fold: %.2fx (target >= 1)\n",
                foldSeconds / wrapSeconds, foldSeconds / chainSeconds);
    std::printf("  peak resident size: %ld KiB (%.2f MiB)", peak, peak / 1024.0);
    if (previousPeak != 0) std::printf(", grew %ld KiB since the previous book", peak - previousPeak);
    std::printf("\n");
    previousPeak = peak;
  }
  std::remove(book.c_str());
  std::remove(tagstrip.c_str());
  std::remove(unwrap.c_str());
  return 0;
}
