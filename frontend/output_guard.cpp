#include "frontend/output_guard.h"

#include <cstddef>
#include <cstring>

#include "reader/image/reader_image.h"

#if defined(_WIN32)
#include <windows.h>

#include "files/wide_path.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t kGameCodeEnd = HEADER_GAME_CODE + 4;

// Reads the first `size` bytes of a regular file into `header`. Returns the
// number of bytes the file has (at most `size`), 0 for an empty file, and
// -1 when `path` is no regular file or cannot be read: such a path is left
// to the build, which says what is wrong with it.
long ReadRegularFileStart(const std::string& path, unsigned char* header, std::size_t size) {
#if defined(_WIN32)
  HANDLE file =
      CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  long got = -1;
  DWORD read = 0;
  if (GetFileType(file) == FILE_TYPE_DISK && ReadFile(file, header, static_cast<DWORD>(size), &read, nullptr)) {
    got = static_cast<long>(read);
  }
  CloseHandle(file);
  return got;
#else
  // Non-blocking, so that a FIFO with no writer does not stop the build here.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  long got = -1;
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    ssize_t read = pread(fd, header, size, 0);
    if (read >= 0) got = static_cast<long>(read);
  }
  close(fd);
  return got;
#endif
}

}  // namespace

bool IsExistingNonBook(const std::string& path) {
  unsigned char header[kGameCodeEnd];
  long got = ReadRegularFileStart(path, header, sizeof header);
  if (got <= 0) return false;
  return static_cast<std::size_t>(got) < kGameCodeEnd ||
         std::memcmp(header + HEADER_GAME_CODE, ReaderImage + HEADER_GAME_CODE, 4) != 0;
}
