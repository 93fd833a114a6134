// The parts of a set bound what a reader asks for. A directory split between two parts at
// any byte is read whole when the cut falls in a record's fixed 46 bytes (or between two
// records), and is a bad archive otherwise; either way no part past the last is asked for.
// An entry whose recorded size runs past the last part is damaged data: no disk or part
// past the set is asked for either. Crossed with part files and disks, KeepZipOpen and a
// component that read another set before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ziparchive/archive_builder.h"
#include "tests/ziparchive/zip_writer_support.h"
#include "ziparchive/arc_unzip.h"
#include "zipextract/unzip_run.h"

namespace {

// The parts of one set in a folder, named for a component, with every request kept.
class TParts {
public:
    TParts(std::string dir, TMultiMode mode) : Dir(std::move(dir)), Mode(mode) {}
    std::string Name(int n) const {
        return Mode == mmBlocks ? Dir + "part" + std::to_string(n) + ".zip"
                                : Dir + "disk" + std::to_string(n) + "\\set.zip";
    }
    void Put(int n, const std::string& bytes) const {
        ForceDirectories(ExtractFilePath(Name(n)));
        WriteFileBytes(Name(n), bytes);
    }
    void Attach(TArcUnZip& z) {
        z.SetMultiMode(Mode);
        z.SetCheckDiskLabels(false);
        if (Mode == mmBlocks)
            z.OnFileNameForSplitPart = [this](TObject*, AnsiString& f, int n, TSplitPartType) {
                Asked.push_back(n);
                f = Name(n);
            };
        else
            z.OnGetNextDisk = [this](TObject*, int n, AnsiString& f) {
                Asked.push_back(n);
                f = Name(n);
            };
    }
    int MostAsked() const { return Asked.empty() ? 0 : *std::max_element(Asked.begin(), Asked.end()); }

    std::string Dir;
    TMultiMode Mode;
    std::vector<int> Asked;
};

// The end record of a set whose directory starts at offset 0 of part StartPart (1-based)
// and whose last part is LastPart, with Records records on it.
void MakeSetEnd(std::string& lastPart, size_t endAt, int lastDisk, int startDisk, uint16_t records) {
    uint8_t* end = reinterpret_cast<uint8_t*>(&lastPart[endAt]);
    PutLE16(end + 4, static_cast<uint16_t>(lastDisk - 1));
    PutLE16(end + 6, static_cast<uint16_t>(startDisk - 1));
    PutLE16(end + 8, records);
    PutLE32(end + 16, 0);
}

TEST(PartSetBounds, ADirectorySplitAtAnyByteIsReadWholeOrRefusedWithinTheSet) {
    TempDir tmp;
    std::vector<TBuildEntry> entries;
    for (int i = 0; i < 6; ++i) entries.emplace_back("e" + std::to_string(i) + ".txt", "data of " + std::to_string(i));
    const TBuiltArchive built = BuildArchive(entries);
    const std::string& b = built.Bytes;
    const size_t dirStart = static_cast<size_t>(built.CentralOffset);
    const size_t dirEnd = static_cast<size_t>(built.EndOffset);
    // Where each cut falls: in a record's fixed part (or on its first byte), or past it.
    const auto wholeAfterCut = [&](size_t cut) {
        for (size_t k = 0; k < entries.size(); ++k) {
            const size_t at = static_cast<size_t>(built.CentralPositions[k]);
            const size_t next = k + 1 < entries.size() ? static_cast<size_t>(built.CentralPositions[k + 1]) : dirEnd;
            if (cut >= at && cut < next) return cut - at < kCentralHeaderFixed;
        }
        return true;
    };
    for (const TMultiMode mode : {mmBlocks, mmSpan}) {
        const std::string folder = WinDir(tmp) + (mode == mmBlocks ? "parts" : "disks") + "\\";
        TParts other(folder + "other\\", mode);
        other.Put(1, b.substr(0, dirStart));
        {
            std::string last = b.substr(dirStart);
            MakeSetEnd(last, dirEnd - dirStart, 2, 2, static_cast<uint16_t>(entries.size()));
            other.Put(2, last);
        }
        for (size_t cut = dirStart + 1; cut < dirEnd; ++cut) {
            TParts set(folder + "cut" + std::to_string(cut) + "\\", mode);
            set.Put(1, b.substr(0, dirStart));
            set.Put(2, b.substr(dirStart, cut - dirStart));
            std::string last = b.substr(cut);
            const uint16_t onLast = static_cast<uint16_t>(std::count_if(
                built.CentralPositions.begin(), built.CentralPositions.end(),
                [&](int64_t p) { return static_cast<size_t>(p) >= cut; }));
            MakeSetEnd(last, dirEnd - cut, 3, 2, onLast);
            set.Put(3, last);
            const bool whole = wholeAfterCut(cut);
            for (const bool keepOpen : {false, true}) {
                for (const bool reused : {false, true}) {
                    SCOPED_TRACE(std::string(mode == mmBlocks ? "part files" : "disks") + ", cut at " +
                                 std::to_string(cut - dirStart) + " of the directory" +
                                 (keepOpen ? ", KeepZipOpen" : "") + (reused ? ", reused" : ", fresh"));
                    TArcUnZip z(nullptr);
                    z.SetKeepZipOpen(keepOpen);
                    if (reused) {
                        other.Attach(z);
                        z.SetZipName(other.Name(2));
                        z.OpenZip();
                        ASSERT_EQ(z.EntryCount(), static_cast<int>(entries.size()));
                        z.CloseZip();
                    }
                    set.Asked.clear();
                    set.Attach(z);
                    z.SetZipName(set.Name(3));
                    if (whole) {
                        EXPECT_NO_THROW(z.OpenZip());
                        EXPECT_EQ(z.EntryCount(), static_cast<int>(entries.size()));
                        if (z.EntryCount() == static_cast<int>(entries.size())) {
                            EXPECT_EQ(z.Filename(5), "e5.txt");
                        }
                    } else {
                        EXPECT_THROW(z.OpenZip(), EBadZipFile);
                        EXPECT_EQ(z.EntryCount(), 0);
                        EXPECT_EQ(z.GetZipName(), "");
                    }
                    EXPECT_LE(set.MostAsked(), 3);
                    z.SetKeepZipOpen(false);
                    z.CloseZip();
                }
            }
        }
    }
}

// Two parts: the entries on the first, the directory on the second (the last); the stored
// entry long.bin records 10,000,000 bytes, so its data would run on past the last part.
// The run ends at that entry without asking for a part or disk the set does not have.
TEST(PartSetBounds, EntryDataPastTheLastPartAsksForNoPartBeyondTheSet) {
    TempDir tmp;
    const TBuiltArchive built = BuildArchive({{"before.htm", "kept"}, {"long.bin", std::string(3000, 'x')}});
    std::string b = built.Bytes;
    const auto put32 = [&](size_t at, uint32_t v) { PutLE32(reinterpret_cast<uint8_t*>(&b[at]), v); };
    for (const size_t field : {static_cast<size_t>(built.LocalOffsets[1]) + 18, static_cast<size_t>(built.LocalOffsets[1]) + 22,
                               static_cast<size_t>(built.CentralPositions[1]) + 20,
                               static_cast<size_t>(built.CentralPositions[1]) + 24})
        put32(field, 10000000u);
    const size_t dirStart = static_cast<size_t>(built.CentralOffset);
    for (const TMultiMode mode : {mmBlocks, mmSpan}) {
        for (const int workers : {0, 1, 8}) {
            SCOPED_TRACE(std::string(mode == mmBlocks ? "part files" : "disks") + ", workers " + std::to_string(workers));
            TParts set(WinDir(tmp) + (mode == mmBlocks ? "parts" : "disks") + std::to_string(workers) + "\\", mode);
            set.Put(1, b.substr(0, dirStart));
            std::string last = b.substr(dirStart);
            MakeSetEnd(last, static_cast<size_t>(built.EndOffset) - dirStart, 2, 2, 2);
            set.Put(2, last);
            TArcUnZip z(nullptr);
            set.Attach(z);
            z.SetZipName(set.Name(2));
            z.SetDestDir(set.Dir + "out");
            z.SetDoAll(true);
            z.SetOverwriteMode(Always);
            TUnZipRun run(z, false);
            run.SetWorkers(workers);
            try {
                run.UnZip();
                ADD_FAILURE() << "no exception";
            } catch (const EUserCanceled& e) {
                ADD_FAILURE() << "a disk the set does not have was asked for until the run gave up: " << e.Message;
            } catch (const Exception& e) {
                SUCCEED() << e.ClassName() << ": " << e.Message;
            }
            EXPECT_LE(set.MostAsked(), 2) << "asked for part " << set.MostAsked() << " of a set of 2";
            EXPECT_EQ(ReadFileBytes(set.Dir + "out\\before.htm"), "kept");
            EXPECT_FALSE(FileExists(set.Dir + "out\\long.bin"));
        }
    }
}

}  // namespace
