// Folders and paths through the system's own calls, for the front ends'
// private folders and temporary files. Paths are UTF-8 on every system.
// On Windows these are the wide Win32 functions: std::filesystem would put
// its locale and conversion code, about 1 MB, into each static program.
#pragma once

#include <string>
#include <system_error>
#include <vector>

// The system's temporary folder (TMPDIR, TEMP), made absolute.
std::string TemporaryFolder(std::error_code& error);

// `path` made absolute against the current folder.
std::string AbsolutePathOf(const std::string& path, std::error_code& error);

std::string CurrentFolder(std::error_code& error);
void SetCurrentFolder(const std::string& path, std::error_code& error);

// Makes the folder `path`. False with no error when something of that
// name exists already; false with the error when it cannot be made.
bool CreateFolder(const std::string& path, std::error_code& error);

// Removes `path` with everything in it, as far as it can; links are removed,
// never followed.
void RemoveFolderTree(const std::string& path);

// `name` in `folder`.
std::string PathIn(const std::string& folder, const std::string& name);

bool PathExists(const std::string& path);
// A regular file, or a link to one.
bool IsRegularFilePath(const std::string& path);

// What a folder holds, links as links (neither folder nor file).
struct FolderEntry {
  std::string name;
  bool isFolder = false;
  bool isRegularFile = false;
};
std::vector<FolderEntry> FolderEntries(const std::string& folder);
