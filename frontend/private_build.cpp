#include "frontend/private_build.h"

#include <cerrno>
#include <vector>

#include "files/abandoned_files.h"
#include "files/folders.h"
#include "files/unfinished_files.h"

#if !defined(_WIN32)
#include <filesystem>
#endif

namespace {

// Private folders are named so, then the process's id and a random part.
constexpr char kFolderMarker[] = "quillark-build-";

// A new empty folder under the temporary folder, or an empty path. It is
// tracked for an interrupt (in `slot`) before it is made, so that no
// interrupt comes between making and tracking it.
std::string CreatePrivateFolder(std::error_code& error, int& slot) {
  // Absolute, as TMPDIR may not be: the build runs inside the folder, and an
  // interrupt removes it by the path tracked here.
  const std::string temp = TemporaryFolder(error);
  if (error) return std::string();
  // What killed builds left (their process gone) goes first.
  RemoveAbandoned(temp, kFolderMarker, "", true);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = PathIn(temp, ProcessOwnedName(kFolderMarker, 16));
    slot = TrackUnfinishedFile(candidate, true);
    if (CreateFolder(candidate, error)) return candidate;
    ForgetUnfinishedFile(slot);
    slot = -1;
    if (error) return std::string();  // not merely taken
  }
  error = std::make_error_code(std::errc::file_exists);
  return std::string();
}

// The folder's files and the folder (already tracked in `folderSlot`),
// tracked for an interrupt while the build runs.
class TrackedFolder {
 public:
  TrackedFolder(const std::string& folder, int folderSlot) {
    slots_.push_back(folderSlot);
    for (const char* name : BuildTemporaryFileNames()) {
      slots_.push_back(TrackUnfinishedFile(PathIn(folder, name)));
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
  // \\.\...) is absolute as it stands, and is kept exactly so: a \\?\ path
  // is taken by the system as it is written.
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return path;
#endif
  if (path.empty()) return path;
  std::error_code error;
  const std::string absolute = AbsolutePathOf(path, error);
  return error || absolute.empty() ? path : absolute;
}

std::string ResolvedPath(const std::string& path) {
  const std::string absolute = AbsolutePath(path);
#if !defined(_WIN32)
  namespace fs = std::filesystem;
  const fs::path whole = fs::u8path(absolute);
  std::error_code error;
  if (whole.has_filename()) {
    const fs::path folder = fs::canonical(whole.parent_path(), error);
    if (!error) return (folder / whole.filename()).u8string();
  }
#endif
  return absolute;
}

PrivateBuild BuildInPrivateFolder(const std::string& source, const std::string& output, BuildFlags flags,
                                  std::FILE* outputStream) {
  PrivateBuild build;
  const std::string absoluteSource = ResolvedPath(source);
  const std::string absoluteOutput = ResolvedPath(output);

  const std::string previous = CurrentFolder(build.setupError);
  if (build.setupError) return build;
  int folderSlot = -1;
  const std::string folder = CreatePrivateFolder(build.setupError, folderSlot);
  if (build.setupError) return build;
  {
    TrackedFolder tracked(folder, folderSlot);
    SetCurrentFolder(folder, build.setupError);
    if (!build.setupError) {
      build.result =
          outputStream != nullptr
              ? BuildRomInto(absoluteSource.c_str(), outputStream, flags, &build.failure, &build.report)
              : BuildRom(absoluteSource.c_str(), absoluteOutput.c_str(), flags, &build.failure, &build.report);
      std::error_code restoreError;
      SetCurrentFolder(previous, restoreError);
      // Success means the book is where the user named it.
      if (build.result == BuildOk && outputStream == nullptr &&
          !PathExists(restoreError ? absoluteOutput : output)) {
        build.result = WriteOrReadFailed;
        build.failure = {"write", "", ENOENT, ""};
        build.failure.path = absoluteOutput.c_str();
      }
    }
    RemoveFolderTree(folder);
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
