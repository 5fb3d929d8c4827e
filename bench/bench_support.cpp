/*
 * Turns the sample into large input books and times programs or in-process work over them. The two
 * converters read the sample through the same reader and return text in memory, which a caller
 * then writes out as repeated copies. Timing rests on the steady clock: a single child process is
 * measured from spawn to exit, and paired runs build on that to compare two programs round by
 * round. Failures to read the sample, write a book or run a child end the process, so callers get
 * no error value to check.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

std::string ReadSampleText(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    std::perror("cannot read the sample");
    std::exit(1);
  }
  std::string text;
  // `c` is an int so that EOF stays distinct from a 0xFF byte. The Ctrl-Z itself is left out of
  // the result.
  for (int c; (c = std::fgetc(in)) != EOF && c != 0x1A;) text += static_cast<char>(c);
  std::fclose(in);
  return text;
}

std::string TypesetSample(const std::string& sample) {
  std::string text;
  bool open = false;
  char previous = '\n';
  for (char c : ReadSampleText(sample)) {
    if (c == '\'') {
      text += "\xE2\x80\x99";  // ’
    } else if (c == '"') {
      // Straight quotes carry no direction, so they alternate: the first opens, the second closes,
      // and so on through the whole text.
      text += open ? "\xE2\x80\x9D" : "\xE2\x80\x9C";  // ” “
      open = !open;
    } else if (c == '-' && previous == '-') {
      // The first hyphen is already in `text`: its byte becomes the first of the dash's three, and
      // the other two are appended.
      text.back() = '\xE2';
      text += "\x80\x94";  // —
    } else if (c == '\n' && previous == '\n') {
      text +=
          "na\xC3\xAFve fa\xC3\xA7"
          "ade, Zo\xC3\xAB\xE2\x80\x99s cr\xC3\xA8me, \xC5\x81\xC3\xB3"
          "d\xC5\xBA, \xEF\xAC\x81n, \xCE\xB1\xCE\xB2\n\n";
    } else {
      text += c;
    }
    previous = c;
  }
  return text;
}

std::vector<std::string> SampleHtmlChapters(const std::string& sample) {
  std::string text;
  for (char c : ReadSampleText(sample)) {
    // Without the CRs, a blank line is two adjacent '\n', which the paragraph test below relies
    // on.
    if (c != '\r') text += c;
  }
  // The first entry collects what comes before any chapter heading, and stays an empty string if
  // nothing does.
  std::vector<std::string> chapters(1);
  std::string paragraph;
  bool doubleOpen = false;
  auto endParagraph = [&] {
    // Runs of blank lines call this repeatedly; only the first call has a paragraph to close.
    if (paragraph.empty()) return;
    if (paragraph.compare(0, 8, "CHAPTER ") == 0) {
      chapters.emplace_back("<h2>" + paragraph + "</h2>\n");
    } else {
      chapters.back() += "<p>" + paragraph + "</p>\n";
    }
    paragraph.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      // In "a\n\nb" the first newline closes "a"; the second finds the paragraph empty and adds
      // nothing. A lone newline stays inside its paragraph.
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        endParagraph();
      } else if (!paragraph.empty()) {
        paragraph += '\n';
      }
    } else if (c == ' ' && paragraph.empty()) {
      continue;  // the sample indents its headings
    } else if (c == '`') {
      paragraph += "&lsquo;";
    } else if (c == '\'') {
      paragraph += "&rsquo;";
    } else if (c == '"') {
      paragraph += doubleOpen ? "&rdquo;" : "&ldquo;";
      doubleOpen = !doubleOpen;
    } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      paragraph += "&mdash;";
      ++i;
    } else if (c == '&') {
      paragraph += "&amp;";
    } else if (c == '<') {
      paragraph += "&lt;";
    } else {
      paragraph += c;
    }
  }
  // The last paragraph may have no blank line after it to close it.
  endParagraph();
  return chapters;
}

long long WriteRepeatedText(const std::string& text, const std::string& path, long long bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::perror("cannot create the book");
    std::exit(1);
  }
  long long written = 0;
  // Only whole copies are written, so the book may overshoot: a 10-byte text with 25 bytes asked
  // for gives 30. `text` must not be empty, or `written` would never advance.
  while (written < bytes) {
    std::fwrite(text.data(), 1, text.size(), out);
    written += static_cast<long long>(text.size());
  }
  // Closing flushes what stdio still buffers, so a full disk may show up only here.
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
  // For example, 30,000,000 bytes in 0.5 s print as 60.0 MB/s.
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
  // The peak is a high-water mark that never falls, so the difference shows only growth beyond all
  // earlier books.
  const long peak = PeakResidentKiB();
  std::printf("  peak resident size: %ld KiB (%.2f MiB)", peak, peak / 1024.0);
  if (previousPeak != 0) std::printf(", grew %ld KiB since the previous book", peak - previousPeak);
  std::printf("\n");
  previousPeak = peak;
}

ProgramRun RunProgram(std::vector<std::string> args, const std::string& output) {
  std::vector<char*> argv;
  // `args` is taken by value because argv needs writable char pointers; they stay valid as long as
  // `args` is not changed. The null added after them ends the list.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int status = 0;
  rusage usage{};
  const auto start = std::chrono::steady_clock::now();
  // The wait happens only if the spawn succeeded. wait4 returns the usage of this one child, so
  // earlier children do not affect its peak. A child killed by a signal counts as failed, like one
  // with a nonzero exit status.
  const bool ran = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                   wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const double seconds = SecondsSince(start);
  posix_spawn_file_actions_destroy(&actions);
  if (!ran) {
    std::fprintf(stderr, "failed: %s\n", args[0].c_str());
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};  // KiB on Linux
}

namespace {
// Syncs a file and the folder it is in, as a build does with its book; the
// seconds it took.
double SyncFileAndFolder(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  // A read-only descriptor is enough: fsync writes out the file's cached data even though another
  // process wrote it.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  const std::size_t slash = path.rfind('/');
  // "book.gba" gives ".", "/book.gba" gives "/", and "out/book.gba" gives "out". Syncing the
  // folder makes the new file's directory entry durable, which syncing the file alone need not do.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    fsync(folderFd);
    close(folderFd);
  }
  return SecondsSince(start);
}
}  // namespace

// `rounds` must be at least 1, since the medians read an element of the ratio lists.
PairedRuns RunPaired(const std::vector<std::string>& a, const std::string& outputA,
                     const std::vector<std::string>& b, const std::string& outputB, int rounds, bool syncA) {
  PairedRuns runs;
  std::vector<double> ratios, syncedRatios;
  auto removeFile = [](const std::string& path) {
    // The null device is no output file to renew, and with enough rights remove would delete its
    // node.
    if (path != "/dev/null") std::remove(path.c_str());
  };
  for (int round = 0; round < rounds; ++round) {
    removeFile(outputA);
    const double secondsA = RunProgram(a, outputA).seconds;
    const double secondsSync = syncA ? SyncFileAndFolder(outputA) : 0;
    removeFile(outputB);
    const double secondsB = RunProgram(b, outputB).seconds;
    // The bests start at 0, which no time would beat, so the first round sets them
    // unconditionally.
    if (round == 0 || secondsA < runs.bestA) runs.bestA = secondsA;
    if (round == 0 || secondsB < runs.bestB) runs.bestB = secondsB;
    if (round == 0 || secondsSync < runs.bestSync) runs.bestSync = secondsSync;
    // Each ratio uses two runs made close together, so a slow spell on the machine tends to affect
    // both sides. With 2 s for `a` and 3 s for `b` it is 1.5; a 1 s sync makes the synced ratio
    // 1.0.
    ratios.push_back(secondsB / secondsA);
    syncedRatios.push_back(secondsB / (secondsA + secondsSync));
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(syncedRatios.begin(), syncedRatios.end());
  // With 9 rounds this is index 4, the fifth smallest; an even count takes the upper of the two
  // middle values.
  runs.medianRatio = ratios[ratios.size() / 2];
  if (syncA) runs.medianRatioSynced = syncedRatios[syncedRatios.size() / 2];
  return runs;
}
