// The file-system layer: wildcard names, directory searches, the text-only
// full-path normaliser, path translation, exclusive creation and moves.
#include "platform/filesystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Gives each test a new, uniquely named folder and removes the whole tree afterwards. The tests
// can therefore use fixed names such as "from" and "to" without meeting files of another test.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[512];
        // A fatal failure here keeps the test body from running, so no test works with an empty
        // root.
        ASSERT_TRUE(platform_make_unique_directory("yarel-fs-", dir, sizeof dir));
        root = dir;
    }
    // Removal is itself checked, so a test fails when its folder cannot be deleted, for example
    // because the tree could not be fully removed.
    void TearDown() override { EXPECT_TRUE(platform_remove_tree(root.c_str())); }

    std::string path(const std::string& name) const { return root + "/" + name; }

    void write(const std::string& name, const std::string& text) {
        // Binary mode keeps the byte count equal to the text length on every platform, which the
        // size check in the search test relies on.
        FILE* f = platform_open_file(path(name).c_str(), "wb");
        // A fatal check leaves only this helper, not the test that called it. The calling test
        // goes on and is reported as failed.
        ASSERT_NE(f, nullptr) << name;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // Collects the names a search gives, in the order it gives them. A null handle means that
    // nothing matched and becomes an empty list, so the tests also use this with a plain name to
    // ask whether a file exists.
    std::vector<std::string> list(const std::string& pattern) {
        std::vector<std::string> names;
        platform_find_data entry;
        platform_find_handle* h = platform_find_first(pattern.c_str(), &entry);
        if (!h) return names;
        // The first search call already fills in an entry, so its name must be stored before the
        // next one is requested. A loop that tested first would lose it.
        do names.push_back(entry.name);
        while (platform_find_next(h, &entry));
        platform_find_close(h);
        return names;
    }

    std::string root;
};

// Matching ignores case. A "?" needs a character in the middle of a name, so "a?c" refuses "ac",
// but it may match nothing at the end or before the dot: "ab?" accepts "ab" and "abc?.d" accepts
// "abc.d". The pattern "*.*" also takes names without a dot, while "*." takes only those.
TEST(WildcardNames, FollowTheSearchRules) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"report.txt", "*.txt", true},    {"report.TXT", "*.txt", true},     {"report.txt", "*.doc", false},
        {"report.txt", "*.*", true},      {"README", "*.*", true},           {"README", "*", true},
        {"a.b.c", "*.c", true},           {"abc", "a?c", true},              {"ac", "a?c", false},
        {"ab", "ab?", true},              {"abc.d", "abc?.d", true},         {"abxc.d", "abc?.d", false},
        {"file", "file.*", true},         {"file.x", "file.*", true},        {"filex", "file.*", false},
        {"noext", "*.", true},            {"has.ext", "*.", false},          {"x", "?", true},
        {"xy", "?", false},               {"Makefile", "m*E", true},         {"data1.csv", "data?.csv", true},
        {"data12.csv", "data?.csv", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform_wildcard_name_match(c.name, c.pattern), c.match) << c.name << " vs " << c.pattern;
}

TEST_F(TempFolder, SearchListsMatchesInNameOrderWithAttributes) {
    write("b.txt", "12345");
    write("A.TXT", "");
    write("c.log", "x");
    write(".hidden", "h");
    ASSERT_TRUE(platform_make_directory(path("sub").c_str()));

    // The lower-case pattern must also find the upper-case name. The files were created in a
    // different order, so the list shows that the search sorts them.
    EXPECT_EQ(list(path("*.txt")), (std::vector<std::string>{"A.TXT", "b.txt"}));
    // The two folder entries "." and ".." are part of the result, as are hidden files. Callers
    // that walk a tree have to skip the first two themselves.
    EXPECT_EQ(list(path("*")), (std::vector<std::string>{".", "..", ".hidden", "A.TXT", "b.txt", "c.log", "sub"}));
    EXPECT_TRUE(list(path("*.none")).empty());
    // Backslashes separate too.
    std::string windows_style = root + "\\*.log";
    EXPECT_EQ(list(windows_style), (std::vector<std::string>{"c.log"}));

    platform_find_data entry;
    // A name without wildcards is a search with at most one result: the first call finds the entry
    // and the next one must report the end.
    platform_find_handle* h = platform_find_first(path("b.txt").c_str(), &entry);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(entry.name, "b.txt");
    EXPECT_EQ(entry.size, 5u);
    // An ordinary file must carry exactly this attribute. The folder and the hidden file below are
    // tested by masking, so other bits may be set there.
    EXPECT_EQ(entry.attributes, PLATFORM_ATTR_ARCHIVE);
    EXPECT_FALSE(platform_find_next(h, &entry));
    platform_find_close(h);

    h = platform_find_first(path("sub").c_str(), &entry);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(entry.attributes & PLATFORM_ATTR_DIRECTORY, PLATFORM_ATTR_DIRECTORY);
    platform_find_close(h);
    h = platform_find_first(path(".hidden").c_str(), &entry);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(entry.attributes & PLATFORM_ATTR_HIDDEN, PLATFORM_ATTR_HIDDEN);
    platform_find_close(h);

    // A trailing separator and a missing entry find nothing.
    EXPECT_EQ(platform_find_first((root + "/").c_str(), &entry), nullptr);
    EXPECT_EQ(platform_find_first(path("missing").c_str(), &entry), nullptr);
}

// On POSIX the drive C: stands for the root, so "c:\temp\x" becomes "/temp/x", "c:rel" becomes
// "rel" and a bare "c:" becomes ".". Other drives and network shares have no counterpart and are
// refused.
TEST(NativePath, TranslatesSeparatorsAndTheRootDrive) {
    struct Case {
        const char* in;
        bool ok;
        const char* out;
    } cases[] = {
#ifdef _WIN32
        // The system's own form: every "/" becomes a backslash, drives and
        // shares stay as written.
        {"dir\\file.txt", true, "dir\\file.txt"}, {"c:\\temp\\x", true, "c:\\temp\\x"}, {"C:/etc", true, "C:\\etc"},
        {"c:rel", true, "c:rel"},                  {"c:", true, "c:"},                {"d:\\x", true, "d:\\x"},
        {"\\\\server\\share", true, "\\\\server\\share"}, {"//server/share", true, "\\\\server\\share"},
        {"/usr/lib", true, "\\usr\\lib"},
#else
        {"dir\\file.txt", true, "dir/file.txt"}, {"c:\\temp\\x", true, "/temp/x"}, {"C:/etc", true, "/etc"},
        {"c:rel", true, "rel"},                  {"c:", true, "."},                {"d:\\x", false, ""},
        {"\\\\server\\share", false, ""},        {"//server/share", false, ""},    {"/usr/lib", true, "/usr/lib"},
#endif
    };
    for (const Case& c : cases) {
        // The buffer starts as "junk", so the refused cases, which expect an empty string, also
        // prove that a failure clears the output.
        char out[64] = "junk";
        EXPECT_EQ(platform_native_path(c.in, out, sizeof out), c.ok) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
    // The ten characters of "/long/path" and the terminator need 11 bytes. With 4 the call must
    // fail and leave an empty string, not a cut path.
    char tiny[4];
    EXPECT_FALSE(platform_native_path("/long/path", tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

// The expected texts for relative names are built from the current folder, since the test can be
// started anywhere. From "/work", the input "a\b\..\c" gives "/work/a/c". Unlike the path
// translation above, the POSIX normaliser keeps a foreign drive, as in "D:/x".
TEST(FullPathName, NormalisesTextOverTheCurrentFolder) {
    char cwd[1024];
    ASSERT_TRUE(platform_current_directory(cwd, sizeof cwd));
    std::string here = cwd;
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
#ifdef _WIN32
        // The system's full path: backslashes, the current drive ("Z:"
        // under wine) before a rooted name, other drives as written.
        {"a\\b\\..\\c", here + "\\a\\c"},
        {"./x/./y", here + "\\x\\y"},
        {"..", here.substr(0, std::max<size_t>(3, here.rfind('\\')))},
        {"/usr//local/../lib/", here.substr(0, 2) + "\\usr\\lib\\"},
        {"c:\\Windows\\System32", "c:\\Windows\\System32"},
        {"C:/", "C:\\"},
        {"/../..", here.substr(0, 2) + "\\"},
        {"d:\\games\\..\\x", "d:\\x"},
        {"*.txt", here + "\\*.txt"},
#else
        {"a\\b\\..\\c", here + "/a/c"},
        {"./x/./y", here + "/x/y"},
        {"..", here.substr(0, std::max<size_t>(1, here.rfind('/')))},
        {"/usr//local/../lib/", "/usr/lib/"},
        {"c:\\Windows\\System32", "/Windows/System32"},
        {"C:/", "/"},
        {"/../..", "/"},
        {"d:\\games\\..\\x", "D:/x"},
        {"*.txt", here + "/*.txt"},
#endif
    };
    for (const Case& c : cases) {
        char out[1024];
        // The result is the length without the terminator. None of the named files has to exist,
        // since the work is done on the text alone.
        int n = platform_full_path_name(c.in, out, sizeof out);
        EXPECT_EQ(std::string(out), c.out) << c.in;
        EXPECT_EQ(n, int(c.out.size())) << c.in;
    }
    // Nine characters do not fit in 8 bytes, so the answer is 0 with an empty buffer. An empty
    // input name also gives 0.
    char small[8] = "junk";
    EXPECT_EQ(platform_full_path_name("/abcdefgh", small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(platform_full_path_name("", small, sizeof small), 0);
}

// The three answers must stay distinct: 1 for a file created now, 0 for a name that is already
// taken, and -1 for another failure, here a missing parent folder. A caller can try a new name
// after 0.
TEST_F(TempFolder, ExclusiveCreationNeverReusesAName) {
    std::string name = path("once");
    EXPECT_EQ(platform_create_file_exclusive(name.c_str()), 1);
    EXPECT_EQ(platform_create_file_exclusive(name.c_str()), 0);
    EXPECT_EQ(platform_create_file_exclusive(path("no/such/folder").c_str()), -1);
}

TEST_F(TempFolder, MoveReplacesOnlyWhenAsked) {
    write("from", "new");
    write("to", "old");
    EXPECT_FALSE(platform_move_file(path("from").c_str(), path("to").c_str(), false));
    // After the refused move the source must still be there, as the replacing move below needs it.
    EXPECT_EQ(list(path("from")).size(), 1u);
    EXPECT_TRUE(platform_move_file(path("from").c_str(), path("to").c_str(), true));
    EXPECT_TRUE(list(path("from")).empty());
    FILE* f = platform_open_file(path("to").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The buffer is zeroed and larger than the file, so the three bytes read are followed by a
    // terminator and can be compared as a string.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, f), 3u);
    std::fclose(f);
    EXPECT_STREQ(text, "new");
    // With no file at the target, the move succeeds without permission to replace.
    EXPECT_TRUE(platform_move_file(path("to").c_str(), path("fresh").c_str(), false));
    EXPECT_EQ(list(path("fresh")).size(), 1u);
}

// The expected answers are 3 for the root drive in either case, 1 for a drive that does not exist,
// and 0 for an empty or null name.
TEST(DriveTypes, OnlyTheRootDriveExists) {
    EXPECT_EQ(platform_drive_type("C:\\"), 3);
    EXPECT_EQ(platform_drive_type("c:\\"), 3);
    EXPECT_EQ(platform_drive_type("D:\\"), 1);
    EXPECT_EQ(platform_drive_type(""), 0);
    EXPECT_EQ(platform_drive_type(nullptr), 0);
    uint64_t free_bytes = 0, total = 0;
    EXPECT_TRUE(platform_disk_space("c:\\", &free_bytes, &total));
    EXPECT_GT(total, 0u);
    EXPECT_LE(free_bytes, total);
    EXPECT_FALSE(platform_disk_space("e:\\", &free_bytes, &total));
}

}  // namespace
