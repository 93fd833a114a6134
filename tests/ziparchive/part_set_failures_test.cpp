// Reading the directory of a set of part files or disks when a part is missing, a disk
// prompt is cancelled, or a directory record is cut where no part can complete it. A read
// that fails leaves no directory behind (nothing read so far is trusted later, by the
// reader or by an extraction), and no disk or part past the set's last is asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/ziparchive/archive_builder.h"
#include "tests/ziparchive/zip_writer_support.h"
#include "ziparchive/arc_zip.h"
#include "ziparchive/multi_zip_info.h"
#include "zipextract/unzip_run.h"

namespace {

// The disks or parts of one set in a folder, and the requests a component makes for them.
class TPartSet {
public:
    TPartSet(std::string dir, TMultiMode mode) : Dir(std::move(dir)), Mode(mode) {}
    std::string Name(int n) const {
        return Mode == mmBlocks ? Dir + "part" + std::to_string(n) + ".zip"
                                : Dir + "disk" + std::to_string(n) + "\\set.zip";
    }
    std::string Last() const { return Name(Parts()); }
    int Parts() const {
        int n = 0;
        while (FileExists(Name(n + 1))) ++n;
        return n;
    }
    // Names the disks or parts for a component (a reader checks no labels); the request for
    // disk Cancelled is answered with no name, as a cancelled prompt is. Every request
    // goes into Asked.
    void Attach(TArcUnZip& c) {
        c.SetMultiMode(Mode);
        c.SetCheckDiskLabels(false);
        if (Mode == mmBlocks) {
            c.OnFileNameForSplitPart = [this](TObject*, AnsiString& f, int n, TSplitPartType) {
                Asked.push_back(n);
                f = Name(n);
            };
        } else {
            c.OnGetNextDisk = [this](TObject*, int n, AnsiString& f) {
                Asked.push_back(n);
                f = n == Cancelled ? AnsiString() : AnsiString(Name(n));
                if (!f.empty()) ForceDirectories(ExtractFilePath(f));
            };
        }
    }
    // Writes the files of Site as the set: small parts, a comment on every entry and one
    // on the archive.
    void Write(const std::string& site) {
        ForceDirectories(Dir);
        TSmallDiskZip w;
        w.Room = 420;
        Attach(w);
        UseBuilderSettings(w, site, Mode == mmBlocks ? Dir + "set.zip" : Name(1), "", 6);
        w.GetMultiZipInfo()->SetBlockSize(420);
        w.SetMultiMode(Mode);
        w.OnStartZip = [](TObject*, const AnsiString& path, TZipHeaderInfo& h, bool&) {
            h.SetComment("comment of " + ExtractFileName(path));
        };
        w.OnStartZipInfo = [](TObject*, int, int64_t, TEndCentral& e, bool&) { e.SetComment("the set"); };
        ASSERT_EQ(w.Zip(), 24);
        Asked.clear();
    }
    void PutFile(int n, const std::string& bytes) const {
        ForceDirectories(ExtractFilePath(Name(n)));
        WriteFileBytes(Name(n), bytes);
    }

    std::string Dir;
    TMultiMode Mode;
    std::vector<int> Asked;
    int Cancelled = 0;
};

std::string PageName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "page%02d.htm", i);
    return name;
}

// What is asked of the component after the failed read.
enum TThen { tOpenZip, tFileComment, tZipComment, tUnZip };
const char* const kThenNames[] = {"OpenZip", "FileComment", "ZipComment", "UnZip"};

// A part in the middle of the directory is missing (part files, disks) or its disk prompt
// cancelled: the read fails as it should, and then the component holds no directory and no
// name; OpenZip, FileComment, ZipComment and UnZip (workers 0/1/8) find nothing to report
// or extract. With the part back, the same component reads all 24 entries. Crossed with
// KeepZipOpen and with a component that read another set before.
TEST(PartSetFailures, AFailedReadOfASetLeavesNoDirectoryBehind) {
    TempDir tmp;
    const std::string site = WinDir(tmp) + "site\\";
    std::map<std::string, std::string> files;
    for (int i = 0; i < 24; ++i) files[PageName(i)] = TextBytes(60 + static_cast<size_t>(i), static_cast<uint32_t>(i));
    MakeTree(site, files);

    struct TRow {
        const char* Label;
        TMultiMode Mode;
        bool Cancel;   // the prompt for the missing disk is cancelled (else the name given is not there)
    } rows[] = {{"part files, a part missing", mmBlocks, false},
                {"disks, a disk missing", mmSpan, false},
                {"disks, the prompt cancelled", mmSpan, true}};
    for (const TRow& row : rows) {
        const std::string folder = WinDir(tmp) + (row.Mode == mmBlocks ? "parts" : "disks") + "\\";
        TPartSet before(folder + "before\\", row.Mode), set(folder + "set\\", row.Mode);
        before.Write(site);
        set.Write(site);
        const int parts = set.Parts();
        int startDisk = 0;   // where the directory begins (1-based)
        {
            TArcUnZip probe(nullptr);
            set.Attach(probe);
            probe.SetZipName(set.Last());
            probe.OpenZip();
            ASSERT_EQ(probe.EntryCount(), 24);
            startDisk = static_cast<int>(probe.GetEndRecord()->GetCentralStartDisk()) + 1;
            probe.CloseZip();
        }
        const int missing = startDisk + 1;   // the directory goes on there
        ASSERT_LT(missing, parts) << "the directory must span three parts";
        const std::string missingBytes = ReadFileBytes(set.Name(missing));

        for (const bool keepOpen : {false, true}) {
            for (const bool reused : {false, true}) {
                for (const TThen then : {tOpenZip, tFileComment, tZipComment, tUnZip}) {
                    for (const int workers : then == tUnZip ? std::vector<int>{0, 1, 8} : std::vector<int>{0}) {
                        SCOPED_TRACE(std::string(row.Label) + (keepOpen ? ", KeepZipOpen" : "") +
                                     (reused ? ", reused" : ", fresh") + ", then " + kThenNames[then] +
                                     (then == tUnZip ? " with " + std::to_string(workers) + " workers" : ""));
                        TArcUnZip z(nullptr);
                        z.SetKeepZipOpen(keepOpen);
                        if (reused) {
                            before.Attach(z);
                            z.SetZipName(before.Last());
                            z.OpenZip();
                            ASSERT_EQ(z.EntryCount(), 24);
                            z.CloseZip();
                        }
                        RemoveFile(set.Name(missing));
                        set.Cancelled = row.Cancel ? missing : 0;
                        set.Attach(z);
                        z.SetZipName(set.Name(parts));
                        if (row.Mode == mmBlocks)
                            EXPECT_THROW(z.OpenZip(), EFOpenError);
                        else
                            EXPECT_THROW(z.OpenZip(), EUserCanceled);
                        EXPECT_EQ(z.EntryCount(), 0);
                        EXPECT_EQ(z.GetZipName(), "");
                        EXPECT_EQ(z.GetArchiveStream(), nullptr);

                        const std::string out = folder + "out\\";
                        switch (then) {
                        case tOpenZip:
                            EXPECT_ANY_THROW(z.OpenZip());
                            EXPECT_EQ(z.EntryCount(), 0);
                            break;
                        case tFileComment:
                            EXPECT_THROW(z.FileComment(0), EListError);
                            break;
                        case tZipComment:
                            EXPECT_EQ(z.ZipComment(), "");
                            break;
                        case tUnZip: {
                            z.SetDestDir(out);
                            z.SetDoAll(true);
                            z.SetOverwriteMode(Always);
                            TUnZipRun run(z, false);
                            run.SetWorkers(workers);
                            EXPECT_ANY_THROW(run.UnZip());
                            EXPECT_EQ(FilesIn(out, "*.htm"), std::vector<std::string>());
                            break;
                        }
                        }
                        EXPECT_EQ(z.EntryCount(), 0);

                        // The part back: the same component reads the whole set.
                        set.PutFile(missing, missingBytes);
                        set.Cancelled = 0;
                        set.Attach(z);
                        z.SetZipName(set.Name(parts));
                        z.OpenZip();
                        EXPECT_EQ(z.EntryCount(), 24);
                        EXPECT_EQ(z.FileComment(5), "comment of " + PageName(5));
                        EXPECT_EQ(z.ZipComment(), "the set");
                        z.SetKeepZipOpen(false);
                        z.CloseZip();
                        for (const std::string& f : FilesIn(out, "*.htm")) RemoveFile(out + f);
                    }
                }
            }
        }
    }
}

// An eight-part set whose directory begins on part 7 and ends on part 8, part 7 ending
// Cut bytes into a record whose rest is not on part 8 (which begins with the next record).
// Whatever the cut, the record cannot be whole: the read is EBadZipFile, leaves no
// directory, and asks for no part or disk past the eighth. Crossed with part files and
// disks, KeepZipOpen, and a component that read the set whole before.
TEST(PartSetFailures, ARecordCutOnTheSecondToLastPartIsABadArchive) {
    TempDir tmp;
    std::vector<TBuildEntry> entries;
    for (int i = 0; i < 12; ++i) entries.emplace_back("e" + std::to_string(i + 10) + ".txt", "data " + std::to_string(i));
    const TBuiltArchive built = BuildArchive(entries);
    const std::string& b = built.Bytes;
    const size_t k = 5;   // the record that is cut
    const size_t dataEnd = static_cast<size_t>(built.CentralOffset);
    const size_t cutRecord = static_cast<size_t>(built.CentralPositions[k]);
    const size_t nextRecord = static_cast<size_t>(built.CentralPositions[k + 1]);
    const size_t endRecord = static_cast<size_t>(built.EndOffset);

    // Parts 1 to 6: the entries' data; part 7: the records before the cut one and Cut bytes
    // of it (Cut = its whole length for the intact set); part 8: the records after it and the
    // end record, which names part 8 as its own and part 7 as the directory's first.
    const auto writeSet = [&](const TPartSet& set, size_t cut) {
        for (int n = 1; n <= 6; ++n) {
            const size_t from = dataEnd * static_cast<size_t>(n - 1) / 6, to = dataEnd * static_cast<size_t>(n) / 6;
            set.PutFile(n, b.substr(from, to - from));
        }
        set.PutFile(7, b.substr(dataEnd, cutRecord - dataEnd) + b.substr(cutRecord, cut));
        std::string last = b.substr(nextRecord, endRecord - nextRecord) + b.substr(endRecord);
        uint8_t* end = reinterpret_cast<uint8_t*>(&last[endRecord - nextRecord]);
        PutLE16(end + 4, 7);                                            // this disk
        PutLE16(end + 6, 6);                                            // the directory's first
        PutLE16(end + 8, static_cast<uint16_t>(entries.size() - k - 1));   // records on this disk
        PutLE32(end + 16, 0);                                           // offset on part 7
        set.PutFile(8, last);
    };

    const size_t whole = nextRecord - cutRecord;
    const size_t cuts[] = {4, 20, 30, 45, 46 + 3};
    for (const TMultiMode mode : {mmBlocks, mmSpan}) {
        const std::string folder = WinDir(tmp) + (mode == mmBlocks ? "parts" : "disks") + "\\";
        TPartSet intact(folder + "intact\\", mode);
        writeSet(intact, whole);
        for (const size_t cut : cuts) {
            TPartSet set(folder + "cut" + std::to_string(cut) + "\\", mode);
            writeSet(set, cut);
            for (const bool keepOpen : {false, true}) {
                for (const bool reused : {false, true}) {
                    SCOPED_TRACE(std::string(mode == mmBlocks ? "part files" : "disks") + ", cut " +
                                 std::to_string(cut) + " bytes into the record" + (keepOpen ? ", KeepZipOpen" : "") +
                                 (reused ? ", reused" : ", fresh"));
                    TArcUnZip z(nullptr);
                    z.SetKeepZipOpen(keepOpen);
                    if (reused) {
                        intact.Attach(z);
                        z.SetZipName(intact.Name(8));
                        z.OpenZip();
                        ASSERT_EQ(z.EntryCount(), static_cast<int>(entries.size()));
                        z.CloseZip();
                    }
                    set.Asked.clear();
                    set.Attach(z);
                    z.SetZipName(set.Name(8));
                    try {
                        z.OpenZip();
                        ADD_FAILURE() << "no exception";
                    } catch (const EBadZipFile& e) {
                        EXPECT_EQ(e.Message, "Not a valid zip file!");
                    } catch (const Exception& e) {
                        ADD_FAILURE() << e.ClassName() << ": " << e.Message;
                    }
                    EXPECT_EQ(std::count_if(set.Asked.begin(), set.Asked.end(), [](int n) { return n > 8; }), 0);
                    EXPECT_EQ(z.EntryCount(), 0);
                    EXPECT_EQ(z.GetZipName(), "");
                }
            }
        }
    }
}

}  // namespace
