#include "files/interrupts.h"

#include <atomic>

#include "files/unfinished_files.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {
std::atomic<int> interruptStatus{0};
}  // namespace

#if defined(_WIN32)

namespace {

// Runs on a thread of its own, beside the build.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  int status = 0;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: status = 128 + 2; break;  // as SIGINT
    case CTRL_CLOSE_EVENT: status = 128 + 1; break;  // as SIGHUP
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: status = 128 + 15; break;  // as SIGTERM
    default: return FALSE;
  }
  // The book is in place: the build has succeeded and finishes on its own;
  // a closing console still ends the program, with that success.
  auto finishCommitted = [event] {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    Sleep(4000);
    RemoveUnfinishedFiles();
    ExitProcess(0);
    return TRUE;
  };
  if (OutputCommitted()) return finishCommitted();
  int none = 0;
  interruptStatus.compare_exchange_strong(none, status);
  RequestBuildStop();
  // The build stops at its next block of input, removes its files and
  // exits with the status; Windows ends the process five seconds after a
  // close event, so wait a little less than that for it.
  Sleep(4000);
  RemoveUnfinishedFiles();
  ExitProcess(OutputCommitted() ? 0 : static_cast<UINT>(interruptStatus.load()));
  return TRUE;
}

}  // namespace

void HandleInterrupts() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

#else

namespace {

void OnSignal(int signal) {
  // Once the book is in place the build has succeeded: it finishes its
  // clean-up and exits 0, whatever arrives now.
  if (OutputCommitted()) return;
  RemoveUnfinishedFiles();
  _exit(128 + signal);
}

}  // namespace

void HandleInterrupts() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigfillset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

#endif

int InterruptExitStatus() { return OutputCommitted() ? 0 : interruptStatus.load(); }
