// A handler that raises at any event of an extraction run ends UnZip with its exception,
// and the run puts back what it changed: KeepZipOpen as the caller set it, the archive
// closed unless that was on (so that it can be deleted), the flags, the sort mode, and an
// empty FilesList. Crossed with KeepZipOpen and workers 0/1/8.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/fileio.h"
#include "ziparchive/arc_unzip.h"
#include "ziparchive/file_utils.h"
#include "zipextract/unzip_run.h"
#include "tests/support/tempdir.h"
#include "tests/zipextract/zip_builder.h"

namespace {

// Opens the file with fmCreate, so an empty string still leaves an existing, empty file; the
// stream is closed when f leaves scope, before UnZip opens the archive.
void WriteBytes(const std::string& name, const std::string& bytes) {
    TFileStream f(name, fmCreate);
    if (!bytes.empty()) f.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string Page(size_t n, int salt) {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i) s += "line " + std::to_string(i * 3 + salt) + " of a page\n";
    s.resize(n);
    return s;
}

// One row per event. The flags shape the archive built for the row, and Arm runs after the loop's
// default settings, so what it sets wins: SetOverwriteMode(Prompt) replaces the Always set just
// before it.
struct TEventCase {
    const char* Name;
    // Sets the component up so that the event fires, with a handler that raises.
    std::function<void(TArcUnZip&, const std::string& dest)> Arm;
    bool Encrypted = false;        // the archive's entries are encrypted with "pw"
    bool BadCrc = false;           // the first entry's stored CRC is wrong
    bool UnknownMethod = false;    // the first entry has method 99
    bool NoEndRecord = false;      // the archive is cut before its directory
};

// Every handler throws this same message, so the catch can tell the handler's exception from any
// other exception UnZip raises.
[[noreturn]] void Raise() { throw Exception("raised by the handler"); }

// There are 14 cases, each run under 2 KeepZipOpen values, 3 worker counts and 2 sort modes, for
// 168 runs in all.
TEST(RaisingHandlers, EveryEventOfAnExtractionRunLeavesTheComponentAsTheCallerHadIt) {
    const std::vector<TEventCase> cases = {
        {"OnStartUnZipInfo", [](TArcUnZip& z, const std::string&) {
             z.OnStartUnZipInfo = [](TObject*, int, int64_t, bool&) { Raise(); };
         }},
        {"OnStartUnZip", [](TArcUnZip& z, const std::string&) {
             z.OnStartUnZip = [](TObject*, int, AnsiString&, bool&) { Raise(); };
         }},
        {"OnEndUnZip", [](TArcUnZip& z, const std::string&) {
             z.OnEndUnZip = [](TObject*, int, const AnsiString&) { Raise(); };
         }},
        {"OnFilePercentDone", [](TArcUnZip& z, const std::string&) {
             z.OnFilePercentDone = [](TObject*, int) { Raise(); };
         }},
        {"OnTotalPercentDone", [](TArcUnZip& z, const std::string&) {
             z.OnTotalPercentDone = [](TObject*, int) { Raise(); };
         }},
        {"OnPromptForOverwrite", [](TArcUnZip& z, const std::string& dest) {
             // A.htm already exists at the destination, so the first entry meets the overwrite
             // check and Prompt sends it to the handler.
             WriteBytes(dest + "\\a.htm", "there before");
             z.SetOverwriteMode(Prompt);
             z.OnPromptForOverwrite = [](TObject*, bool&, int, AnsiString&) { Raise(); };
         }},
        {"OnHandleMessage (overwrite prompt)", [](TArcUnZip& z, const std::string& dest) {
             // OnPromptForOverwrite stays unset, so the prompt can only surface through
             // OnHandleMessage.
             WriteBytes(dest + "\\a.htm", "there before");
             z.SetOverwriteMode(Prompt);
             z.OnHandleMessage = [](TObject*, int, const AnsiString&, const AnsiString&, uint32_t, int&) { Raise(); };
         }},
        {"OnSkippingFile", [](TArcUnZip& z, const std::string& dest) {
             WriteBytes(dest + "\\a.htm", "there before");
             // With Never the existing a.htm is not replaced, which is what fires OnSkippingFile.
             z.SetOverwriteMode(Never);
             z.OnSkippingFile = [](TObject*, TSkipReason, const AnsiString&, int, bool&) { Raise(); };
         }},
        {"OnBadPassword", [](TArcUnZip& z, const std::string&) {
             // The entries are encrypted with "pw" (Encrypted is true for this row), so "wrong"
             // fails the password check.
             z.Password = "wrong";
             z.OnBadPassword = [](TObject*, int, AnsiString&) { Raise(); };
         }, true},
        {"OnDecrypt", [](TArcUnZip& z, const std::string&) {
             // The right password lets extraction go on to the decrypt step, where the handler
             // raises.
             z.Password = "pw";
             z.OnDecrypt = [](TObject*, uint8_t*, int, const AnsiString&) { Raise(); };
         }, true},
        {"OnBadCRC", [](TArcUnZip& z, const std::string&) {
             z.OnBadCRC = [](TObject*, int32_t, int32_t, int) { Raise(); };
         }, false, true},
        {"OnHandleMessage (unknown method)", [](TArcUnZip& z, const std::string&) {
             z.OnHandleMessage = [](TObject*, int, const AnsiString&, const AnsiString&, uint32_t, int&) { Raise(); };
         }, false, false, true},
        {"OnInCompleteZip", [](TArcUnZip& z, const std::string&) {
             z.OnInCompleteZip = [](TObject*, TIncompleteZipMode&) { Raise(); };
         }, false, false, false, true},
        {"OnUnZipComplete", [](TArcUnZip& z, const std::string&) {
             z.OnUnZipComplete = [](TObject*, int) { Raise(); };
         }},
    };
    TempDir tmp;
    const std::string base = ReplaceSingleByteChar(tmp.Path(), '/', '\\');
    const std::string name = base + "a.zip";
    const std::string dest = base + "out";
    for (const TEventCase& c : cases) {
        std::vector<TTestEntry> entries = {{"a.htm", Page(70000, 1)}, {"b.htm", Page(300, 2)}, {"c.htm", Page(5000, 3)}};
        for (TTestEntry& e : entries) {
            e.Encrypt = c.Encrypted;
            e.Password = "pw";
        }
        if (c.BadCrc) entries[0].DeclaredCrc = 0x12345678;
        std::vector<TPlacement> where;
        std::string bytes = BuildZip(entries, &where);
        if (c.UnknownMethod) {
            // Offsets 8 and 10 are the ZIP compression-method fields of the local and central
            // headers. Both get the low byte 99, so the method is unknown whichever header is
            // read.
            bytes[static_cast<size_t>(where[0].LocalHeader + 8)] = 99;
            bytes[static_cast<size_t>(where[0].CentralHeader + 10)] = 99;
        }
        // Cutting at the first central header drops the central directory and the end record and
        // keeps only the local entries.
        if (c.NoEndRecord) bytes.resize(static_cast<size_t>(where[0].CentralHeader));
        for (const bool keepOpen : {false, true}) {
            for (const int workers : {0, 1, 8}) {
                for (const TZipSortMode sort : {ByNone, ByName}) {
                    SCOPED_TRACE(std::string(c.Name) + (keepOpen ? ", KeepZipOpen" : "") + ", workers " +
                                 std::to_string(workers) + (sort == ByName ? ", ByName" : ""));
                    // Each run starts alike: the folder exists, earlier output is gone, so only
                    // the a.htm that Arm writes is present, and the archive is rewritten because
                    // the previous run deleted it.
                    ForceDirectories(dest);
                    RemoveFile(dest + "\\a.htm");
                    RemoveFile(dest + "\\b.htm");
                    RemoveFile(dest + "\\c.htm");
                    WriteBytes(name, bytes);
                    // A fresh component for each run, so state left by an earlier raising run
                    // cannot carry over.
                    TArcUnZip z(nullptr);
                    z.SetZipName(name);
                    z.SetDestDir(dest);
                    z.SetDoAll(true);
                    z.SetOverwriteMode(Always);
                    z.SetKeepZipOpen(keepOpen);
                    z.SetSortMode(sort);
                    c.Arm(z, dest);
                    TUnZipRun run(z, false);
                    run.SetWorkers(workers);
                    bool raised = false;
                    try {
                        run.UnZip();
                    } catch (const Exception& e) {
                        // Only the handler's own message counts. Any other exception fails the run
                        // and reports its class name.
                        raised = e.Message == "raised by the handler";
                        if (!raised) ADD_FAILURE() << e.ClassName() << ": " << e.Message;
                    }
                    EXPECT_TRUE(raised);
                    EXPECT_EQ(z.GetKeepZipOpen(), keepOpen);
                    // Both flags must be cleared and FilesList emptied even though UnZip ended
                    // with an exception.
                    EXPECT_FALSE(z.GetReadingFlag());
                    EXPECT_FALSE(z.GetBusyFlag());
                    EXPECT_EQ(z.GetFilesList()->Count(), 0);
                    EXPECT_EQ(z.GetSortMode(), sort);
                    if (!keepOpen) {
                        EXPECT_EQ(z.GetArchiveStream(), nullptr);
                        // An exclusive read-write open fails while any handle to the archive is
                        // still open, so this checks the file itself and not just the null stream
                        // pointer.
                        bool exclusive = false;
                        try {
                            TFileStream f(name, fmOpenReadWrite | fmShareExclusive);
                            exclusive = true;
                        } catch (const Exception& e) {
                            ADD_FAILURE() << "the archive is still open: " << e.Message;
                        }
                        EXPECT_TRUE(exclusive);
                    }
                    // Closing with KeepZipOpen off releases the archive in the keepOpen runs too.
                    // RemoveFile returning true shows no handle is left.
                    z.SetKeepZipOpen(false);
                    z.CloseZip();
                    EXPECT_TRUE(RemoveFile(name));
                }
            }
        }
    }
}

}  // namespace
