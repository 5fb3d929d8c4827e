#include "gui/ops/private_build.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include "builder/abandoned_files.h"
#include "builder/unfinished_files.h"

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 strings on every system.
fs::path PathOf(const std::string& path) { return fs::u8path(path); }
std::string StringOf(const fs::path& path) { return path.u8string(); }

// Private folders are named so, then the process's id and a random part.
constexpr char kFolderMarker[] = "quillark-build-";

// A new empty folder under the temporary folder, or an empty path. It is
// tracked for an interrupt (in `slot`) before it is made, so that no
// interrupt comes between making and tracking it.
fs::path CreatePrivateFolder(std::error_code& error, int& slot) {
  // Absolute, as TMPDIR may not be: the build runs inside the folder, and an
  // interrupt removes it by the path tracked here.
  fs::path temp = fs::temp_directory_path(error);
  if (!error) temp = fs::absolute(temp, error);
  if (error) return fs::path();
  // What killed builds left (their process gone) goes first.
  RemoveAbandoned(StringOf(temp), kFolderMarker, "", true);
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = temp / ProcessOwnedName(kFolderMarker, 16);
    slot = TrackUnfinishedFile(StringOf(candidate), true);
    if (fs::create_directory(candidate, error)) return candidate;
    ForgetUnfinishedFile(slot);
    slot = -1;
    if (error) return fs::path();  // not merely taken
  }
  error = std::make_error_code(std::errc::file_exists);
  return fs::path();
}

// The folder's files and the folder (already tracked in `folderSlot`),
// tracked for an interrupt while the build runs.
class TrackedFolder {
 public:
  TrackedFolder(const fs::path& folder, int folderSlot) {
    slots_.push_back(folderSlot);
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

std::string ResolvedPath(const std::string& path) {
  const std::string absolute = AbsolutePath(path);
#if !defined(_WIN32)
  const fs::path whole = PathOf(absolute);
  std::error_code error;
  if (whole.has_filename()) {
    const fs::path folder = fs::canonical(whole.parent_path(), error);
    if (!error) return StringOf(folder / whole.filename());
  }
#endif
  return absolute;
}

PrivateBuild BuildInPrivateFolder(const std::string& source, const std::string& output,
                                  BuildFlags flags, std::FILE* outputStream) {
  PrivateBuild build;
  const std::string absoluteSource = ResolvedPath(source);
  const std::string absoluteOutput = ResolvedPath(output);

  fs::path previous = fs::current_path(build.setupError);
  if (build.setupError) return build;
  int folderSlot = -1;
  fs::path folder = CreatePrivateFolder(build.setupError, folderSlot);
  if (build.setupError) return build;
  {
    TrackedFolder tracked(folder, folderSlot);
    fs::current_path(folder, build.setupError);
    if (!build.setupError) {
      build.result =
          outputStream != nullptr
              ? BuildRomInto(absoluteSource.c_str(), outputStream, flags, &build.failure,
                             &build.report)
              : BuildRom(absoluteSource.c_str(), absoluteOutput.c_str(), flags, &build.failure,
                         &build.report);
      std::error_code restoreError;
      fs::current_path(previous, restoreError);
      // Success means the book is where the user named it.
      std::error_code ignored;
      if (build.result == BuildOk && outputStream == nullptr &&
          !fs::exists(PathOf(restoreError ? absoluteOutput : output), ignored)) {
        build.result = WriteOrReadFailed;
        build.failure = {"write", "", ENOENT, ""};
        build.failure.path = absoluteOutput.c_str();
      }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  if (build.result != BuildOk) {
    const std::string path = build.failure.path;
    // Two spellings of one file resolve alike: the refusal names the output.
    if (path == absoluteSource && (path != absoluteOutput || build.result != OutputIsSource)) {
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
