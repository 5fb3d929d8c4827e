#include "files/file_identity.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include "files/wide_path.h"
#else
#include <sys/stat.h>
#endif

#if defined(_WIN32)

namespace {

struct Identity {
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
};

bool IdentityOf(HANDLE file, Identity& identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
              information.nFileIndexLow};
  return true;
}

bool IdentityOf(const char* path, Identity& identity) {
  HANDLE file = CreateFileW(WidePath(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = IdentityOf(file, identity);
  CloseHandle(file);
  return ok;
}

bool Same(const Identity& first, const Identity& second) {
  return first.volume == second.volume && first.indexHigh == second.indexHigh &&
         first.indexLow == second.indexLow;
}

}  // namespace

bool IsSameFile(const char* a, const char* b) {
  Identity first;
  Identity second;
  return IdentityOf(a, first) && IdentityOf(b, second) && Same(first, second);
}

bool IsSameFile(const char* path, std::FILE* stream) {
  Identity first;
  Identity second;
  HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return file != INVALID_HANDLE_VALUE && IdentityOf(path, first) && IdentityOf(file, second) &&
         Same(first, second);
}

bool IsSameFile(std::FILE* a, std::FILE* b) {
  Identity first;
  Identity second;
  HANDLE fileA = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(a)));
  HANDLE fileB = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(b)));
  return fileA != INVALID_HANDLE_VALUE && fileB != INVALID_HANDLE_VALUE && IdentityOf(fileA, first) &&
         IdentityOf(fileB, second) && Same(first, second);
}

#else

namespace {
bool Same(const struct stat& first, const struct stat& second) {
  return S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
}  // namespace

bool IsSameFile(const char* a, const char* b) {
  struct stat first {};
  struct stat second {};
  return stat(a, &first) == 0 && stat(b, &second) == 0 && Same(first, second);
}

bool IsSameFile(const char* path, std::FILE* stream) {
  struct stat first {};
  struct stat second {};
  return stat(path, &first) == 0 && fstat(fileno(stream), &second) == 0 && Same(first, second);
}

bool IsSameFile(std::FILE* a, std::FILE* b) {
  struct stat first {};
  struct stat second {};
  return fstat(fileno(a), &first) == 0 && fstat(fileno(b), &second) == 0 && Same(first, second);
}

#endif
