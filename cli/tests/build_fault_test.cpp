// Faults around `quillark build`, with real processes and real signals: an
// output that is the source, failing and endless sources over a previous
// output, interrupts during each stage, sources that are devices or pipes,
// the output folder or the private working directory vanishing while the
// build runs, and no place for the temporary files. Each ends in a failure
// status with a message that names what failed, never in a success, and
// leaves the previous output as it was and no temporary file anywhere.
//
// A pipe as the source holds the build at a known step: it waits for more
// text while the test removes a folder under it or sends a signal.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reader/image/reader_image.h"
#include "tests/support/book_bytes.h"
#include "tests/support/scratch_directory.h"

extern char** environ;

namespace {

using namespace std::string_literals;

namespace fs = std::filesystem;

// The previous output: a book's start (the reader image's header, which
// tells a book from any other file), then "keep".
const std::string kOldBook = std::string(reinterpret_cast<const char*>(ReaderImage), 0xC0) + "keep";

struct Result {
  int status;
  std::string out;
  std::string err;
};

class BuildFaultTest : public ScratchDirectoryTest {
 protected:
  // Starts `quillark build` with `args`, standard output and error going to
  // files, TMPDIR set to the folder `tmpdir` when given (as it is, relative,
  // when it starts with "./").
  void Start(const std::vector<std::string>& args, const std::string& tmpdir = "") {
    std::vector<std::string> words = {QUILLARK_PROGRAM, "build"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (std::string(*variable).rfind("TMPDIR=", 0) != 0) variables.push_back(*variable);
    }
    if (!tmpdir.empty()) {
      const bool relative = tmpdir.rfind("./", 0) == 0;
      variables.push_back("TMPDIR=" + (relative ? tmpdir : (dir_ / tmpdir).string()));
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
  }

  Result Finish() {
    int raw = 0;
    waitpid(pid_, &raw, 0);
    Result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile("stdout.txt"), ReadFile("stderr.txt")};
    fs::remove("stdout.txt");
    fs::remove("stderr.txt");
    return result;
  }

  Result Build(const std::vector<std::string>& args, const std::string& tmpdir = "") {
    Start(args, tmpdir);
    return Finish();
  }

  static void Send(int fd, const std::string& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Waits until `found` holds; false after ten seconds.
  static bool WaitFor(const std::function<bool()>& found) {
    for (int i = 0; i < 10000; ++i) {
      if (found()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // The entries of `folder`, without the ones Start writes.
  static std::set<std::string> Files(const fs::path& folder = ".") {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      if (name != "stdout.txt" && name != "stderr.txt") names.insert(name);
    }
    return names;
  }

  static void ExpectMessage(const Result& result, const std::string& message) {
    EXPECT_NE(result.err.find("quillark: " + message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << "a failed build reported a book";
  }

  pid_t pid_ = 0;
};

// A device or a pipe reads like a file: /dev/null is an empty book.
TEST_F(BuildFaultTest, DeviceAndPipeSourcesBuild) {
  Result empty = Build({"/dev/null", "-o", "empty.gba"});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(TextOfBook(ReadFile("empty.gba")), "\r"s + '\0');

  ASSERT_EQ(mkfifo("pipe.txt", 0644), 0);
  Start({"pipe.txt", "--no-html", "-o", "pipe.gba"});
  int fd = open("pipe.txt", O_WRONLY);
  ASSERT_GE(fd, 0);
  Send(fd, "abc\n");
  close(fd);
  Result piped = Finish();
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(TextOfBook(ReadFile("pipe.gba")), "abc\r\r"s + '\0');
}

// The folder of the output goes away while the book is written into it:
// the book cannot be put in place, so the build must not report it as made.
TEST_F(BuildFaultTest, OutputFolderVanishesWhileWriting) {
  ASSERT_EQ(mkfifo("book.txt", 0644), 0);
  fs::create_directory("out");
  // Bytes as they are: the text flows on to the output while the pipe is
  // open (detecting the encoding would read the whole source first).
  Start({"book.txt", "--no-html", "--no-unwrap", "--no-chapters", "--encoding", "windows-1252", "-o",
         "out/book.gba"});
  int fd = open("book.txt", O_WRONLY);
  ASSERT_GE(fd, 0);
  Send(fd, "The first line.\n");
  EXPECT_TRUE(WaitFor([] { return !Files("out").empty(); }));
  fs::remove_all("out");
  Send(fd, "The rest of the book.\n");
  close(fd);
  Result result = Finish();
  EXPECT_EQ(result.status, 6) << "reported success for a book that is gone: " << result.out;
  ExpectMessage(result, "build failed: cannot write 'out/book.gba': No such file or directory");
  EXPECT_EQ(Files(), (std::set<std::string>{"book.txt"}));
}

// The private working directory goes away while the HTML stage writes into
// it: its file cannot be opened again, the wrap stage fails, and no output
// is made.
TEST_F(BuildFaultTest, WorkingDirectoryVanishesBetweenStages) {
  ASSERT_EQ(mkfifo("book.html", 0644), 0);
  fs::create_directory("tmp");
  Start({"book.html", "--html", "--encoding", "windows-1252", "-o", "book.gba"}, "tmp");
  int fd = open("book.html", O_WRONLY);
  ASSERT_GE(fd, 0);
  Send(fd, "<p>The first line.");
  fs::path temporary;
  EXPECT_TRUE(WaitFor([&] {
    for (const auto& entry : fs::directory_iterator("tmp")) {
      if (fs::exists(entry.path() / "tagstrip.tmp")) temporary = entry.path();
    }
    return !temporary.empty();
  }));
  fs::remove_all(temporary);
  Send(fd, "<p>The rest of the book.");
  close(fd);
  Result result = Finish();
  EXPECT_EQ(result.status, 5);
  ExpectMessage(result, "build failed in the wrap stage: cannot reopen 'tagstrip.tmp");
  EXPECT_NE(result.err.find("No such file or directory"), std::string::npos) << result.err;
  EXPECT_EQ(Files(), (std::set<std::string>{"book.html", "tmp"}));
  EXPECT_TRUE(Files("tmp").empty());
}

// No directory for the temporary files: the build does not start, and the
// user's folder gets nothing.
TEST_F(BuildFaultTest, NoPlaceForTemporaryFiles) {
  WriteFile("book.txt", "text\n");
  WriteFile("not-a-folder", "");
  Result result = Build({"book.txt"}, "not-a-folder");
  EXPECT_EQ(result.status, 73);
  ExpectMessage(result, "cannot create a private working directory: ");
  EXPECT_EQ(Files(), (std::set<std::string>{"book.txt", "not-a-folder"}));
}

// One row a fault; every row starts from the same folder and must leave it
// as it was: the source untouched, the previous output kOldBook, nothing in
// the temporary folder.
TEST_F(BuildFaultTest, FaultTable) {
  WriteFile("book.txt", "text\n");
  WriteFile("old.gba", kOldBook);
  fs::create_directory("folder");
  fs::create_directory("tmp");
  fs::create_symlink("book.txt", "link.txt");
  fs::create_hard_link("book.txt", "hard.txt");
  const std::set<std::string> files = {"book.txt", "folder", "hard.txt", "link.txt", "old.gba", "tmp"};
  struct Row {
    const char* fault;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const Row rows[] = {
      {"same file by name",
       {"book.txt", "-o", "book.txt"},
       7,
       "build refused: the output 'book.txt' is the source 'book.txt' itself"},
      {"same file by another path",
       {"book.txt", "--html", "-o", "folder/../book.txt"},
       7,
       "build refused: the output 'folder/../book.txt' is the source"},
      {"same file by a symbolic link",
       {"link.txt", "--unwrap", "-o", "book.txt"},
       7,
       "build refused: the output 'book.txt' is the source 'link.txt' itself"},
      {"same file by a hard link",
       {"book.txt", "--html", "--unwrap", "-o", "hard.txt"},
       7,
       "build refused: the output 'hard.txt' is the source 'book.txt' itself"},
      {"failing source over an existing output",
       {"folder", "-o", "old.gba"},
       6,
       "build failed: cannot read 'folder': Is a directory"},
      {"failing source through a stage",
       {"folder", "--html", "-o", "old.gba"},
       6,
       "build failed: cannot read 'folder': Is a directory"},
      {"endless source",
       {"/dev/zero", "--no-unwrap", "--no-chapters", "-o", "old.gba"},
       8,
       "build failed: the book is too large: the source '/dev/zero' goes on past 128 MiB"},
      {"endless source through a stage",
       {"/dev/zero", "--html", "--encoding", "windows-1252", "-o", "old.gba"},
       8,
       "build failed: the book is too large: the text of '/dev/zero' passes the largest "
       "cartridge (32 MiB)"},
  };
  for (const Row& row : rows) {
    Result result = Build(row.args, "tmp");
    EXPECT_EQ(result.status, row.status) << row.fault;
    ExpectMessage(result, row.message);
    EXPECT_EQ(ReadFile("book.txt"), "text\n") << row.fault;
    EXPECT_EQ(ReadFile("old.gba"), kOldBook) << row.fault;
    EXPECT_EQ(Files(), files) << row.fault;
    EXPECT_TRUE(Files("tmp").empty()) << row.fault;
  }
}

// SIGINT, SIGTERM and SIGHUP while each stage runs (held by a pipe as the
// source, once its file exists): the build exits with 128 + the signal,
// its private folder and its temporary output are gone, and the previous
// output is as it was. SIGHUP's builds name TMPDIR relative to the working
// directory, which the build leaves for its private folder.
TEST_F(BuildFaultTest, InterruptDuringEachStage) {
  ASSERT_EQ(mkfifo("book.txt", 0644), 0);
  WriteFile("old.gba", kOldBook);
  fs::create_directory("tmp");
  struct Stage {
    std::vector<std::string> options;  // each stage first in its build
    const char* file;                  // the file this stage writes, in its private folder or beside the output;
                                       // "": the output's temporary file (the wrap, and a decoding on its way in)
  };
  const Stage stages[] = {{{"--html", "--encoding", "windows-1252"}, "tagstrip.tmp"},
                          {{"--unwrap", "--no-chapters", "--encoding", "windows-1252"}, "unwrap.tmp"},
                          {{"--no-html", "--no-unwrap", "--no-chapters", "--encoding", "windows-1252"}, ""},
                          {{"--no-html", "--no-unwrap", "--no-chapters", "--encoding", "utf-8"}, ""}};
  for (const Stage& stage : stages) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      std::vector<std::string> args = {"book.txt", "-o", "old.gba"};
      args.insert(args.end(), stage.options.begin(), stage.options.end());
      Start(args, signal == SIGHUP ? "./tmp" : "tmp");
      int fd = open("book.txt", O_WRONLY);
      ASSERT_GE(fd, 0);
      Send(fd, "<p>The first line.\n");
      EXPECT_TRUE(WaitFor([&] {
        if (*stage.file == '\0') return Files().size() == 4;  // the output's temporary file
        for (const auto& entry : fs::directory_iterator("tmp")) {
          if (fs::exists(entry.path() / stage.file)) return true;
        }
        return false;
      })) << stage.options[0];
      kill(pid_, signal);
      Result result = Finish();
      close(fd);
      EXPECT_EQ(result.status, 128 + signal) << stage.options[0] << " " << signal;
      EXPECT_EQ(result.out, "") << stage.options[0];
      EXPECT_EQ(ReadFile("old.gba"), kOldBook) << stage.options[0] << " " << signal;
      EXPECT_EQ(Files(), (std::set<std::string>{"book.txt", "old.gba", "tmp"})) << stage.options[0];
      EXPECT_TRUE(Files("tmp").empty()) << stage.options[0] << " " << signal;
    }
  }
}

// Paths that lead elsewhere once the build has moved into its private
// folder (/proc/self/cwd is the working directory of whoever reads it) are
// resolved first: the book lands where the user named it.
TEST_F(BuildFaultTest, PathsThroughTheWorkingDirectoryLink) {
  if (!fs::exists("/proc/self/cwd")) GTEST_SKIP() << "no /proc";
  WriteFile("book.txt", "text\n");
  fs::create_directory("tmp");
  Result result = Build({"/proc/self/cwd/book.txt", "-o", "/proc/self/cwd/alice.gba"}, "tmp");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(TextOfBook(ReadFile("alice.gba")), "text\r\r"s + '\0');
  EXPECT_EQ(Files(), (std::set<std::string>{"alice.gba", "book.txt", "tmp"}));
}

// A signal at any moment of a build: either it failed (128 + the signal)
// and the previous output is as it was, or the book was renamed into place
// and the build succeeded, its clean-up finished. Nothing is left behind
// either way.
TEST_F(BuildFaultTest, InterruptAtAnyMomentLeavesTheOldBookOrSucceeds) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "Line " + std::to_string(i) + " of the book.\n";
  WriteFile("book.txt", text);
  fs::create_directory("tmp");
  ASSERT_EQ(Build({"book.txt", "--no-html", "-o", "new.gba"}, "tmp").status, 0);
  const std::string book = ReadFile("new.gba");
  fs::remove("new.gba");
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Build({"book.txt", "--no-html", "-o", "timed.gba"}, "tmp").status, 0);
  const long long microseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  fs::remove("timed.gba");
  int succeeded = 0, failed = 0;
  for (int run = 0; run < 40; ++run) {
    WriteFile("old.gba", kOldBook);
    Start({"book.txt", "--no-html", "-o", "old.gba"}, "tmp");
    // Spread over the build's whole run and a little past it.
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds * (run % 20) / 16));
    kill(pid_, SIGINT);
    Result result = Finish();
    if (result.status == 0) {
      ++succeeded;
      EXPECT_EQ(ReadFile("old.gba"), book) << "run " << run;
    } else {
      ++failed;
      // -1: the signal came before the build took it over, and ended it.
      EXPECT_TRUE(result.status == 128 + SIGINT || result.status == -1)
          << "run " << run << ": " << result.status << " " << result.err;
      EXPECT_EQ(ReadFile("old.gba"), kOldBook) << "run " << run;
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"book.txt", "old.gba", "tmp"})) << "run " << run;
    for (const std::string& left : Files("tmp")) {
      ADD_FAILURE() << "run " << run << " (" << result.status << ") left " << left << " holding "
                    << Files(fs::path("tmp") / left).size();
      fs::remove_all(fs::path("tmp") / left);
    }
  }
  EXPECT_GT(succeeded, 0);
  EXPECT_GT(failed, 0);
}

// A build killed outright (kill -9, as a power cut or a closed terminal
// would end it) cannot clean up: its private folder and its temporary
// output stay, named with its process id. The next build removes them,
// and leaves those of a process that still runs.
TEST_F(BuildFaultTest, KilledBuildsLeftoversGoWithTheNextBuild) {
  ASSERT_EQ(mkfifo("book.txt", 0644), 0);
  WriteFile("text.txt", "text\n");
  WriteFile("old.gba", kOldBook);
  fs::create_directory("tmp");
  // This process runs: what carries its id stays.
  const std::string living = std::to_string(getpid()) + "-0123456789ab";
  fs::create_directory("tmp/quillark-build-" + living + "cdef");
  WriteFile("old.gba.quillark-" + living + ".tmp", "running");
  // One build killed in its HTML stage, one while it writes the output.
  for (const char* option : {"--html", "--no-html"}) {
    Start({"book.txt", option, "--no-unwrap", "--no-chapters", "--encoding", "windows-1252", "-o", "old.gba"},
          "tmp");
    int fd = open("book.txt", O_WRONLY);
    ASSERT_GE(fd, 0);
    Send(fd, "<p>The first line.\n");
    EXPECT_TRUE(WaitFor([&] {
      if (std::string(option) == "--no-html") return Files().size() == 6;  // its temporary output
      for (const auto& entry : fs::directory_iterator("tmp")) {
        if (fs::exists(entry.path() / "tagstrip.tmp")) return true;
      }
      return false;
    })) << option;
    kill(pid_, SIGKILL);
    Finish();
    close(fd);
  }
  // The second build removed the first one's folder as it began.
  EXPECT_EQ(Files("tmp").size(), 2u);
  EXPECT_EQ(Files().size(), 6u);  // with the killed build's temporary output

  Result result = Build({"text.txt", "-o", "old.gba"}, "tmp");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Files("tmp"), (std::set<std::string>{"quillark-build-" + living + "cdef"}));
  EXPECT_EQ(Files(), (std::set<std::string>{"book.txt", "old.gba", "old.gba.quillark-" + living + ".tmp",
                                            "text.txt", "tmp"}));
}

// Builds of two books into one output at once leave one of the books,
// whole.
TEST_F(BuildFaultTest, TwoBuildsIntoOneOutput) {
  std::string a;
  std::string b;
  for (int i = 0; i < 200000; ++i) {
    a += "Book A line " + std::to_string(i) + "\n";
    b += "Book B, another line " + std::to_string(i) + "\n";
  }
  WriteFile("a.txt", a);
  WriteFile("b.txt", b);
  ASSERT_EQ(Build({"a.txt", "-o", "a.gba"}).status, 0);
  ASSERT_EQ(Build({"b.txt", "-o", "b.gba"}).status, 0);
  pid_t first = 0;
  Start({"a.txt", "-o", "out.gba"});
  std::swap(first, pid_);
  Start({"b.txt", "-o", "out.gba"});
  Result second = Finish();
  std::swap(first, pid_);
  Result other = Finish();
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(second.status, 0) << second.err;
  std::string out = ReadFile("out.gba");
  EXPECT_TRUE(out == ReadFile("a.gba") || out == ReadFile("b.gba")) << "a mix of " << out.size() << " bytes";
  EXPECT_EQ(Files(), (std::set<std::string>{"a.gba", "a.txt", "b.gba", "b.txt", "out.gba"}));
}

}  // namespace
