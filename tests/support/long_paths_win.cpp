/*
 * Converts absolute ANSI paths to the wide "\\?\" long form so that folder chains, files and whole
 * trees can be made, tested and removed past the length the ANSI file functions accept. LongForm
 * turns each path given to the public functions into this form before MakeFolders or RemoveTree
 * sees it, and those two only take long-form names. FolderPathOfLength only builds a string and
 * touches no disk. FirstUnlistedFolder uses the ANSI listing function, so it finds the first
 * folder on a path that ANSI access cannot list.
 */
#include "tests/support/long_paths_win.h"

#include <windows.h>

#include <algorithm>

#include "classlib/sysutils.h"

namespace {

// The wide buffer is one longer than the byte count, which is enough because each byte gives at
// most one wide character. A failed conversion leaves an empty name, so the result is the bare
// prefix. Slashes become backslashes because the long form takes names as they are. Trailing
// backslashes are dropped, except in a three-character root such as "X:\". Example: "C:/t/a/"
// becomes "\\?\C:\t\a".
std::wstring LongForm(const std::string& path) {
    std::wstring wide(path.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &wide[0],
                                      static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    while (wide.size() > 3 && wide.back() == L'\\') wide.pop_back();
    return L"\\\\?\\" + wide;
}

// Index 7 is the first character after the seven characters of "\\?\X:\", so the drive root is
// never created. Each prefix that ends at a "\" or at the end of the name is created in turn, and
// a folder that already exists counts as made. Example: "\\?\C:\a\b" makes "\\?\C:\a" and then
// "\\?\C:\a\b".
bool MakeFolders(const std::wstring& longForm) {
    // Each "\" after the drive's root ends a folder of the chain.
    for (size_t i = 7; i <= longForm.size(); ++i)
        if (i == longForm.size() || longForm[i] == L'\\') {
            const std::wstring folder = longForm.substr(0, i);
            // Any other failure returns false at once and leaves in place the folders already
            // made.
            if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        }
    return true;
}

// Works depth first, because RemoveDirectoryW removes only empty folders. Errors are not reported:
// an entry that cannot be deleted just makes the final removal fail.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = fd.cFileName;
            // Skipping "." and ".." keeps the recursion from turning back on the folder itself or
            // on its parent.
            if (name == L"." || name == L"..") continue;
            const std::wstring full = folder + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                // A read-only file cannot be deleted, so its attributes are reset first.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

// A base path that already has Length characters or more comes back unchanged.
std::string FolderPathOfLength(const std::string& basePath, size_t length, char fill) {
    std::string path = basePath;
    for (size_t count = CharCount(path); count < length;) {
        const size_t room = length - count;
        size_t part = std::min<size_t>(room, 100);
        // Keeps the remaining room from being exactly one after a name, where only a trailing "\"
        // would fit. Example: room 101 gives a name of 99, then "\" and a one-character name.
        if (room > part && room - part < 2) --part;   // room for "\" and one more character
        path += std::string(part, fill);
        count += part;
        if (count < length) {
            path += "\\";
            ++count;
        }
    }
    return path;
}

bool MakeFoldersLong(const std::string& path) { return MakeFolders(LongForm(path)); }

bool WriteFileLong(const std::string& path, const std::string& bytes) {
    const std::wstring name = LongForm(path);
    // The parent folders are the long name up to its last "\". CREATE_ALWAYS replaces an existing
    // file.
    if (!MakeFolders(name.substr(0, name.rfind(L'\\')))) return false;
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as a failure, just as a failed call does.
    const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(h);
    return ok;
}

bool FileExistsLong(const std::string& path) {
    const DWORD a = GetFileAttributesW(LongForm(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The first value of end is the index of Root's trailing "\", so Root itself is listed first,
// followed by each deeper "\" in Folder and then Folder itself. Example: for root "C:\t\" and
// folder "C:\t\a", "C:\t\" is tried, then "C:\t\a\".
std::string FirstUnlistedFolder(const std::string& root, const std::string& folder) {
    for (size_t end = root.size() - 1; end <= folder.size(); ++end) {
        if (end < folder.size() && folder[end] != '\\') continue;
        const std::string dir = folder.substr(0, end) + "\\";
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "*.*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return dir;
        FindClose(h);
    }
    return std::string();
}

void RemoveTreeLong(const std::string& path) { RemoveTree(LongForm(path)); }
