// The HTML5 converter beside Debian's html2text on a big web page, and
// whole builds of a big EPUB book.
//
// Makes a web page of at least 20 MB from the sample book (a head with a
// style sheet and a script, chapter headings as <h2>, paragraphs as <p>,
// quotes and dashes as named references), then times `html2text -nobs
// -utf8` over it (the yardstick) and Html5ToText: the converter must be at
// least 10 times as fast. Then makes an EPUB file of at least 5 MB (the
// sample's chapters as deflated XHTML documents, one spine item each) and
// times `quillark build` of it into a file: under a second, and at most
// 1.5 times `unzip -p` of the same file. The builds' peak resident size
// shows that memory follows the largest document, not the book.
//
// usage: quillark_epub_throughput SAMPLE WORKDIR QUILLARK [PAGE_MB EPUB_MB]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "builder/epub/zip_archive.h"
#include "builder/html5/html5_to_text.h"
#include "builder/tests/zip_writer.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

const char* const kHead =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
    "<title>Alice's Adventures in Wonderland</title>\n"
    "<style>body { margin-left: 10%; margin-right: 10% } h2 { text-align: center }</style>\n"
    "<script>document.addEventListener('load', function () { return 1 < 2; });</script>\n"
    "</head><body>\n";

long long WritePage(const std::vector<std::string>& chapters, const std::string& path, long long bytes) {
  std::string body;
  for (const std::string& chapter : chapters) {
    body += "<div class=\"chapter\">\n" + chapter + "</div>\n";
  }
  std::string page = kHead;
  while (static_cast<long long>(page.size()) < bytes) page += body;
  page += "</body></html>\n";
  WriteBytes(path, page);
  return static_cast<long long>(page.size());
}

// An EPUB of copies of the sample's chapters, one document each, until the
// file holds at least `bytes`; returns how many documents it holds.
std::size_t WriteEpub(const std::vector<std::string>& chapters, const std::string& path, long long bytes) {
  const long long perCopy = static_cast<long long>(MakeZip(EpubFiles("A", "B", chapters)).size());
  std::vector<std::string> bodies;
  for (long long size = 0; size < bytes; size += perCopy) {
    bodies.insert(bodies.end(), chapters.begin(), chapters.end());
  }
  const std::string epub = MakeZip(EpubFiles("Alice&#8217;s Adventures in Wonderland", "Lewis Carroll", bodies));
  WriteBytes(path, epub);
  return bodies.size();
}

void Convert(const std::string& page) {
  RunFileStage("the converter", page, "/dev/null",
               [](std::FILE* in, std::FILE* out) { return Html5ToText(in, out) == 0; });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SAMPLE WORKDIR QUILLARK [PAGE_MB EPUB_MB]\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> chapters = SampleHtmlChapters(argv[1]);
  const std::string dir = argv[2], quillark = argv[3];
  const double pageMegabytes = argc > 4 ? std::atof(argv[4]) : 20;
  const double epubMegabytes = argc > 5 ? std::atof(argv[5]) : 5;

  const std::string epub = dir + "/bench-book.epub", rom = dir + "/bench-book.gba";
  InChildProcess([&] {
    const std::size_t documents = WriteEpub(chapters, epub, static_cast<long long>(epubMegabytes * kMegabyte));
    std::printf("EPUB of %.1f MB (%zu documents, the sample's chapters):\n",
                std::filesystem::file_size(epub) / kMegabyte, documents);
  });
  const long long epubBytes = static_cast<long long>(std::filesystem::file_size(epub));
  long buildPeak = 0;
  const double buildSeconds = BestOf([&] {
    buildPeak = std::max(buildPeak, RunProgram({quillark, "build", epub, "-o", rom}).peakKiB);
  });
  ReportThroughput("quillark build book.epub", epubBytes, buildSeconds);
  std::printf(
      "  built in %.2f s (target < 1 s); the book is %.1f MB; peak resident size of the "
      "build %ld KiB\n",
      buildSeconds, std::filesystem::file_size(rom) / kMegabyte, buildPeak);
  // Beside unzip -p, which inflates every entry and checks its CRC: the
  // build does that much and converts the documents, within 1.5 times.
  // unzip writes into a file without syncing it; the build syncs its book
  // and the book's folder, so the ratio is given against unzip -p followed
  // by the same syncs too.
  const std::string unzipped = dir + "/bench-unzipped.txt";
  const PairedRuns againstUnzip =
      RunPaired({"unzip", "-p", epub}, unzipped, {quillark, "build", epub, "-o", rom}, rom, 9, true);
  std::printf(
      "  unzip -p %.3f s (its file's sync %.3f s more), build %.3f s: build vs unzip -p "
      "%.2fx, vs unzip -p and sync %.2fx (median of 9 rounds; goal <= 1.5)\n",
      againstUnzip.bestA, againstUnzip.bestSync, againstUnzip.bestB, againstUnzip.medianRatio,
      againstUnzip.medianRatioSynced);
  std::remove(unzipped.c_str());

  const std::string page = dir + "/bench-page.html";
  const long long pageBytes = WritePage(chapters, page, static_cast<long long>(pageMegabytes * kMegabyte));
  std::printf("Web page of %.1f MB:\n", pageBytes / kMegabyte);
  const double html2textSeconds = BestOf([&] {
    RunProgram({"html2text", "-nobs", "-utf8", "-o", "/dev/null", page});
  });
  ReportThroughput("html2text -nobs -utf8", pageBytes, html2textSeconds);
  const double converterSeconds = BestOf([&] { Convert(page); });
  ReportThroughput("Html5ToText", pageBytes, converterSeconds);
  std::printf("  converter: %.0f MB/s (goal >= 150)\n", pageBytes / kMegabyte / converterSeconds);
  std::printf("  converter vs html2text: %.1fx (target >= 10)\n", html2textSeconds / converterSeconds);

  const std::string blanks = dir + "/bench-blanks.epub";
  InChildProcess([&] {
    // A word at the end of each: a book of nothing but blanks has no text.
    const std::string documents[] = {std::string(kBookInflatedLimit / 2 - 4096, ' ') + "end",
                                     std::string(kBookInflatedLimit / 2 - 4096, ' ') + "end"};
    WriteBytes(blanks, MakeZip(EpubFiles("Blanks", "Nobody", std::vector<std::string>(documents, documents + 2))));
  });
  const double blankSeconds = BestOf([&] { RunProgram({quillark, "build", blanks, "-o", rom}); });
  std::printf(
      "EPUB of %.2f MB, blank documents up to the inflated limit (%llu MiB): built in "
      "%.2f s (target < 2 s)\n",
      std::filesystem::file_size(blanks) / kMegabyte, static_cast<unsigned long long>(kBookInflatedLimit >> 20),
      blankSeconds);
  std::remove(blanks.c_str());

  std::remove(epub.c_str());
  std::remove(rom.c_str());
  std::remove(page.c_str());
  return 0;
}
