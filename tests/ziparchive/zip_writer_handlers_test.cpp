// A handler that raises at any event of a writer run ends Zip with its exception, and the
// run puts back what it changed: KeepZipOpen as the caller set it, the archive closed
// unless that was on, the flags and FilesList; it leaves no temporary file, an archive being
// replaced stays as it was unless the run had completed it, and a new one exists only then.
// Crossed with a new and a replaced archive, part files, KeepZipOpen, the reading threads
// and a fresh or reused component.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ziparchive/zip_writer_support.h"
#include "ziparchive/arc_zip.h"
#include "ziparchive/file_utils.h"
#include "ziparchive/multi_zip_info.h"

namespace {

// The fixed message lets the catch below tell this handler's exception apart from any other
// exception the run might raise.
[[noreturn]] void Raise() { throw Exception("raised by the handler"); }

// The order must match kOutputNames, which is indexed by these values to label each combination in
// SCOPED_TRACE.
enum TOutput { oNew, oReplaced, oParts };
const char* const kOutputNames[] = {"new archive", "replaced archive", "part files"};

// Arm installs the raising handler on a component, together with any setting the event needs in
// order to fire at all; Outputs lists the output kinds in which that event can occur.
struct TEventCase {
    const char* Name;
    std::function<void(TArcZip&)> Arm;
    std::vector<TOutput> Outputs;
    bool AfterComplete = false;   // the event comes once the archive is in place
};

// Each case runs once per combination of its outputs, KeepZipOpen off and on, 1 and 8 reading
// threads, and a fresh or reused component, so a case with three outputs makes 24 runs.
TEST(WriterHandlers, EveryEventOfAWriterRunLeavesTheComponentAsTheCallerHadIt) {
    const std::vector<TEventCase> cases = {
        {"OnRecursingFile", [](TArcZip& z) { z.OnRecursingFile = [](TObject*, const AnsiString&) { Raise(); }; },
         {oNew, oReplaced, oParts}},
        {"OnStartZipInfo",
         [](TArcZip& z) { z.OnStartZipInfo = [](TObject*, int, int64_t, TEndCentral&, bool&) { Raise(); }; },
         {oNew, oReplaced, oParts}},
        {"OnStartZip", [](TArcZip& z) {
             z.OnStartZip = [](TObject*, const AnsiString&, TZipHeaderInfo&, bool&) { Raise(); };
         }, {oNew, oReplaced, oParts}},
        {"OnEndZip", [](TArcZip& z) {
             z.OnEndZip = [](TObject*, const AnsiString&, int64_t, int64_t, int64_t) { Raise(); };
         }, {oNew, oReplaced, oParts}},
        {"OnFilePercentDone", [](TArcZip& z) { z.OnFilePercentDone = [](TObject*, int) { Raise(); }; },
         {oNew, oReplaced, oParts}},
        {"OnTotalPercentDone", [](TArcZip& z) { z.OnTotalPercentDone = [](TObject*, int) { Raise(); }; },
         {oNew, oReplaced, oParts}},
        {"OnNoSuchFile", [](TArcZip& z) {
             // The path does not exist, so adding it makes the writer call OnNoSuchFile.
             z.GetFilesList()->Add("Z:\\no\\such\\file.txt");
             z.OnNoSuchFile = [](TObject*, const AnsiString&) { Raise(); };
         }, {oNew, oReplaced, oParts}},
        {"OnSkippingFile", [](TArcZip& z) {
             // Excluding *.bin makes b.bin a skipped file, which is what fires OnSkippingFile.
             z.GetExcludeList()->Add("*.bin");
             z.OnSkippingFile = [](TObject*, TSkipReason, const AnsiString&, int, bool&) { Raise(); };
         }, {oNew, oReplaced, oParts}},
        {"OnEncrypt", [](TArcZip& z) {
             // Only an encrypted run calls OnEncrypt, so a password is set.
             z.Password = "pw";
             z.OnEncrypt = [](TObject*, uint8_t*, int, const AnsiString&) { Raise(); };
         }, {oNew, oReplaced, oParts}},
        {"OnUpdate", [](TArcZip& z) { z.OnUpdate = [](TObject*, TUpdateAction, int) { Raise(); }; }, {oReplaced}},
        {"OnFileNameForSplitPart", [](TArcZip& z) {
             // The handler raises only from part 2 on, so the first part is already written when
             // the run fails; part 1 gets its name by appending to the name it is given.
             z.OnFileNameForSplitPart = [](TObject*, AnsiString& f, int n, TSplitPartType) {
                 if (n > 1) Raise();
                 f += ".zip.z01";
             };
         }, {oParts}},
        {"OnStartSpanCopy",
         [](TArcZip& z) { z.OnStartSpanCopy = [](TObject*, const AnsiString&, int64_t) { Raise(); }; }, {oParts}},
        {"OnDisposeFile", [](TArcZip& z) {
             // Dispose must be on for OnDisposeFile to be called at all.
             z.SetDispose(true);
             z.OnDisposeFile = [](TObject*, const AnsiString&, bool& skip) {
                 // skip is set before the raise so that the site's files are kept, since every
                 // later combination zips them again.
                 skip = true;
                 Raise();
             };
         }, {oNew, oReplaced, oParts}, true},
        {"OnZipComplete", [](TArcZip& z) { z.OnZipComplete = [](TObject*, int) { Raise(); }; },
         {oNew, oReplaced, oParts}, true},
    };
    TempDir tmp;
    const std::string site = WinDir(tmp) + "site\\";
    const std::string temp = WinDir(tmp) + "temp\\";
    const std::string archive = WinDir(tmp) + "set.zip";
    ForceDirectories(temp);
    MakeTree(site, {{"a.txt", TextBytes(90000, 1)}, {"b.bin", RandomBytes(7000, 2)}, {"c.txt", TextBytes(3000, 3)}});
    for (const TEventCase& c : cases) {
        for (const TOutput output : c.Outputs) {
            for (const bool keepOpen : {false, true}) {
                for (const int threads : {1, 8}) {
                    for (const bool reused : {false, true}) {
                        SCOPED_TRACE(std::string(c.Name) + ", " + kOutputNames[output] + (keepOpen ? ", KeepZipOpen" : "") +
                                     ", threads " + std::to_string(threads) + (reused ? ", reused" : ", fresh"));
                        // This removes what the previous combination left, meaning the archive and
                        // any part file whose name starts with "set.".
                        for (const std::string& f : FilesIn(WinDir(tmp), "set.*")) RemoveFile(WinDir(tmp) + f);
                        TArcZip z(nullptr);
                        z.SetTempPath(temp);
                        z.SetKeepZipOpen(keepOpen);
                        z.SetWorkerThreads(threads);
                        // A reused component has already zipped once, and a replaced archive needs
                        // an existing archive, so either case runs a first, unarmed zip to the
                        // same name.
                        if (reused || output == oReplaced) {
                            UseBuilderSettings(z, site, archive, "", 6);
                            ASSERT_EQ(z.Zip(), 3);
                            // The archive of the first run is let go (KeepZipOpen holds it).
                            z.SetKeepZipOpen(false);
                            z.CloseZip();
                            z.SetKeepZipOpen(keepOpen);
                            // For the other outputs the first run's archive is removed and the
                            // name cleared, so that the armed run writes a new archive.
                            if (output != oReplaced) {
                                ASSERT_TRUE(RemoveFile(archive));
                                z.SetZipName("");
                            }
                        }
                        // These bytes are kept so it can be checked later that a failed
                        // replacement left the old archive byte for byte.
                        const std::string old = output == oReplaced ? ReadFileBytes(archive) : std::string();
                        UseBuilderSettings(z, site, archive, "", 6);
                        z.SetZipAction(zaReplace);
                        if (output == oParts) {
                            // With a 3000-byte block size, the run writes several parts, which is
                            // needed for the split-part and span-copy events.
                            z.GetMultiZipInfo()->SetBlockSize(3000);
                            z.SetMultiMode(mmBlocks);
                        }
                        // The raising handler is armed last, so the unarmed first run above
                        // finishes normally.
                        c.Arm(z);
                        bool raised = false;
                        try {
                            z.Zip();
                        } catch (const Exception& e) {
                            // Any exception other than the handler's own is reported by its class
                            // and message, rather than passing as the expected raise.
                            raised = e.Message == "raised by the handler";
                            if (!raised) ADD_FAILURE() << e.ClassName() << ": " << e.Message;
                        }
                        EXPECT_TRUE(raised);
                        EXPECT_EQ(z.GetKeepZipOpen(), keepOpen);
                        EXPECT_FALSE(z.GetReadingFlag());
                        EXPECT_FALSE(z.GetBusyFlag());
                        EXPECT_EQ(z.GetFilesList()->Count(), 0);
                        // The temporary folder must be empty, meaning no temporary file outlives
                        // the failed run.
                        EXPECT_EQ(FilesIn(temp, "*"), std::vector<std::string>());
                        // With KeepZipOpen on, the archive may rightly still be open, so the
                        // stream is checked only when it is off.
                        if (!keepOpen) {
                            EXPECT_EQ(z.GetArchiveStream(), nullptr);
                        }
                        // The archive is closed before listing, so the exclusive open below meets
                        // no handle of this component.
                        z.SetKeepZipOpen(false);
                        z.CloseZip();
                        const std::vector<std::string> left = FilesIn(WinDir(tmp), "set.*");
                        // Events after completion come once the archive is in place, so files
                        // remain; before that, a replaced archive must be unchanged and the only
                        // file, and a new archive or parts must leave nothing behind.
                        if (c.AfterComplete) {
                            EXPECT_FALSE(left.empty());
                        } else if (output == oReplaced) {
                            EXPECT_EQ(ReadFileBytes(archive), old);
                            EXPECT_EQ(left, std::vector<std::string>{"set.zip"});
                        } else {
                            EXPECT_EQ(left, std::vector<std::string>());
                        }
                        for (const std::string& f : left) {
                            {
                                // An exclusive open throws if any handle is still open on the
                                // file, so leftover handles fail the test here before the file is
                                // removed.
                                TFileStream exclusive(WinDir(tmp) + f, fmOpenReadWrite | fmShareExclusive);
                            }
                            EXPECT_TRUE(RemoveFile(WinDir(tmp) + f));
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
