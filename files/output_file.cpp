#include "files/output_file.h"

#include <cerrno>

#include "files/abandoned_files.h"
#include "files/unfinished_files.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "files/wide_path.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace {

// The temporary files beside outputs end so, after the process's id and a
// random part: a killed build's one is known by its name.
constexpr char kTemporaryMarker[] = ".quillark-";
constexpr char kTemporarySuffix[] = ".tmp";

std::string RandomSuffix() { return ProcessOwnedName(kTemporaryMarker, 12) + kTemporarySuffix; }

// The folder of `target`, as RemoveAbandoned takes it ("" for the current one).
std::string FolderOf(const std::string& target) {
#if defined(_WIN32)
  const std::size_t folderEnd = target.find_last_of("\\/:");
#else
  const std::size_t folderEnd = target.rfind('/');
#endif
  return folderEnd == std::string::npos ? std::string() : target.substr(0, folderEnd + 1);
}

// The temporary file beside `target`: its name and a random suffix. File
// systems take names of up to 255 bytes (UTF-16 units on Windows, never more
// than the UTF-8 bytes), so the name is cut, at a whole character, where the
// two together would be longer: an output of the longest name has its
// temporary file too.
std::string TemporaryPathFor(const std::string& target) {
  constexpr std::size_t kLongestName = 255;
  const std::size_t nameStart = FolderOf(target).size();
  const std::string suffix = RandomSuffix();
  std::size_t end = target.size();
  if (end - nameStart + suffix.size() > kLongestName) {
    end = nameStart + kLongestName - suffix.size();
    while (end > nameStart && (static_cast<unsigned char>(target[end]) & 0xC0) == 0x80) --end;
  }
  return target.substr(0, end) + suffix;
}

#if !defined(_WIN32)

// The missing file that writing through the dangling link `path` creates:
// the end of its chain of links, each read relative to the link's folder.
// Empty when the chain does not end in a missing name.
std::string DanglingLinkTarget(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    char link[PATH_MAX];
    ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
    if (length < 0) return errno == ENOENT ? path : std::string();
    link[length] = '\0';
    std::string::size_type slash = path.rfind('/');
    path = link[0] == '/' || slash == std::string::npos ? std::string(link) : path.substr(0, slash + 1) + link;
  }
  return std::string();
}

#endif

#if defined(_WIN32)

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_NAME: return EINVAL;
    default: return EIO;
  }
}

enum class Kind { Missing, Regular, Directory, Other };

// What `path` names now; a device or a pipe (NUL, CON, \\.\pipe\...) is
// Other.
Kind KindOf(const std::wstring& path, bool& readOnly) {
  readOnly = false;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Kind::Missing;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return Kind::Directory;
  }
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Kind::Other;
  DWORD type = GetFileType(file);
  CloseHandle(file);
  if (type != FILE_TYPE_DISK) return Kind::Other;
  readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  return Kind::Regular;
}

#endif

}  // namespace

int CloseWritten(std::FILE* file) {
  int error = 0;
  if (std::fflush(file) != 0 || std::ferror(file)) error = errno != 0 ? errno : EIO;
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}

int OutputFile::Open(const char* path) {
  MarkOutputCommitted(false);  // a new book, not in place yet
  int result = OpenStream(path);
  buffer_.Give(stream_);
  return result;
}

void OutputFile::Use(std::FILE* stream) {
  Abandon();
  stream_ = stream;
  owned_ = false;
}

#if defined(_WIN32)

int OutputFile::OpenStream(const char* path) {
  Abandon();
  errno = 0;
  bool readOnly = false;
  switch (KindOf(WidePath(path), readOnly)) {
    case Kind::Other:
      stream_ = std::fopen(path, "wb");
      owned_ = stream_ != nullptr;
      return stream_ != nullptr ? 0 : (errno != 0 ? errno : EIO);
    case Kind::Regular:
      if (readOnly) return EACCES;
      return OpenTemporary(path);
    case Kind::Directory: return EISDIR;  // opening it would say only "access denied"
    case Kind::Missing: break;
  }
  return OpenTemporary(path);
}

int OutputFile::OpenTemporary(const std::string& target) {
  RemoveAbandoned(FolderOf(target), kTemporaryMarker, kTemporarySuffix, false);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = TemporaryPathFor(target);
    std::wstring wide = WidePath(temporary);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return ErrnoOf(error);
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_WRONLY);
    std::FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (stream == nullptr) {
      if (fd < 0) CloseHandle(file);
      else _close(fd);
      DeleteFileW(wide.c_str());
      return EIO;
    }
    stream_ = stream;
    owned_ = true;
    target_ = target;
    temporary_ = temporary;
    tracked_ = TrackUnfinishedFile(temporary);
    return 0;
  }
  return EEXIST;
}

namespace {
int FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return errno != 0 ? errno : EIO;
  return _commit(_fileno(file)) == 0 ? 0 : (errno != 0 ? errno : EIO);
}
// MOVEFILE_WRITE_THROUGH returns once the move is on the disk.
int Replace(const std::string& temporary, const std::string& target) {
  if (MoveFileExW(WidePath(temporary).c_str(), WidePath(target).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    MarkOutputCommitted(true);
    return 0;
  }
  return ErrnoOf(GetLastError());
}
void RemoveFile(const std::string& path) { DeleteFileW(WidePath(path).c_str()); }
}  // namespace

#else

int OutputFile::OpenStream(const char* path) {
  Abandon();
  std::string target = path;
  struct stat status {};
  if (lstat(path, &status) == 0 && S_ISLNK(status.st_mode)) {
    // The book goes where the link points, as writing through it would put
    // it; the link itself stays.
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr) target = resolved;
  }
  if (stat(target.c_str(), &status) != 0) {
    if (errno != ENOENT) return errno;
    // A dangling link: writing through it creates the file it names, so
    // the book goes there through a temporary file like any new output.
    if (target == path && lstat(path, &status) == 0) {
      std::string named = DanglingLinkTarget(target);
      if (!named.empty()) return OpenTemporary(named);
      stream_ = std::fopen(path, "wb");
      owned_ = stream_ != nullptr;
      return stream_ != nullptr ? 0 : errno;
    }
    return OpenTemporary(target);
  }
  if (!S_ISREG(status.st_mode)) {
    errno = 0;
    stream_ = std::fopen(path, "wb");
    owned_ = stream_ != nullptr;
    return stream_ != nullptr ? 0 : (errno != 0 ? errno : EIO);
  }
  if (access(target.c_str(), W_OK) != 0) return errno;
  int result = OpenTemporary(target);
  // The new file keeps the old one's permissions.
  if (result == 0) fchmod(fileno(stream_), status.st_mode & 07777);
  return result;
}

int OutputFile::OpenTemporary(const std::string& target) {
  RemoveAbandoned(FolderOf(target), kTemporaryMarker, kTemporarySuffix, false);
  // No interrupt between creating the file and tracking it.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  int result = EEXIST;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = TemporaryPathFor(target);
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      result = errno;
      break;
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
      result = errno;
      close(fd);
      unlink(temporary.c_str());
      break;
    }
    stream_ = stream;
    owned_ = true;
    target_ = target;
    temporary_ = temporary;
    tracked_ = TrackUnfinishedFile(temporary);
    result = 0;
    break;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

namespace {
// A file system that keeps no data apart from the page cache (or cannot
// sync this file) says EINVAL or ENOTSUP: nothing more can be done there.
int FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return errno != 0 ? errno : EIO;
  if (fsync(fileno(file)) == 0 || errno == EINVAL || errno == ENOTSUP) return 0;
  return errno;
}
// The rename and the mark that the book is in place go together: no
// interrupt between them fails a build whose book is already there. The
// folder is synced afterwards, so that the rename itself is on the disk.
int Replace(const std::string& temporary, const std::string& target) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  const int error = std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
  if (error == 0) MarkOutputCommitted(true);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (error == 0) {
    const std::string folder = FolderOf(target);
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
  }
  return error;
}
void RemoveFile(const std::string& path) { unlink(path.c_str()); }
}  // namespace

#endif

int OutputFile::Commit() {
  if (stream_ == nullptr) return EBADF;
  int error = 0;
  if (owned_) {
    // A book that replaces a file reaches the disk before the rename: after
    // a power cut the old file or the whole new one is there, never an
    // empty one.
    if (!temporary_.empty()) error = FlushToDisk(stream_);
    const int closeError = CloseWritten(stream_);
    if (error == 0) error = closeError;
  } else if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    error = errno != 0 ? errno : EIO;
  }
  stream_ = nullptr;
  if (!temporary_.empty()) {
    if (error == 0) error = Replace(temporary_, target_);
    if (error != 0) RemoveFile(temporary_);
    ForgetUnfinishedFile(tracked_);
    tracked_ = -1;
    temporary_.clear();
  }
  return error;
}

void OutputFile::Abandon() {
  if (stream_ != nullptr && owned_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) {
    RemoveFile(temporary_);
    ForgetUnfinishedFile(tracked_);
    tracked_ = -1;
    temporary_.clear();
  }
}
