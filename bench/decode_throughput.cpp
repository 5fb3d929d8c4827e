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

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "builder/decode/decode_text.h"

namespace {

void Decode(const std::string& book, BuildFlags encoding) {
  RunFileStage("decoding", book, "/dev/null", [&](std::FILE* in, std::FILE* out) {
    ByteInput bytes = ByteInput::TextMode(in);
    DecodeReport report;
    return DecodeText(bytes, out, encoding, report) == 0 && report.encoding == EncodingUtf8;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SAMPLE WORKDIR [MB...]\n", argv[0]);
    return 2;
  }
  const std::string book = std::string(argv[2]) + "/bench-utf8-book.txt";
  std::printf("peak resident size at start: %ld KiB\n", PeakResidentKiB());
  const std::string text = TypesetSample(argv[1]);

  long previousPeak = 0;
  for (long long megabytes : BookSizesInMegabytes(argc, argv, 3)) {
    long long bytes = WriteRepeatedText(text, book, megabytes * static_cast<long long>(kMegabyte));
    std::printf("UTF-8 book of %.1f MB:\n", bytes / kMegabyte);
    double foldSeconds = ReportFoldOver(book, bytes);
    double autoSeconds = BestOf([&] { Decode(book, EncodingAuto); });
    ReportThroughput("DecodeText, auto (two passes)", bytes, autoSeconds);
    double utf8Seconds = BestOf([&] { Decode(book, EncodingUtf8); });
    ReportThroughput("DecodeText, utf-8", bytes, utf8Seconds);
    std::printf("  auto vs fold: %.2fx, utf-8 vs fold: %.2fx (target >= 1)\n", foldSeconds / autoSeconds,
                foldSeconds / utf8Seconds);
    ReportPeakResident(previousPeak);
  }
  std::remove(book.c_str());
  return 0;
}
