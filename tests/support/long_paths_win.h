// Folders and files at paths longer than the ANSI file functions take, made, read and removed
// through the system's long form of a name ("\\?\" and wide characters): trees that the
// programs under test can only reach in part. Paths are absolute ANSI paths ("X:\...").
#pragma once
#include <string>

// BasePath (ending in "\") followed by folder names, so that the result has exactly Length
// characters (a double-byte character counting once, as the system counts) and no trailing
// "\"; the names are Fill repeated, at most 100 characters each.
std::string FolderPathOfLength(const std::string& basePath, size_t length, char fill = 'd');

// Makes Path and every missing folder above it.
bool MakeFoldersLong(const std::string& path);
// Writes Bytes to the file Path (created or replaced), making its folders.
bool WriteFileLong(const std::string& path, const std::string& bytes);
bool FileExistsLong(const std::string& path);
// The first folder from Root (ending in "\") down to Folder whose listing ("folder\*.*") the
// ANSI functions refuse, with its trailing "\"; empty when each one can be listed.
std::string FirstUnlistedFolder(const std::string& root, const std::string& folder);
// Removes the folder Path and everything below it.
void RemoveTreeLong(const std::string& path);
