// The wildcard matcher and the recursive folder walk, on real folders.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "classlib/fileio.h"
#include "ziparchive/file_search.h"
#include "tests/ziparchive/scratch_files.h"
#ifdef _WIN32
#include "tests/support/long_paths_win.h"
#endif

namespace {

const std::string kTrailSlash = "\x81\x5C";   // 乗: trail byte "\"
const std::string kUpperTrail = "\x81\x41";   // a character whose trail byte is "A"
const std::string kLowerTrail = "\x81\x61";   // a different one whose trail byte is "a"
const std::string kGbk = "\xD6\xD0\xCE\xC4";  // 中文

// Each row runs IsMatch and expects the given result. Case is ignored ("*.txt" takes "A.TXT").
// "<!" and "<^" negate a class. A reversed range such as "<c-a>" matches neither of its ends. A
// "-" at the end of a class is literal. A class that is unterminated or empty never matches.
TEST(IsMatch, Table) {
    struct Case {
        std::string pattern, name;
        bool match;
    } cases[] = {
        {"*.txt", "A.TXT", true},
        {"*", "", true},
        {"*", "anything.at.all", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"<a-c>x", "bx", true},
        {"<!a-c>x", "bx", false},
        {"<!a-c>x", "zx", true},
        {"<^a-c>x", "zx", true},
        {"<c-a>x", "bx", false},
        {"<c-a>x", "cx", false},
        {"<abc>", "B", true},
        {"<a->", "-", true},
        {"*<0-9>.log", "123.log", true},
        {"*<0-9>.log", "a1.log", false},
        {"*<0-9>.log", ".log", true},
        {"abc*", "abc", true},
        {"a*<0-9>", "a", false},
        {"a*<0-9>", "a12", true},
        {"a*<0-9>", "a1b", false},
        {"<a-c", "a", false},
        {"<>", "a", false},
        {"<!>", "a", false},
        {"a*?", "ab", true},
        {"a*?", "a", false},
        {"*?", "x", true},
        {"*.*", "noext.", true},
        {"*.", "noext.", true},
        {"*.", "a.txt", false},
        {"*x*y", "axbxcy", true},
        {"*x*<0-9>y", "xaxy", true},   // the first "x" fails the digit run, the second fits
        {"*x<a-z>*<0-9>y", "xxa1y", true},
        // Code page 936 names: "?" is one character, case folding leaves trail bytes alone.
        {"*.txt", kGbk + ".TXT", true},
        {"?.txt", kGbk.substr(0, 2) + ".txt", true},
        {"??.txt", kGbk.substr(0, 2) + ".txt", false},
        {"??.txt", kGbk + ".txt", true},
        {kLowerTrail, kUpperTrail, false},
        {kUpperTrail + "*", kUpperTrail + "X", true},
        {"*" + kTrailSlash, "dir" + kTrailSlash, true},
        {"<" + kGbk + ">x", kGbk.substr(2, 2) + "x", true},
        {"<!" + kGbk + ">x", kGbk.substr(0, 2) + "x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// MatchPattern gives the reason a match ended rather than a bool. "ab" against "abc" ends with
// mrPatternEnded because name is left over. "*x" against "abc" ends with mrNameEnded because the
// star has used up the name before "x" is found. An unclosed or empty class is mrBadClass, not a
// mismatch.
TEST(IsMatch, ResultCodes) {
    EXPECT_EQ(MatchPattern("abc", "abc"), mrMatch);
    EXPECT_EQ(MatchPattern("ab", "abc"), mrPatternEnded);
    EXPECT_EQ(MatchPattern("abcd", "abc"), mrNameEnded);
    EXPECT_EQ(MatchPattern("*x", "abc"), mrNameEnded);
    EXPECT_EQ(MatchPattern("<x-z>bc", "abc"), mrClassMismatch);
    EXPECT_EQ(MatchPattern("abd", "abc"), mrCharMismatch);
    EXPECT_EQ(MatchPattern("a<bc", "abc"), mrBadClass);
    EXPECT_EQ(MatchPattern("a<!>c", "abc"), mrBadClass);
}

// With 2000 "a"s and ten stars, the work would explode if every way of splitting the name among
// the stars were tried. The five-second bound catches that blow-up; it is not a precise timing
// check.
TEST(IsMatch, ManyStarsStayFast) {
    std::string name(2000, 'a');
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(IsMatch("*a*a*a*a*a*a*a*a*a*b", name));
    EXPECT_TRUE(IsMatch("*a*a*a*a*a*a*a*a*a*a", name));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Each test gets a fresh temporary folder. Relative names are appended straight onto root, so root
// must end in a path delimiter. File creates the missing parent folders before writing.
class FolderWalk : public ::testing::Test {
protected:
    TempDir d;
    std::string root = WinDir(d);
    void File(const std::string& rel, const std::string& data = "x") {
        ASSERT_TRUE(ForceDirectories(ExtractFilePath(root + rel)));
        WriteFileBytes(root + rel, data);
    }
    void Dir(const std::string& rel) { ASSERT_TRUE(ForceDirectories(root + rel)); }

    // Collects each reported path relative to root. It also checks that the record's name is the
    // last path component, with a folder's trailing "\" dropped first. The 10000 cap keeps a walk
    // that never ends from hanging the test. Once the walk is over, path is left empty and
    // NextFile keeps returning false.
    std::vector<std::string> Walk(const std::string& dir, bool recurse, const std::string& pattern,
                                  uint32_t attr = faAnyFile) {
        TDirSearch search(dir, attr, recurse, pattern);
        std::vector<std::string> out;
        TSearchRec rec;
        std::string path;
        while (search.NextFile(rec, path)) {
            EXPECT_EQ(ExtractFileName(ExcludeTrailingPathDelimiter(path)), rec.Name);
            out.push_back(path.substr(root.size()));
            if (out.size() > 10000) break;
        }
        EXPECT_TRUE(path.empty());
        EXPECT_FALSE(search.NextFile(rec, path));   // stays over
        return out;
    }
};

// Walks that run once with plain names and once with code page 936 names.
class NamedFolderWalk : public FolderWalk, public ::testing::WithParamInterface<TTestNames> {
protected:
    void SetUp() override { SKIP_IF_GBK_UNAVAILABLE(); }
    const std::string trail = GetParam().Trail;   // ends in a trail byte "\" for the GBK run
};

// Folders are reported with a trailing "\", and an empty folder is still reported.
TEST_P(NamedFolderWalk, RecursiveWalkDeliversEachFolderBeforeItsContents) {
    File("top.txt");
    File("noext");
    Dir("sub");
    File("sub\\inner.txt");
    Dir("sub\\" + trail);
    File("sub\\" + trail + "\\deep.dat");
    Dir("empty");
    std::vector<std::string> got = Walk(root, true, "*.*");
    std::set<std::string> expect = {"top.txt", "noext", "sub\\", "sub\\inner.txt", "sub\\" + trail + "\\",
                                    "sub\\" + trail + "\\deep.dat", "empty\\"};
    // The set comparison ignores order, and the size check then catches any path reported twice.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expect);
    ASSERT_EQ(got.size(), expect.size());
    // A start folder whose last byte is a trail byte 0x5C still gets its own "\".
    EXPECT_EQ(Walk(root + "sub\\" + trail, false, "*.*"), std::vector<std::string>{"sub\\" + trail + "\\deep.dat"});
    // Depth first: a folder, then everything under it, without anything else in between.
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i].back() != '\\' || EndsWithChar(got[i], '\\') == false) continue;
        // j steps over the contiguous run of entries under this folder. Every entry after that run
        // must lie outside the folder, so nothing else may come between a folder and its contents.
        size_t j = i + 1;
        while (j < got.size() && got[j].compare(0, got[i].size(), got[i]) == 0) ++j;
        for (size_t k = j; k < got.size(); ++k)
            EXPECT_NE(got[k].compare(0, got[i].size(), got[i]), 0) << got[k] << " is apart from " << got[i];
    }
}

TEST_F(FolderWalk, PatternsAndNonRecursiveWalks) {
    File("a.txt");
    File("b.TXT");
    File("c.dat");
    File("noext");
    Dir("sub.txt");
    File("sub.txt\\d.txt");
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // A non-recursive walk reports only files here, although the folder "sub.txt" matches "*.txt".
    // The recursive walk below does report it, as "sub.txt\", and enters it.
    EXPECT_EQ(sorted(Walk(root, false, "*.txt")), (std::vector<std::string>{"a.txt", "b.TXT"}));
    // "*." keeps only names without a dot, while "*.*" below also takes "noext".
    EXPECT_EQ(sorted(Walk(root, false, "*.")), (std::vector<std::string>{"noext"}));
    EXPECT_EQ(sorted(Walk(root, false, "*.*")), (std::vector<std::string>{"a.txt", "b.TXT", "c.dat", "noext"}));
    EXPECT_EQ(sorted(Walk(root, true, "*.txt")),
              (std::vector<std::string>{"a.txt", "b.TXT", "sub.txt\\", "sub.txt\\d.txt"}));
    // Without faDirectory in the mask the system reports no folders, so nothing recurses.
    EXPECT_EQ(sorted(Walk(root, true, "*.txt", faArchive | faReadOnly)), (std::vector<std::string>{"a.txt", "b.TXT"}));
    // A folder that does not exist is an empty walk.
    EXPECT_TRUE(Walk(root + "missing\\", true, "*.*").empty());
}

TEST_F(FolderWalk, WildcardFolderComponents) {
    File("sa\\x\\1.txt");
    File("sa\\y\\2.txt");
    File("sb\\x\\3.txt");
    File("sb\\x\\4.dat");
    File("t\\x\\5.txt");
    File("sa\\6.txt");
    // "s?" is matched against folder names, so sa\x and sb\x are searched, but t\x and sa\y are
    // not.
    std::vector<std::string> got = Walk(root + "s?\\x\\", false, "*.txt");
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"sa\\x\\1.txt", "sb\\x\\3.txt"}));
    // With no trailing delimiter "s*" still names folders, sa and sb. The walk does not recurse
    // and sb holds no ".txt" directly, so only sa\6.txt is left.
    got = Walk(root + "s*", false, "*.txt");
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"sa\\6.txt"}));
    // A class plus star picks sa, sb and t. The bare "*" component then picks every folder one
    // level below those.
    got = Walk(root + "<st>*\\*\\", false, "*.txt");
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"sa\\x\\1.txt", "sa\\y\\2.txt", "sb\\x\\3.txt", "t\\x\\5.txt"}));
}

TEST_P(NamedFolderWalk, TreesDeeperThanTwentyOneLevels) {
    const int kDepth = 40;
    std::string rel;
    // 40 nested folders alternate the parameter's name with "d". In the code page 936 run, every
    // other level then ends in a trail byte.
    for (int i = 0; i < kDepth; ++i) rel += (i % 2 ? std::string("d") : trail) + "\\";
    Dir(rel);
    File(rel + "bottom.txt", "12345");
    File("side.txt");
    TDirSearch search(root, faAnyFile, true, "*.*");
    TSearchRec rec;
    std::string path;
    int folders = 0, maxLevel = 0;
    std::vector<std::string> files;
    while (search.NextFile(rec, path)) {
        maxLevel = std::max(maxLevel, search.GetLevel());
        if (EndsWithChar(path, '\\')) {
            ++folders;
        } else {
            files.push_back(path.substr(root.size()));
            if (rec.Name == "bottom.txt") {
                // SearchRecSize must report the five bytes written into bottom.txt.
                EXPECT_EQ(SearchRecSize(rec), 5);
            }
        }
    }
    EXPECT_EQ(folders, kDepth);
    // Each of the 40 folders is reported once, and GetLevel reaches 40 on the way down.
    EXPECT_EQ(maxLevel, kDepth);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"side.txt", rel + "bottom.txt"}));
}

#ifdef _WIN32
// Folders whose paths pass what the system's file functions take: the walk goes past them
// and tells of each one it cannot list, with the system's reason; the rest is walked whole.
TEST_F(FolderWalk, FoldersThatCannotBeListedAreToldOf) {
    // Helpers compute the expected results on this system. A file is expected only if every folder
    // on its path can be listed. For each folder, the first one on the way to its "\inner" that
    // cannot be listed is expected to be reported.
    std::set<std::string> expectFiles, expectTold;
    for (size_t length : {250u, 255u, 256u, 257u, 258u, 260u, 300u}) {
        const std::string folder = FolderPathOfLength(root + "L" + std::to_string(length) + "\\", length);
        ASSERT_TRUE(WriteFileLong(folder + "\\f.txt", "x")) << length;
        ASSERT_TRUE(MakeFoldersLong(folder + "\\inner")) << length;
        if (FirstUnlistedFolder(root, folder).empty()) expectFiles.insert(folder.substr(root.size()) + "\\f.txt");
        const std::string told = FirstUnlistedFolder(root, folder + "\\inner");
        if (!told.empty()) expectTold.insert(told);
    }
    ASSERT_FALSE(expectFiles.empty());
    ASSERT_GE(expectTold.size(), 3u);   // 257, 260 and 300 at least

    // The callback returns true to ask for another try. With tries at 3, each unlistable folder
    // must be reported exactly three times before the walk moves past it. With 1 or 3 tries, the
    // files found must be the same.
    for (int tries : {1, 3}) {
        SCOPED_TRACE(tries);
        std::map<std::string, int> told;
        TDirSearch search(root, faAnyFile, true, "*.*", [&](const AnsiString& folder, int error) {
            EXPECT_EQ(error, ERROR_FILENAME_EXCED_RANGE) << folder;
            return ++told[folder] < tries;   // asks for another try until the last
        });
        std::set<std::string> files;
        TSearchRec rec;
        std::string path;
        while (search.NextFile(rec, path))
            if (!EndsWithChar(path, '\\')) files.insert(path.substr(root.size()));
        EXPECT_EQ(files, expectFiles);
        std::set<std::string> folders;
        for (const auto& t : told) {
            folders.insert(t.first);
            EXPECT_EQ(t.second, tries) << t.first;
        }
        EXPECT_EQ(folders, expectTold);
    }
}
#else
// sub\loop links back to the temporary root. It is listed as a folder but not entered; entering it
// would loop until Walk's cap cut it off.
TEST_F(FolderWalk, LinksAreListedButNotEntered) {
    File("sub\\f.txt");
    ASSERT_EQ(symlink(d.Path().c_str(), (d.Path() + "sub/loop").c_str()), 0);
    std::vector<std::string> got = Walk(root, true, "*.*");
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"sub\\", "sub\\f.txt", "sub\\loop\\"}));
}
#endif

// Each NamedFolderWalk test runs once per name set from TestNameSets, and TestNamesLabel names
// each run.
INSTANTIATE_TEST_SUITE_P(Names, NamedFolderWalk, ::testing::ValuesIn(TestNameSets()), TestNamesLabel);

}  // namespace
