/*
 * Implements the folder and path operations twice, with wide Win32 calls on Windows and
 * std::filesystem elsewhere, behind the same UTF-8 interface. Failures go into the caller's
 * error_code where a function takes one; the others answer false, return what they have or carry
 * on. FolderEntries is the base for walking a folder, and on Windows RemoveFolderTree recurses
 * through it, joining names with PathIn.
 */
#include "files/folders.h"

#if defined(_WIN32)
#include <windows.h>

#include "files/wide_path.h"
#else
#include <filesystem>
#endif

#if defined(_WIN32)

namespace {

// Must run before another system call can replace the thread's last error.
std::error_code LastError() { return std::error_code(static_cast<int>(GetLastError()), std::system_category()); }

// A string from a function that fills a buffer and says how long it
// needs: the call is repeated with that length.
template <class Fill>
std::wstring Filled(Fill fill) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = fill(static_cast<DWORD>(text.size()), &text[0]);
    if (length == 0) return std::wstring();
    // On success the length leaves out the terminator, so it is below the buffer size; when the
    // buffer is too small it is the size needed, terminator included. A 300-character path first
    // gives 301 against 260, the buffer grows to 302, and the second call gives 300, to which the
    // text is cut.
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(length + 1);
  }
}

}  // namespace

// The Windows functions write `error` only on failure, so a caller should pass in a cleared one.
std::string TemporaryFolder(std::error_code& error) {
  std::wstring folder = Filled([](DWORD size, wchar_t* buffer) { return GetTempPathW(size, buffer); });
  if (folder.empty()) {
    error = LastError();
    return std::string();
  }
  // Without its closing separator, unless it is a drive's root.
  if (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return AbsolutePathOf(NarrowPath(folder.c_str()), error);
}

std::string AbsolutePathOf(const std::string& path, std::error_code& error) {
  const std::wstring wide = WidePath(path);
  // The path is worked out from its text and the current folder; nothing of that name has to
  // exist.
  std::wstring absolute = Filled(
      [&wide](DWORD size, wchar_t* buffer) { return GetFullPathNameW(wide.c_str(), size, buffer, nullptr); });
  if (absolute.empty()) {
    error = LastError();
    return std::string();
  }
  return NarrowPath(absolute.c_str());
}

std::string CurrentFolder(std::error_code& error) {
  std::wstring folder = Filled([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
  if (folder.empty()) error = LastError();
  return NarrowPath(folder.c_str());
}

void SetCurrentFolder(const std::string& path, std::error_code& error) {
  if (!SetCurrentDirectoryW(WidePath(path).c_str())) error = LastError();
}

bool CreateFolder(const std::string& path, std::error_code& error) {
  if (CreateDirectoryW(WidePath(path).c_str(), nullptr)) return true;
  // An existing name is reported by false alone, so a caller can tell it from a real failure.
  if (GetLastError() != ERROR_ALREADY_EXISTS) error = LastError();
  return false;
}

void RemoveFolderTree(const std::string& path) {
  // The entries are collected and the search closed before the first deletion, so removing them
  // cannot disturb the listing.
  for (const FolderEntry& entry : FolderEntries(path)) {
    const std::string inside = PathIn(path, entry.name);
    // A link inside never has isFolder set, so the recursion does not enter its target.
    if (entry.isFolder) {
      RemoveFolderTree(inside);
    } else if (!DeleteFileW(WidePath(inside).c_str())) {
      RemoveDirectoryW(WidePath(inside).c_str());  // a link to a folder
    }
  }
  // Succeeds only on an empty folder, so it comes last; if something inside could not be removed,
  // the folder stays too.
  RemoveDirectoryW(WidePath(path).c_str());
}

std::string PathIn(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  // "C:\" and "a" give "C:\a", and "C:\tmp" and "a" give "C:\tmp\a".
  return folder + (last == '\\' || last == '/' ? "" : "\\") + name;
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsRegularFilePath(const std::string& path) {
  // The backup flag lets a folder be opened too, to be ruled out by its attributes below. The open
  // follows links, so the target is what gets judged.
  HANDLE file = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info = {};
  const bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(file);
  return regular;
}

std::vector<FolderEntry> FolderEntries(const std::string& folder) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(WidePath(PathIn(folder.empty() ? "." : folder, "*")).c_str(), &found);
  // A folder that cannot be read gives the same empty list as one with nothing in it.
  if (search == INVALID_HANDLE_VALUE) return entries;
  // FindFirstFileW has already filled in the first entry, so the body runs before FindNextFileW is
  // asked for another.
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // Any reparse point, junctions included, counts as a link, and both flags then stay false.
    const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries.push_back({NarrowPath(name.c_str()), isFolder && !link, !isFolder && !link});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

#else

namespace fs = std::filesystem;

std::string TemporaryFolder(std::error_code& error) {
  fs::path folder = fs::temp_directory_path(error);
  if (!error) folder = fs::absolute(folder, error);
  return error ? std::string() : folder.u8string();
}

std::string AbsolutePathOf(const std::string& path, std::error_code& error) {
  fs::path absolute = fs::absolute(fs::u8path(path), error);
  return error ? std::string() : absolute.u8string();
}

std::string CurrentFolder(std::error_code& error) {
  fs::path folder = fs::current_path(error);
  return error ? std::string() : folder.u8string();
}

void SetCurrentFolder(const std::string& path, std::error_code& error) {
  fs::current_path(fs::u8path(path), error);
}

bool CreateFolder(const std::string& path, std::error_code& error) {
  return fs::create_directory(fs::u8path(path), error);
}

void RemoveFolderTree(const std::string& path) {
  std::error_code ignored;
  // remove_all deletes a symbolic link itself and leaves its target alone.
  fs::remove_all(fs::u8path(path), ignored);
}

std::string PathIn(const std::string& folder, const std::string& name) {
  // The / operator drops the folder when the name is absolute: "/tmp" and "/a" give "/a". Names
  // should be plain entry names.
  return folder.empty() ? name : (fs::u8path(folder) / fs::u8path(name)).u8string();
}

bool PathExists(const std::string& path) {
  std::error_code ignored;
  // Follows links, so a link whose target is missing does not exist here.
  return fs::exists(fs::u8path(path), ignored);
}

bool IsRegularFilePath(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(fs::u8path(path), ignored);
}

std::vector<FolderEntry> FolderEntries(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::error_code error;
  // A folder that cannot be opened gives an empty list, and an error midway ends the loop with the
  // entries read so far.
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::u8path(folder), error), end;
       !error && it != end; it.increment(error)) {
    // The entry's type as reading the folder gave it on most file systems,
    // without a call per entry (a temporary folder may hold thousands).
    std::error_code ignored;
    // Asked first because is_directory and is_regular_file follow links: a link to a folder would
    // otherwise be listed as a folder.
    const bool link = it->is_symlink(ignored);
    entries.push_back({it->path().filename().u8string(), !link && it->is_directory(ignored),
                       !link && it->is_regular_file(ignored)});
  }
  return entries;
}

#endif
