/*
 * Gives the process a private working directory and takes it away again. The working directory
 * belongs to the whole process, so relative paths used meanwhile resolve inside it. path_ is set
 * only once the directory is made and entered; after a failure the destructor therefore does
 * nothing.
 */
#include "cli/private_directory.h"

#include <chrono>
#include <random>
#include <string>

namespace {

// A name no other process is likely to pick; creation still checks.
std::string RandomName(std::mt19937_64& random) {
  static const char kDigits[] = "0123456789abcdef";
  std::string name = "quillark-build-";
  std::uint64_t bits = random();
  // Takes four bits a turn, lowest first, so 16 digits use up all 64 bits; a value ending in 0x2f
  // starts with 'f2'.
  for (int i = 0; i < 16; ++i, bits >>= 4) name += kDigits[bits & 15];
  return name;
}

}  // namespace

PrivateWorkingDirectory::PrivateWorkingDirectory() {
  std::filesystem::path temp = std::filesystem::temp_directory_path(error_);
  if (error_) return;
  previous_ = std::filesystem::current_path(error_);
  if (error_) return;

  std::random_device device;
  std::mt19937_64 random(
      (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = temp / RandomName(random);
    if (std::filesystem::create_directory(candidate, error_)) {
      std::filesystem::current_path(candidate, error_);
      if (error_) {
        std::filesystem::remove(candidate);
        return;
      }
      path_ = candidate;
      return;
    }
    // For a directory that exists already, create_directory returns false without an error, and
    // the loop tries another name.
    if (error_) return;  // not merely taken
  }
  error_ = std::make_error_code(std::errc::file_exists);
}

PrivateWorkingDirectory::~PrivateWorkingDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Leaves the directory before removing it, since some systems refuse to delete a working
  // directory.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}
