#include "tests/support/run_shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/files.h"

ShellResult RunShell(const std::string& commandLine) {
  // The streams go to files of their own in the system's temporary
  // folder, so a test may list its working directory undisturbed.
  static std::atomic<int> runs{0};
  const auto base = std::filesystem::temp_directory_path() /
                    ("quillark-shell-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
  const std::string out = base.string() + ".out";
  const std::string err = base.string() + ".err";
  const int raw = std::system(("(" + commandLine + ") >'" + out + "' 2>'" + err + "'").c_str());
  int status = -1;
  if (raw != -1 && WIFEXITED(raw)) status = WEXITSTATUS(raw);
  if (raw != -1 && WIFSIGNALED(raw)) status = 128 + WTERMSIG(raw);
  ShellResult result{status, ReadFile(out), ReadFile(err)};
  std::remove(out.c_str());
  std::remove(err.c_str());
  return result;
}
