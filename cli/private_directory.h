// A private working directory for one build, so that builds started at the
// same time in one folder never share the fixed temporary file names.
#pragma once

#include <filesystem>
#include <system_error>

// Creates a new empty directory under the system's temporary directory and
// makes it the working directory; on destruction returns to the previous
// working directory and removes the private one with all it holds.
class PrivateWorkingDirectory {
 public:
  PrivateWorkingDirectory();
  ~PrivateWorkingDirectory();
  PrivateWorkingDirectory(const PrivateWorkingDirectory&) = delete;
  PrivateWorkingDirectory& operator=(const PrivateWorkingDirectory&) = delete;

  // Empty when the directory could not be created or entered; `error` says why.
  bool ok() const { return !path_.empty(); }
  const std::error_code& error() const { return error_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
  std::error_code error_;
};
