// Throughput and memory of the decoding stage on a big UTF-8 book.
//
// Makes a UTF-8 book of at least 30 MB, then 300 MB, from the sample book
// with its quotes and dashes typeset (’ “ ” —) and a line of accented and
// unmapped letters after every paragraph, then times over each: `fold -s -w
// 60` (the yardstick) and DecodeText with `auto` (a detection pass, then
// the decoding pass) and with utf-8. Prints MB/s (1 MB = 10^6 bytes of input)
// and the process's peak resident size after each book; the stage streams,
// so the peak must not grow with the book.
//
// usage: quillark_decode_throughput SAMPLE WORKDIR [MB...]

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "builder/decode_text.h"

namespace {

constexpr double kMegabyte = 1e6;

// The sample's text (up to its Ctrl-Z) typeset in UTF-8.
std::string TypesetSample(const std::string& sample) {
  std::FILE* in = std::fopen(sample.c_str(), "rb");
  if (in == nullptr) {
    std::perror("cannot read the sample");
    std::exit(1);
  }
  std::string text;
  bool open = false;
  for (int c, previous = '\n'; (c = std::fgetc(in)) != EOF && c != 0x1A; previous = c) {
    if (c == '\'') {
      text += "\xE2\x80\x99";  // ’
    } else if (c == '"') {
      text += open ? "\xE2\x80\x9D" : "\xE2\x80\x9C";  // ” “
      open = !open;
    } else if (c == '-' && previous == '-') {
      text.back() = '\xE2';
      text += "\x80\x94";  // —
    } else if (c == '\n' && previous == '\n') {
      text += "na\xC3\xAFve fa\xC3\xA7" "ade, Zo\xC3\xAB\xE2\x80\x99s cr\xC3\xA8me, \xC5\x81\xC3\xB3"
              "d\xC5\xBA, \xEF\xAC\x81n, \xCE\xB1\xCE\xB2\n\n";
    } else {
      text += static_cast<char>(c);
    }
  }
  std::fclose(in);
  return text;
}

long long MakeBook(const std::string& text, const std::string& path, long long bytes) {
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

void Decode(const std::string& book, BuildFlags encoding) {
  std::FILE* in = std::fopen(book.c_str(), "rb");
  std::FILE* out = std::fopen("/dev/null", "wb");
  ByteInput bytes = ByteInput::TextMode(in);
  DecodeReport report;
  if (DecodeText(bytes, out, encoding, report) != 0 || report.encoding != EncodingUtf8) {
    std::fprintf(stderr, "decoding failed on %s\n", book.c_str());
    std::exit(1);
  }
  std::fclose(in);
  std::fclose(out);
}

// The shortest of three runs: the figure least disturbed by other work.
template <typename Work>
double BestOf(Work work) {
  double best = 0;
  for (int run = 0; run < 3; ++run) {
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
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SAMPLE WORKDIR [MB...]\n", argv[0]);
    return 2;
  }
  const std::string text = TypesetSample(argv[1]);
  const std::string book = std::string(argv[2]) + "/bench-utf8-book.txt";
  std::vector<long long> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::atoll(argv[i]));
  if (sizes.empty()) sizes = {30, 300};
  std::printf("peak resident size at start: %ld KiB\n", PeakResidentKiB());

  long previousPeak = 0;
  for (long long megabytes : sizes) {
    long long bytes = MakeBook(text, book, megabytes * static_cast<long long>(kMegabyte));
    std::printf("UTF-8 book of %.1f MB:\n", bytes / kMegabyte);
    std::string fold = "fold -s -w 60 < '" + book + "' > /dev/null";
    double foldSeconds = BestOf([&] {
      if (std::system(fold.c_str()) != 0) std::fprintf(stderr, "fold failed\n");
    });
    Report("fold -s -w 60", bytes, foldSeconds);
    double autoSeconds = BestOf([&] { Decode(book, EncodingAuto); });
    Report("DecodeText, auto (two passes)", bytes, autoSeconds);
    double utf8Seconds = BestOf([&] { Decode(book, EncodingUtf8); });
    Report("DecodeText, utf-8", bytes, utf8Seconds);
    long peak = PeakResidentKiB();
    std::printf("  auto vs fold: %.2fx, utf-8 vs fold: %.2fx (target >= 1)\n",
                foldSeconds / autoSeconds, foldSeconds / utf8Seconds);
    std::printf("  peak resident size: %ld KiB (%.2f MiB)", peak, peak / 1024.0);
    if (previousPeak != 0) std::printf(", grew %ld KiB since the previous book", peak - previousPeak);
    std::printf("\n");
    previousPeak = peak;
  }
  std::remove(book.c_str());
  return 0;
}
