// How long the reader takes to show a directory newest first (SortMode ByDate) when the
// entries' dates are days their months do not have (30 February), against the same
// directory with a real day (28 February): an archive of N empty stored entries (70,000 by
// default) is built in memory with the library's record writers and read by TArcUnZip,
// then SetSortMode(ByDate) is timed. Prints both times in milliseconds (wall clock, best of
// the runs).
//
// usage: date_sort_speed [ENTRIES] [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ziparchive/arc_unzip.h"

namespace {

// Entries named 00000000.htm and up, all of one DOS date-time, stored and empty.
std::unique_ptr<TMemoryStream> ArchiveOf(int entries, uint32_t dosDateTime) {
    auto m = std::make_unique<TMemoryStream>();
    std::vector<std::unique_ptr<TZipHeaderInfo>> headers;
    for (int i = 0; i < entries; ++i) {
        auto h = std::make_unique<TZipHeaderInfo>();
        char name[16];
        std::snprintf(name, sizeof name, "%08d.htm", i);
        h->SetFileName(name);
        h->CompressionMethod = 0;
        h->DateTime = dosDateTime;
        h->CRC32 = 0;
        h->WriteLocalHeader(m.get());
        headers.push_back(std::move(h));
    }
    const int64_t directory = m->GetPosition();
    for (auto& h : headers) h->WriteCentralHeader(m.get(), nullptr);
    TEndCentral e;
    e.SetEntriesThisDisk(static_cast<uint64_t>(entries));
    e.SetTotalEntries(static_cast<uint64_t>(entries));
    e.SetCentralSize(static_cast<uint64_t>(m->GetPosition() - directory));
    e.SetCentralOffset(directory);
    e.WriteEndCentral(m.get());
    return m;
}

double SortMilliseconds(TMemoryStream& archive, int entries, int runs) {
    using Clock = std::chrono::steady_clock;
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        TArcUnZip z(nullptr);
        archive.Seek(0, soBeginning);
        z.ReadZip(&archive);
        if (z.EntryCount() != entries) {
            std::fprintf(stderr, "read %d entries of %d\n", z.EntryCount(), entries);
            std::exit(1);
        }
        const auto start = Clock::now();
        z.SetSortMode(ByDate);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

uint32_t DosDate(uint32_t year, uint32_t month, uint32_t day) {
    return ((year - 1980) << 25) | (month << 21) | (day << 16) | (12u << 11);
}

}  // namespace

int main(int argc, char** argv) {
    int entries = 70000, runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            entries = std::atoi(argv[i]);
    }
    auto invalid = ArchiveOf(entries, DosDate(2021, 2, 30));
    auto valid = ArchiveOf(entries, DosDate(2021, 2, 28));
    std::printf("%d entries, ByDate: 30 February %.1f ms, 28 February %.1f ms\n", entries,
                SortMilliseconds(*invalid, entries, runs), SortMilliseconds(*valid, entries, runs));
    return 0;
}
