/*
 * Picks and checks the file paths of a packing run and moves finished files into place. Unique
 * names come from FirstFreeName, which tries up to a thousand numbers and accepts a path only when
 * the system reports that no file has it. CanCreateFileAt then proves that a folder takes a new
 * file by making one and deleting it. ChooseTempArchivePath chains the two, PartialBookPath keeps
 * a temporary name no longer than the book's, and the resource stub and the final rename finish a
 * book.
 */
#include "builder/pack_files_win.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "classlib/fileio.h"
#include "classlib/resource_stream.h"

namespace {

// An empty folder stays empty, so the name appended to it is relative to the current directory.
AnsiString WithSeparator(const AnsiString& folder) {
    if (folder.empty() || EndsWithChar(folder, '\\') || EndsWithChar(folder, '/')) return folder;
    return folder + "\\";
}

// The first path that makeName(n) gives for changing numbers n and that names no file yet;
// empty after a thousand tries.
template <class MakeName>
AnsiString FirstFreeName(MakeName makeName) {
    // A static local belongs to one instantiation, so each lambda type passed in gets its own
    // counter. It is atomic, so threads calling at once draw different numbers.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const unsigned n = GetTickCount() ^ (++counter * 2654435761u);
        const AnsiString path = makeName(n);
        // Only ERROR_FILE_NOT_FOUND counts as free. Any other failure, such as a missing folder or
        // denied access, counts as taken, so an unreadable folder yields empty after a thousand
        // tries.
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND)
            return path;
    }
    return AnsiString();
}

// True when a new file can be made at path; the probe leaves nothing behind.
bool CanCreateFileAt(const AnsiString& path) {
    // CREATE_NEW fails when a file already has the name, so no existing file is ever opened.
    // Delete-on-close removes the probe when the handle closes, and the check below removes only
    // what survived.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    if (FileExists(path)) RemoveFile(path);
    return !FileExists(path);
}

}  // namespace

AnsiString GetDriversFolder() {
    char buf[256] = {0};
    const UINT n = GetWindowsDirectoryA(buf, 255);
    // On success n is the length without the terminator; 255 or more means the buffer was too
    // small, and the folder is then left empty.
    AnsiString folder = n > 0 && n < 255 ? AnsiString(buf, n) : AnsiString();
    if (!EndsWithChar(folder, '/') && !EndsWithChar(folder, '\\')) folder += "\\";
    folder += "drivers";
    if (!DirectoryExists(folder)) CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
}

AnsiString GetUserTempFolder() {
    char buf[MAX_PATH + 1] = {0};
    const DWORD n = GetTempPathA(sizeof buf, buf);
    // A value above MAX_PATH is the size the path would need, not a path.
    if (n == 0 || n > MAX_PATH) return AnsiString();
    return WithSeparator(AnsiString(buf, n));
}

AnsiString UniqueFileName(const AnsiString& folder, const AnsiString& prefix, const AnsiString& ext) {
    // The process id in the name keeps the names of different processes apart; FirstFreeName still
    // checks each one.
    const AnsiString base = WithSeparator(folder) + prefix + IntToHex(GetCurrentProcessId(), 4) + "-";
    return FirstFreeName([&](unsigned n) { return base + IntToHex(n, 8) + ext; });
}

AnsiString PartialBookPath(const AnsiString& book) {
    const AnsiString folder = ExtractFilePath(book);
    // The system measures a path in characters: an ASCII name of as many characters as the
    // book's own fits wherever the book's does.
    const size_t room = CharCount(ExtractFileName(book));
    // Example: "game.exe" has 8 characters, so there is no ".tmp", 7 digits and mask 0xFFFFFFF,
    // giving a name such as "~1A2B3C4" of 8 characters.
    const bool withExt = room >= 13;   // "~", eight digits, ".tmp"
    const int digits = static_cast<int>(std::min<size_t>(8, room > 1 ? room - 1 : 1));
    // Eight digits take the full mask directly, because shifting 1u by 32 is undefined.
    const unsigned mask = digits >= 8 ? ~0u : (1u << (4 * digits)) - 1;
    return FirstFreeName(
        [&](unsigned n) { return folder + "~" + IntToHex(n & mask, digits) + (withExt ? ".tmp" : ""); });
}

AnsiString ChooseTempArchivePath(const AnsiString& preferredFolder, const AnsiString& fallbackFolder,
                                 const AnsiString& bookName) {
    if (!preferredFolder.empty()) {
        const AnsiString path = WithSeparator(preferredFolder) + bookName + ".tmp";
        // Deleting first is what lets the header promise that no file of that name exists on
        // return; if deletion fails, FileExists keeps the path from being chosen.
        if (FileExists(path)) RemoveFile(path);   // left by an earlier run
        if (!FileExists(path) && CanCreateFileAt(path)) return path;
    }
    if (fallbackFolder.empty()) return AnsiString();
    // Up to ten unique names are tried, each proven writable before it is returned.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const AnsiString path = UniqueFileName(fallbackFolder, "pagewrap-", ".tmp");
        if (path.empty()) break;
        if (CanCreateFileAt(path)) return path;
    }
    return AnsiString();
}

bool ExtractPlayerResource(const char* resType, const char* resName, const AnsiString& fileName) {
    bool created = false;
    try {
        TResourceStream stub(nullptr, resName, resType);
        TFileStream file(fileName, fmCreate);
        // This is set only once the file is open, so a missing resource never deletes an existing
        // file at fileName. When copying throws, the stream's destructor closes the file before it
        // is removed below.
        created = true;
        stub.SaveToStream(&file);
        return true;
    } catch (...) {
    }
    if (created) RemoveFile(fileName);
    return false;
}

bool ReplaceFileByRename(const AnsiString& from, const AnsiString& to) {
    // Without MOVEFILE_COPY_ALLOWED this is only a rename on one volume, which is why the partial
    // book sits in the book's own folder. MOVEFILE_WRITE_THROUGH makes the call return only once
    // the move is flushed to disk.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
