#include "gui/ops/private_build.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "builder/unfinished_files.h"

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 strings on every system.
fs::path PathOf(const std::string& path) { return fs::u8path(path); }
std::string StringOf(const fs::path& path) { return path.u8string(); }

// A name no other process is likely to pick; creation still checks.
std::string RandomName(std::mt19937_64& random) {
  static const char kDigits[] = "0123456789abcdef";
  std::string name = "quillark-build-";
  std::uint64_t bits = random();
  for (int i = 0; i < 16; ++i, bits >>= 4) name += kDigits[bits & 15];
  return name;
}

// A new empty folder under the temporary folder, or an empty path.
fs::path CreatePrivateFolder(std::error_code& error) {
  // Absolute, as TMPDIR may not be: the build runs inside the folder, and an
  // interrupt removes it by the path tracked here.
  fs::path temp = fs::temp_directory_path(error);
  if (!error) temp = fs::absolute(temp, error);
  if (error) return fs::path();
  std::random_device device;
  std::mt19937_64 random(
      (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = temp / RandomName(random);
    if (fs::create_directory(candidate, error)) return candidate;
    if (error) return fs::path();  // not merely taken
  }
  error = std::make_error_code(std::errc::file_exists);
  return fs::path();
}

// The folder's files and the folder, tracked for an interrupt while the
// build runs.
class TrackedFolder {
 public:
  explicit TrackedFolder(const fs::path& folder) {
    slots_.push_back(TrackUnfinishedFile(StringOf(folder), true));
    for (const char* name : BuildTemporaryFileNames()) {
      slots_.push_back(TrackUnfinishedFile(StringOf(folder / name)));
    }
  }
  ~TrackedFolder() {
    for (int slot : slots_) ForgetUnfinishedFile(slot);
  }
  TrackedFolder(const TrackedFolder&) = delete;
  TrackedFolder& operator=(const TrackedFolder&) = delete;

 private:
  std::vector<int> slots_;
};

}  // namespace

std::string AbsolutePath(const std::string& path) {
#if defined(_WIN32)
  // A path that starts with two separators (\\server\share\..., \\?\C:\...,
  // \\.\...) is absolute as it stands. MinGW's std::filesystem sees no root
  // name in it and would put the current drive in front: C:\server\share\...
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return path;
#endif
  std::error_code error;
  fs::path absolute = fs::absolute(PathOf(path), error);
  return error || absolute.empty() ? path : StringOf(absolute);
}

PrivateBuild BuildInPrivateFolder(const std::string& source, const std::string& output,
                                  BuildFlags flags, std::FILE* outputStream) {
  PrivateBuild build;
  const std::string absoluteSource = AbsolutePath(source);
  const std::string absoluteOutput = AbsolutePath(output);

  fs::path previous = fs::current_path(build.setupError);
  if (build.setupError) return build;
  fs::path folder = CreatePrivateFolder(build.setupError);
  if (build.setupError) return build;
  {
    TrackedFolder tracked(folder);
    fs::current_path(folder, build.setupError);
    if (!build.setupError) {
      build.result =
          outputStream != nullptr
              ? BuildRomInto(absoluteSource.c_str(), outputStream, flags, &build.failure,
                             &build.report)
              : BuildRom(absoluteSource.c_str(), absoluteOutput.c_str(), flags, &build.failure,
                         &build.report);
      std::error_code ignored;
      fs::current_path(previous, ignored);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  if (build.result != BuildOk) {
    const std::string path = build.failure.path;
    if (path == absoluteSource) {
      build.failedPath = source;
    } else if (path == absoluteOutput || (outputStream != nullptr && path == "standard output")) {
      build.failedPath = output;
    } else {
      build.failedPath = path;
      build.failedPathIsTemporary = true;
    }
    build.failure.path = "";
  }
  return build;
}
