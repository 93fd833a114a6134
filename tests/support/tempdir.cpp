/*
 * Gives each TempDir a new scratch folder under the system's temporary area and removes that
 * folder and its contents when the object is destroyed. path_ ends in the platform separator, so
 * callers append names directly. ReadWholeFile and WriteWholeFile copy bytes unchanged and throw
 * when the file cannot be opened.
 */
#include "tests/support/tempdir.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "tests/support/long_paths_win.h"

TempDir::TempDir() {
    char base[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof base, base);
    // A result above MAX_PATH is the size the buffer would need, so it counts as a failure.
    if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetTempPathA failed");
    // The counter is shared by every TempDir in the process, and the process id keeps the names of
    // parallel test runs apart. A name that is already taken makes CreateDirectoryA fail, and the
    // next number is tried, up to 1000 attempts.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string p = std::string(base) + "pwtest" + std::to_string(GetCurrentProcessId()) + "_" +
                        std::to_string(++counter);
        if (CreateDirectoryA(p.c_str(), nullptr)) {
            path_ = p + "\\";
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

// The long form reaches folders too deep for the ANSI functions, which some tests make.
TempDir::~TempDir() { RemoveTreeLong(path_); }
#else
#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

TempDir::TempDir() {
    char tmpl[] = "/tmp/pwtestXXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = std::string(tmpl) + "/";
}

// FTW_DEPTH visits the contents before their folder, so remove() finds each folder empty. FTW_PHYS
// removes links themselves rather than what they point to. 16 caps the descriptors that nftw holds
// open.
TempDir::~TempDir() {
    nftw(
        path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}
#endif

std::string ReadWholeFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + name);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void WriteWholeFile(const std::string& name, const std::string& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + name);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
