/*
 * Names temporary entries after the process that makes them, and later deletes those whose process
 * has ended. The two halves meet in the name: ProcessOwnedName writes the process id into it and
 * OwnerOf reads it back. RemoveAbandoned lists a folder and passes each entry through checks of
 * name, kind, owning user and process; an entry that fails one of them stays.
 */
#include "files/abandoned_files.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

#include "files/folders.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

unsigned long ThisProcess() {
#if defined(_WIN32)
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// Only a process known to have ended counts as gone: one that may not be
// asked about (another user's) is taken as running.
bool ProcessIsGone(unsigned long id) {
  // Id 0 is OwnerOf's answer for no match, and to kill it would mean the caller's own process
  // group.
  if (id == 0 || id == ThisProcess()) return false;
#if defined(_WIN32)
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  // OpenProcess reports this error for an id that no process has; another failure, such as denied
  // access, counts as running.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  // An ended process can still be opened while others hold handles to it, so its exit code
  // decides.
  const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
#else
  // A larger id would turn negative in pid_t, and kill takes negative numbers as process groups:
  // 4294967295 would become -1.
  if (id > static_cast<unsigned long>(INT32_MAX)) return false;
  return kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
#endif
}

bool OwnedByThisUser(const std::string& path) {
#if defined(_WIN32)
  (void)path;  // the temporary folder is the user's own
  return true;
#else
  struct stat status {};
  // lstat looks at a link itself, not at its target's owner.
  return lstat(path.c_str(), &status) == 0 && status.st_uid == geteuid();
#endif
}

// The process id in `name` when it ends with `marker`, digits, '-', hex
// digits and `suffix`; 0 when it does not.
unsigned long OwnerOf(std::string_view name, std::string_view marker, std::string_view suffix) {
  // With marker "tmp-" and suffix ".txt", "tmp-123-0af.txt" loses its suffix, then "0af", then the
  // '-', which leaves 123 to return. Text may precede the marker.
  if (name.size() < suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return 0;
  name.remove_suffix(suffix.size());
  std::size_t hexStart = name.size();
  while (hexStart > 0 && std::isxdigit(static_cast<unsigned char>(name[hexStart - 1]))) --hexStart;
  if (hexStart == name.size() || hexStart == 0 || name[hexStart - 1] != '-') return 0;
  std::size_t digitsEnd = hexStart - 1, digitsStart = digitsEnd;
  while (digitsStart > 0 && name[digitsStart - 1] >= '0' && name[digitsStart - 1] <= '9') --digitsStart;
  // Ten digits hold the largest 32-bit id and cannot overflow the 64-bit sum below. The digit scan
  // runs left as far as it can, so a marker must not end in a digit.
  if (digitsStart == digitsEnd || digitsEnd - digitsStart > 10 || digitsStart < marker.size() ||
      name.substr(digitsStart - marker.size(), marker.size()) != marker) {
    return 0;
  }
  std::uint64_t id = 0;
  for (std::size_t i = digitsStart; i < digitsEnd; ++i) id = id * 10 + static_cast<unsigned>(name[i] - '0');
  return id <= 0xFFFFFFFFu ? static_cast<unsigned long>(id) : 0;
}

}  // namespace

std::string ProcessOwnedName(std::string_view marker, int hexDigits) {
  static const char kDigits[] = "0123456789abcdef";
  std::random_device device;
  std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::string name(marker);
  name += std::to_string(ThisProcess()) + "-";
  std::uint64_t bits = random();
  for (int i = 0; i < hexDigits; ++i, bits >>= 4) {
    // One 64-bit draw is used up after 16 digits of four bits each.
    if (i == 16) bits = random();
    name += kDigits[bits & 15];
  }
  return name;
}

void RemoveAbandoned(const std::string& folder, std::string_view marker, std::string_view suffix,
                     bool directories) {
  for (const FolderEntry& entry : FolderEntries(folder)) {
    const unsigned long owner = OwnerOf(entry.name, marker, suffix);
    if (owner == 0) continue;
    // Links are neither folder nor regular file in FolderEntry, so both modes pass them over.
    if (directories ? !entry.isFolder : !entry.isRegularFile) continue;
    const std::string path = PathIn(folder.empty() ? "." : folder, entry.name);
    if (!OwnedByThisUser(path) || !ProcessIsGone(owner)) continue;
    if (directories) {
      RemoveFolderTree(path);
    } else {
      std::remove(path.c_str());
    }
  }
}
