/*
 * Compares the device and inode of descriptor 1 with those of the path, so links match and a
 * failed lookup gives false.
 */
#include "files/standard_output.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

bool IsStandardOutput(const std::string& path) {
#if defined(_WIN32)
  (void)path;
  return false;
#else
  struct stat out {};
  struct stat named {};
  return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &named) == 0 && out.st_dev == named.st_dev &&
         out.st_ino == named.st_ino;
#endif
}
