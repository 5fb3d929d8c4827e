// The wide wrapper (WrapWideText) on Japanese-like text in the two-byte
// form: 1 MB and 10 MB, with the peak memory after each, which stays flat.
// Then whole builds (`quillark build`) of such text as UTF-8, 1 MB and
// 10 MB, into wide books: the best of three runs and the build's peak
// memory, which must not grow with the book.
//
// usage: quillark_wide_wrap [QUILLARK WORKDIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "builder/charset/char_width_table.h"
#include "builder/text/wide_text.h"
#include "builder/text/wrap_wide_text.h"

namespace {

// One paragraph of 40 to 400 characters: Han and kana from a pool of
// 3,000, a comma or full stop every few characters, a quotation now and
// then and an ASCII word or number once in a while, as a novel has them.
std::u32string Paragraph(std::mt19937& random) {
  std::u32string text;
  const int length = 40 + static_cast<int>(random() % 360);
  for (int i = 0; i < length; ++i) {
    const unsigned pick = random() % 100;
    if (pick < 6) text += pick < 3 ? U'、' : U'。';
    else if (pick < 7) text += U"「";
    else if (pick < 8) text += U"」";
    else if (pick < 9) text += U" GBA 2026 ";
    else if (pick < 40) text += static_cast<char32_t>(0x3041 + random() % 83);  // hiragana
    else text += static_cast<char32_t>(0x4E00 + random() % 3000);
  }
  return text + U"\n\n";
}

// Every character Paragraph may write.
CharacterCounts Pool() {
  CharacterCounts counts;
  for (char32_t c : std::u32string(U"、。「」")) counts.Add(c);
  for (char32_t c = 0x3041; c < 0x3041 + 83; ++c) counts.Add(c);
  for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) counts.Add(c);
  return counts;
}

// UTF-8 of `text`.
std::string Utf8(const std::u32string& text) {
  std::string bytes;
  for (char32_t c : text) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | c >> 6);
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xE0 | c >> 12);
      bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return bytes;
}

// Runs `quillark build SOURCE -o BOOK` and waits: its seconds, and its peak
// resident size in `peakKiB`; exits when it fails.
double TimedBuild(const std::string& quillark, const std::string& source, const std::string& book, long& peakKiB) {
  std::fflush(stdout);  // or the child would write this process's buffer too
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(quillark.c_str(), quillark.c_str(), "build", source.c_str(), "-o", book.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  const double seconds = SecondsSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "quillark build %s failed\n", source.c_str());
    std::exit(1);
  }
  peakKiB = usage.ru_maxrss;
  return seconds;
}

void BenchBuilds(const std::string& quillark, const std::string& folder) {
  for (long long megabytes : {1, 10}) {
    std::mt19937 random(28);
    const std::string source = folder + "/wide-" + std::to_string(megabytes) + "mb.txt";
    const std::string book = folder + "/wide-" + std::to_string(megabytes) + "mb.gba";
    std::FILE* out = std::fopen(source.c_str(), "wb");
    long long size = 0;
    while (size < megabytes * 1000000) {
      const std::string bytes = Utf8(Paragraph(random));
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      size += static_cast<long long>(bytes.size());
    }
    std::fclose(out);
    long peak = 0, runPeak = 0;
    double best = 0;
    for (int run = 0; run < 3; ++run) {
      const double seconds = TimedBuild(quillark, source, book, runPeak);
      if (run == 0 || seconds < best) best = seconds;
      peak = std::max(peak, runPeak);
    }
    char what[64];
    std::snprintf(what, sizeof what, "quillark build, %lld MB of Japanese (UTF-8)", megabytes);
    ReportThroughput(what, size, best);
    std::printf("  the build's peak memory %ld KiB\n", peak);
    std::remove(source.c_str());
    std::remove(book.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const WideCharset charset(Pool(), [](char32_t) { return 12; });
  for (long long megabytes : {1, 10}) {
    // The book is written a paragraph at a time, so that only the wrapper
    // counts in the peak memory.
    std::mt19937 random(28);
    std::FILE* in = std::tmpfile();
    long long size = 0;
    while (size < megabytes * 1000000) {
      std::string bytes;
      for (char32_t c : Paragraph(random)) {
        const ConsoleBytes mapped = charset.Map(c);
        bytes.append(reinterpret_cast<const char*>(mapped.bytes), mapped.length);
      }
      std::fwrite(bytes.data(), 1, bytes.size(), in);
      size += static_cast<long long>(bytes.size());
    }
    std::FILE* out = std::tmpfile();
    const double seconds = BestOf(
        [&] {
          std::rewind(in);
          std::rewind(out);
        },
        [&] {
          ByteInput input = ByteInput::Binary(in);
          WrappedText figures;
          WrapWideText(input, out, 240, figures, CharWidthTable, charset);
        });
    char what[64];
    std::snprintf(what, sizeof what, "WrapWideText, %lld MB of Japanese", megabytes);
    ReportThroughput(what, size, seconds);
    std::printf("  peak memory %ld KiB\n", PeakResidentKiB());
    std::fclose(in);
    std::fclose(out);
  }
  if (argc == 3) BenchBuilds(argv[1], argv[2]);
  return 0;
}
