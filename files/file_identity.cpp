/*
 * Tells whether two paths or open streams lead to the same regular file by comparing what the file
 * system itself records about them. Each platform supplies its own Identity and a set of
 * IdentityOf overloads, one for paths and one for streams, both ending in a shared overload that
 * accepts regular files only. SameFile picks the overloads by argument type, and the public
 * functions just forward to it.
 */
#include "files/file_identity.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include "files/wide_path.h"
#else
#include <sys/stat.h>
#endif

namespace {

#if defined(_WIN32)

// A file on a disk: its volume and its index there.
struct Identity {
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
  // An index is unique only within its volume, so all three fields must agree.
  bool operator==(const Identity& other) const {
    return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
  }
};

bool IdentityOf(HANDLE file, Identity& identity) {
  BY_HANDLE_FILE_INFORMATION information;
  // Pipes and consoles are turned away here, before their file information is asked for.
  if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
  return true;
}

bool IdentityOf(const char* path, Identity& identity) {
  // Access 0 asks for attributes only, and full sharing lets the open succeed beside other users
  // of the file.
  HANDLE file = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = IdentityOf(file, identity);
  CloseHandle(file);
  return ok;
}

bool IdentityOf(std::FILE* stream, Identity& identity) {
  // The handle still belongs to the stream, so it is not closed here.
  return IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), identity);
}

#else

// A regular file: its device and inode.
struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity& other) const { return device == other.device && inode == other.inode; }
};

bool IdentityOf(const struct stat& status, Identity& identity) {
  // Two streams on /dev/null are therefore not the same file, though device and inode agree.
  if (!S_ISREG(status.st_mode)) return false;
  identity = {status.st_dev, status.st_ino};
  return true;
}

bool IdentityOf(const char* path, Identity& identity) {
  struct stat status {};
  // stat follows symbolic links, so a link yields its target's identity.
  return stat(path, &status) == 0 && IdentityOf(status, identity);
}

bool IdentityOf(std::FILE* stream, Identity& identity) {
  struct stat status {};
  return fstat(fileno(stream), &status) == 0 && IdentityOf(status, identity);
}

#endif

// `a` and `b` are paths or open streams.
template <typename A, typename B>
bool SameFile(A a, B b) {
  Identity first{};
  Identity second{};
  // Both lookups must succeed first; otherwise two missing files would compare equal as zeroed
  // identities.
  return IdentityOf(a, first) && IdentityOf(b, second) && first == second;
}

}  // namespace

bool IsSameFile(const char* a, const char* b) { return SameFile(a, b); }

bool IsSameFile(const char* path, std::FILE* stream) { return SameFile(path, stream); }

bool IsSameFile(std::FILE* a, std::FILE* b) { return SameFile(a, b); }
