// ziptool list ARCHIVE: exit status 1, after the listing, when records of the directory name
// no entry found in the archive (one line on standard error says how many).
#include <cstdio>

#include "tools/ziptool/commands.h"
#include "tools/ziptool/listing.h"

int CmdList(const TArgs& args) {
    if (args.size() != 1) throw EUsage();
    uint64_t unmatched = 0;
    WriteOut(ListArchive(args[0], &unmatched));
    if (unmatched == 0) return 0;
    std::fflush(stdout);
    std::fprintf(stderr, "ziptool: %llu records of the directory name no entry found in the archive\n",
                 static_cast<unsigned long long>(unmatched));
    return 1;
}
