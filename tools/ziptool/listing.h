// The listing of `ziptool list`, kept apart from the program so that the native test suite
// can produce it too.
#pragma once
#include <cstdint>
#include <string>

#include "classlib/sysutils.h"

// One line per entry in central directory order: SIZE TAB COMPRESSED TAB CRC32 TAB METHOD
// TAB NAME, sizes in decimal, the CRC as 8 lower-case hex digits, the name as stored.
// Raises the archive library's exceptions for an archive that cannot be read. Unmatched,
// when given, receives the number of directory records that name no entry found in the
// archive (they have no line).
std::string ListArchive(const AnsiString& zipName, uint64_t* unmatched = nullptr);
