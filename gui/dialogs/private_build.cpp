/*
 * Runs BuildRom with a temporary folder as the working directory, then restores the old directory
 * and clears the folder away. The working directory belongs to the whole process, so relative
 * paths used on other threads during a build would resolve there too.
 */
#include "gui/dialogs/private_build.h"

#include <windows.h>

#include <string>

#include "builder/build_rom.h"

namespace {

std::string AbsolutePath(const char* path)
{
    // The size query counts the terminator, the second call does not: for "C:\a.txt" needed is 9
    // and length is 8.
    DWORD needed = ::GetFullPathNameA(path, 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::string absolute(needed, '\0');
    DWORD length = ::GetFullPathNameA(path, needed, &absolute[0], nullptr);
    if (length == 0 || length >= needed)
        return path;
    absolute.resize(length);
    return absolute;
}

std::string CurrentDirectory()
{
    DWORD needed = ::GetCurrentDirectoryA(0, nullptr);
    std::string directory(needed, '\0');
    DWORD length = ::GetCurrentDirectoryA(needed, &directory[0]);
    // A failed or outgrown query gives an empty string, which makes the caller stay where it is.
    directory.resize(length < needed ? length : 0);
    return directory;
}

// Creates a new, empty folder under the temporary folder; empty on failure.
std::string CreatePrivateFolder()
{
    char temp[MAX_PATH + 1];
    DWORD length = ::GetTempPathA(sizeof temp, temp);
    if (length == 0 || length > MAX_PATH)
        return std::string();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string folder = std::string(temp) + "quillark-" +
                             std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(::GetTickCount() + attempt);
        if (::CreateDirectoryA(folder.c_str(), nullptr))
            return folder;
        // Only a name already taken is worth another attempt with the next number; other errors
        // end the search.
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return std::string();
}

}  // namespace

int BuildRomInPrivateFolder(const char* sourcePath, const char* outputPath, int flags)
{
    // Both paths must be resolved before the directory changes, or relative ones would point into
    // the private folder.
    std::string source = AbsolutePath(sourcePath);
    std::string output = AbsolutePath(outputPath);
    std::string folder = CreatePrivateFolder();
    std::string previous = CurrentDirectory();
    bool moved = !folder.empty() && !previous.empty() && ::SetCurrentDirectoryA(folder.c_str());

    // Without a private folder the build runs where the program is; it may
    // then fail on its temporary files and say so.
    int result = BuildRom(source.c_str(), output.c_str(), flags);

    // Comes before the removal because Windows does not remove a folder that is a process's
    // working directory.
    if (moved)
        ::SetCurrentDirectoryA(previous.c_str());
    // RemoveDirectoryA takes only an empty folder, so the files are deleted first.
    if (!folder.empty()) {
        ::DeleteFileA((folder + "\\tagstrip.tmp").c_str());
        ::DeleteFileA((folder + "\\unwrap.tmp").c_str());
        ::RemoveDirectoryA(folder.c_str());
    }
    return result;
}
