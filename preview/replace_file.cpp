#include "replace_file.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "builder/unfinished_files.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The folder part of `path`, with its separator ("" for the working folder).
std::string FolderOf(const std::string& path) {
#ifdef _WIN32
  const std::string::size_type slash = path.find_last_of("/\\:");
#else
  const std::string::size_type slash = path.find_last_of('/');
#endif
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

// A new file that did not exist before; -1 with errno set on failure.
int CreateNewFile(const std::string& path) {
#ifdef _WIN32
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

// Replaces `to` by `from`; 0 or an errno value.
int Rename(const std::string& from, const std::string& to) {
#ifdef _WIN32
  // Paths are UTF-8 (the programs run with the UTF-8 code page).
  auto wide = [](const std::string& s) {
    std::wstring w(MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], static_cast<int>(w.size()));
    return w;
  };
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
#else
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
}

// Writes into a file that is not a regular one (a pipe, a terminal,
// /dev/stdout), which a rename would not write but replace.
bool WriteInPlace(const std::string& path, const void* data, std::size_t size, int& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = errno;
    return false;
  }
  bool written = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0;
  error = written ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  return written;
}

}  // namespace

bool CreateUniqueFile(const std::string& prefix, std::string& path, int& error) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = prefix + std::to_string(ProcessId()) + "-" + std::to_string(counter++);
    const int descriptor = CreateNewFile(path);
    if (descriptor >= 0) {
#ifdef _WIN32
      _close(descriptor);
#else
      close(descriptor);
#endif
      return true;
    }
    if (errno != EEXIST) break;
  }
  error = errno;
  path.clear();
  return false;
}

bool WriteFileAtomically(const std::string& givenPath, const void* data, std::size_t size, int& error) {
  namespace fs = std::filesystem;
  std::error_code status;
  const fs::file_status target = fs::status(fs::u8path(givenPath), status);
  if (fs::is_directory(target)) {
    error = EISDIR;
    return false;
  }
  if (fs::exists(target) && !fs::is_regular_file(target)) return WriteInPlace(givenPath, data, size, error);
  // A link is followed: the file it names gets the new bytes, the link stays.
  std::string path = givenPath;
  if (fs::is_symlink(fs::symlink_status(fs::u8path(givenPath), status))) {
    const fs::path resolved = fs::weakly_canonical(fs::u8path(givenPath), status);
    if (!status) path = resolved.u8string();
  }

  static std::atomic<unsigned> counter{0};
  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporary = FolderOf(path) + "." + FileNameOf(path) + "." + std::to_string(ProcessId()) + "-" +
                std::to_string(counter++) + ".tmp";
    descriptor = CreateNewFile(temporary);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    error = errno;
    return false;
  }
  // An interrupt from here on removes the unfinished file.
  const int slot = TrackUnfinishedFile(temporary);
#ifdef _WIN32
  std::FILE* file = _fdopen(descriptor, "wb");
#else
  std::FILE* file = fdopen(descriptor, "wb");
#endif
  if (file == nullptr) {
    error = errno;
#ifdef _WIN32
    _close(descriptor);
#else
    close(descriptor);
#endif
    std::remove(temporary.c_str());
    ForgetUnfinishedFile(slot);
    return false;
  }
  bool written = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0;
  error = written ? 0 : (errno != 0 ? errno : EIO);
#ifndef _WIN32
  if (written && fsync(fileno(file)) != 0) {
    written = false;
    error = errno;
  }
#endif
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written) error = Rename(temporary, path);
  if (error != 0) std::remove(temporary.c_str());
  ForgetUnfinishedFile(slot);
  return error == 0;
}
