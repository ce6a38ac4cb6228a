// Path texts, file queries, whole-file reads and writes, folder trees,
// temporary names and recursive searches.
#include "support/paths_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "support/heap_strings.h"

namespace {

// Runs path_directory on a buffer of the given length plus a terminator. The text is copied into
// the returned string before the buffer goes out of scope, so the function must return a valid
// pointer even for a null path.
std::string directory_of(const char* path, int outlen = PATH_MAX_CHARS) {
    std::vector<char> out(size_t(outlen) + 1, 'x');
    return path_directory(path, out.data(), outlen);
}

TEST(PathTexts, DirectoryPart) {
    // The separator of a root stays, as in "c:\\" and "/", because without it the text would no
    // longer name the root. Elsewhere all separators at the end go, so "dir\\\\" gives "dir". A
    // plain name has no folder part, but "c:file" comes back unchanged.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"c:\\dir\\file", "c:\\dir"}, {"c:\\file", "c:\\"}, {"\\file", "\\"},       {"/file", "/"},
        {"file", ""},                 {".", "."},           {"..", ".."},           {"c:file", "c:file"},
        {"dir/", "dir"},              {"a/b\\c", "a/b"},    {"/home/x/y.txt", "/home/x"}, {"c:/x", "c:/"},
        {"", ""},                     {"dir\\\\", "dir"},
    };
    for (const Case& c : cases) EXPECT_EQ(directory_of(c.in), c.out) << c.in;
    EXPECT_EQ(directory_of(nullptr), "");
    std::string long_path(260, 'a');
    long_path[3] = '\\';
    // A path of 260 characters is refused with an empty text, although its folder part is only
    // three characters long.
    EXPECT_EQ(directory_of(long_path.c_str()), "");
    EXPECT_EQ(directory_of("abc\\def", 8), "abc");
    // The limit is measured against the whole input: seven characters pass with a length of 8,
    // eight do not, even though "abc" would fit in both cases.
    EXPECT_EQ(directory_of("abc\\defg", 8), "");
    // The static form overwrites one buffer.
    char* first = path_directory_static("a\\b");
    // The same address comes back, so the first result now reads "c". A caller who needs both must
    // copy the first one before the second call.
    EXPECT_EQ(path_directory_static("c\\d"), first);
    EXPECT_STREQ(first, "c");
}

TEST(PathTexts, FileNameExtensionAndStem) {
    // The functions treat separators differently. A name ends at either separator, but the
    // extension looks back only to a backslash, so "a.b/c" has the extension ".b/c". The name
    // keeps a drive prefix, "c:x.txt", while the stem drops it.
    struct Case {
        const char* in;
        const char* name;
        const char* ext;
        const char* stem;
    } cases[] = {
        {"c:\\dir\\name.tar.gz", "name.tar.gz", ".gz", "name.tar"},
        {"dir.x\\file", "file", "", "file"},
        {"a.b/c", "c", ".b/c", "c"},
        {"c:\\*", "*", ".*", "*"},
        {"c:\\dir\\", "", "", ""},
        {"my.dir\\file", "file", "", "file"},
        {"\\.profile", ".profile", ".profile", ""},
        {"plain", "plain", "", "plain"},
        {"c:x.txt", "c:x.txt", ".txt", "x"},
        {".", "", ".", ""},
        {"", "", "", ""},
    };
    // One buffer serves three calls; each result is compared before the next call overwrites it.
    for (const Case& c : cases) {
        char out[PATH_BUFFER_SIZE];
        EXPECT_STREQ(path_filename(c.in, out), c.name) << c.in;
        EXPECT_STREQ(path_extension(c.in, out), c.ext) << c.in;
        EXPECT_STREQ(path_stem(c.in, out), c.stem) << c.in;
    }
    EXPECT_STREQ(path_filename_static(".."), "");
    EXPECT_STREQ(path_extension_static("x.cfg"), ".cfg");
    // Long extensions are cut to the path limit.
    std::string long_ext = "." + std::string(300, 'e');
    char out[PATH_BUFFER_SIZE];
    // The dot and 300 letters are 301 characters, cut to 260.
    EXPECT_EQ(std::strlen(path_extension(long_ext.c_str(), out)), 260u);
}

TEST(PathTexts, EditingInPlace) {
    // Separators and blanks at the end are removed before levels are counted, so one level off
    // "c:\\a\\b\\" gives "c:\\a". Asking for more levels than exist leaves an empty text.
    struct Strip {
        const char* in;
        int n;
        const char* out;
    } strips[] = {
        {"c:\\a\\b\\c", 1, "c:\\a\\b"}, {"c:\\a\\b\\c", 3, "c:"}, {"c:\\a\\b\\", 1, "c:\\a"},
        {"c:\\a\\b\\", 5, ""},          {"/x/y/z/ \t", 1, "/x/y"}, {"a\\b", 0, "a\\b"},
    };
    for (const Strip& s : strips) {
        char buf[PATH_BUFFER_SIZE];
        // The functions change their argument, so each literal is first copied into a writable
        // buffer.
        std::strcpy(buf, s.in);
        EXPECT_STREQ(path_strip_levels(buf, s.n), s.out) << s.in << " " << s.n;
    }
    struct Sep {
        const char* in;
        // A bare drive gets no separator, because "c:" and "c:\\" are different places: the
        // drive's current folder and its root. An empty text would likewise turn into the root.
        const char* out;
    } seps[] = {{"c:", "c:"}, {"c:\\", "c:\\"}, {"c:\\dir", "c:\\dir\\"}, {"dir/", "dir/"}, {"", ""}};
    for (const Sep& s : seps) {
        char buf[PATH_BUFFER_SIZE];
        std::strcpy(buf, s.in);
        EXPECT_STREQ(append_separator(buf, '\\'), s.out) << s.in;
    }
    char full[PATH_BUFFER_SIZE];
    // Fills the path to its limit of 260 characters. Both functions must then leave it as it is,
    // since one more character would push the terminator out of place.
    std::memset(full, 'a', 260);
    full[260] = 0;
    append_separator(full, '\\');
    EXPECT_EQ(std::strlen(full), 260u);
    path_add_extension(full, "txt");
    EXPECT_EQ(std::strlen(full), 260u);

    // The three calls build on each other in the same buffer. A dot is added only when the
    // extension has none, and an empty extension changes nothing.
    char name[PATH_BUFFER_SIZE] = "report";
    EXPECT_STREQ(path_add_extension(name, "txt"), "report.txt");
    EXPECT_STREQ(path_add_extension(name, ".bak"), "report.txt.bak");
    EXPECT_STREQ(path_add_extension(name, ""), "report.txt.bak");
}

TEST(PathTexts, RootsAndWildcards) {
    EXPECT_TRUE(is_root_path("\\"));
    EXPECT_TRUE(is_root_path("c:\\"));
    EXPECT_TRUE(is_root_path("Z:/"));
    EXPECT_FALSE(is_root_path("c:"));
    // A single "/" is not taken for a root, although "\\" and "Z:/" are.
    EXPECT_FALSE(is_root_path("/"));
    EXPECT_FALSE(is_root_path("c:\\x"));
    EXPECT_FALSE(is_root_path(nullptr));
    EXPECT_TRUE(has_wildcards("a*"));
    EXPECT_TRUE(has_wildcards("a?b"));
    EXPECT_FALSE(has_wildcards("abc"));
    EXPECT_FALSE(has_wildcards(nullptr));
}

// Gives each test an empty folder of its own and removes the whole tree afterwards. Failing to
// remove it fails the test. The helpers take names relative to that folder.
class FilesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[PATH_BUFFER_SIZE];
        // If the folder cannot be made, this fatal failure keeps gtest from running the test body,
        // which would otherwise work on paths without a root.
        ASSERT_TRUE(platform_make_unique_directory("yarel-files-", dir, sizeof dir));
        root = dir;
    }
    void TearDown() override { EXPECT_TRUE(platform_remove_tree(root.c_str())); }
    std::string path(const std::string& name) const { return root + "/" + name; }
    void write(const std::string& name, const std::string& text) {
        // The last argument 1 replaces the file; with 0 the data is appended.
        ASSERT_TRUE(write_file_data(path(name).c_str(), text.data(), int32_t(text.size()), 1));
    }
    // Returns the whole content, using the byte count so that zero bytes survive. An empty file
    // and a missing one both give "", so a test that cares has to check existence separately.
    std::string read(const std::string& name) {
        char* data = nullptr;
        int32_t n = read_file_data(path(name).c_str(), &data, 0, "rb", 0);
        std::string text = data ? std::string(data, size_t(n)) : std::string();
        std::free(data);
        return text;
    }
    std::string root;
};

TEST_F(FilesFixture, QueriesOnFilesAndFolders) {
    write("data.bin", std::string(1000, 'z'));
    // Two levels are new, "sub" and "deeper", and the backslash separates them on every platform.
    ASSERT_EQ(make_directories(path("sub\\deeper").c_str()), 2);
    EXPECT_TRUE(file_exists(path("data.bin").c_str()));
    EXPECT_TRUE(file_exists(path("*.bin").c_str()));
    EXPECT_FALSE(file_exists(path("*.txt").c_str()));
    EXPECT_TRUE(file_exists(path("sub").c_str()));
    EXPECT_FALSE(file_exists(""));

    // The pattern "s*" tells the two queries apart: is_directory takes the text literally and says
    // no, while directory_exists accepts a match. directory_exists_nowild refuses patterns.
    struct Case {
        std::string path;
        bool is_dir, dir_exists;
    } cases[] = {
        {path("sub"), true, true},       {path("sub/"), true, true},      {path("sub\\deeper"), true, true},
        {path("data.bin"), false, false}, {path("missing"), false, false}, {path("s*"), false, true},
        {".", true, true},               {"\\", true, true},              {"c:\\", true, true},
        {"q:\\", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bool(is_directory(c.path.c_str())), c.is_dir) << c.path;
        EXPECT_EQ(bool(directory_exists(c.path.c_str())), c.dir_exists) << c.path;
    }
    EXPECT_FALSE(directory_exists_nowild(path("su?").c_str()));

    EXPECT_EQ(file_size64(path("data.bin").c_str()), 1000);
    EXPECT_EQ(file_size32(path("data.bin").c_str()), 1000u);
    // file_size64 answers 0 for a pattern, whereas file_size_plain returns the size of the file
    // that matches.
    EXPECT_EQ(file_size64(path("*.bin").c_str()), 0);
    EXPECT_EQ(file_size_plain(path("*.bin").c_str()), 1000u);
    EXPECT_EQ(file_size_by_seek(path("data.bin").c_str()), 1000);
    EXPECT_EQ(file_size_by_seek(path("missing").c_str()), 0);

    FILE* f = platform_open_file(path("data.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Moves the position to 1 first. stream_length still has to report all 1000 bytes, and it
    // leaves the stream at the start rather than where it was.
    std::fgetc(f);
    EXPECT_TRUE(stream_is_valid(f));
    EXPECT_EQ(stream_length(f), 1000);
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
    EXPECT_FALSE(stream_is_valid(nullptr));
    EXPECT_EQ(stream_length(nullptr), 0);
}

TEST_F(FilesFixture, MakeDirectoriesCountsOnlyNewLevels) {
    EXPECT_EQ(make_directories(path("a/b/c").c_str()), 3);
    EXPECT_EQ(make_directories(path("a\\b\\c\\d").c_str()), 1);
    // Repeated separators make no empty levels, and "a" and "b" exist already, so only "e" counts.
    EXPECT_EQ(make_directories(path("a//b///e/").c_str()), 1);
    EXPECT_TRUE(directory_exists(path("a/b/e").c_str()));
    EXPECT_EQ(make_directories(""), 0);
    // A server and share name cannot be created as folders, so nothing is counted.
    EXPECT_EQ(make_directories("\\\\server\\share"), 0);
    EXPECT_EQ(make_directories("\\\\server"), 0);
}

TEST_F(FilesFixture, WriteAppendAndReadBack) {
    write("t.txt", "abc");
    EXPECT_TRUE(write_file_data(path("t.txt").c_str(), "def", 3, 0));
    EXPECT_EQ(read("t.txt"), "abcdef");
    EXPECT_FALSE(write_file_data("", "x", 1, 1));
    EXPECT_FALSE(write_file_data(path("t.txt").c_str(), nullptr, 1, 1));
    // Writing does not create missing parent folders; the call fails.
    EXPECT_FALSE(write_file_data(path("no/such/dir/x").c_str(), "x", 1, 1));

    // A limit reads that many bytes into a terminated buffer of limit + 1.
    write("hundred", std::string(100, 'h'));
    char* data = nullptr;
    EXPECT_EQ(read_file_data(path("hundred").c_str(), &data, 10, "rb", 0), 10);
    ASSERT_NE(data, nullptr);
    // strlen finds the end only because a terminator follows the ten bytes read.
    EXPECT_EQ(std::strlen(data), 10u);
    std::free(data);

    // An empty file or a missing one reads nothing and allocates nothing.
    write("empty", "");
    data = nullptr;
    EXPECT_EQ(read_file_data(path("empty").c_str(), &data, 0, "rb", 0), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(read_file_data(path("missing").c_str(), &data, 0, "rb", 0), 0);
    EXPECT_EQ(data, nullptr);
    // A file that cannot be opened gives no count and no buffer.
    EXPECT_EQ(read_file_data(path("hundred").c_str(), &data, 0, "invalid-mode", 0), 0);
    // The pointer still holds the null from before, so nothing was allocated and there is nothing
    // to free.
    EXPECT_EQ(data, nullptr);
    // Forward slashes and backslashes name the same file.
    std::string mixed = root + "\\hundred";
    EXPECT_EQ(read_file_data(mixed.c_str(), &data, 0, "rb", 0), 100);
    std::free(data);
}

TEST_F(FilesFixture, OpenRetriesWaitBetweenAttempts) {
    // Two attempts on a missing file: one wait of a second between them.
    uint32_t start = tick_count_ms();
    EXPECT_EQ(open_file_with_retries(path("never").c_str(), "rb", 2), nullptr);
    // The unsigned difference stays right even if the tick counter wraps to 0 between the two
    // readings.
    EXPECT_GE(tick_count_ms() - start, 1000u);
    // An existing file opens at the first attempt whatever the count.
    write("there", "x");
    start = tick_count_ms();
    FILE* f = open_file_with_retries(path("there").c_str(), "rb", 100);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Less than one wait of a second shows that no retry took place in spite of the count of 100.
    EXPECT_LT(tick_count_ms() - start, 1000u);
}

TEST_F(FilesFixture, ReadLines) {
    // A line is skipped when it starts with the given prefix, ignoring case: "rem" drops "REM y"
    // and "rem z". "# n" drops "# note" but not "#NOTE", which lacks the blank. When blank lines
    // are kept, a final line end produces one more empty line, and an empty file gives one.
    struct Case {
        const char* text;
        int16_t keep_blank;
        const char* skip;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\n\r\nb", 0, nullptr, {"a", "b"}},
        {"a\r\n\r\nb", 1, nullptr, {"a", "", "b"}},
        {"a\nb\n", 1, nullptr, {"a", "b", ""}},
        {"a\nb\n", 0, nullptr, {"a", "b"}},
        {"# note\nx\n#NOTE\ny", 0, "# n", {"x", "#NOTE", "y"}},
        {"#x\nREM y\nrem z\nw", 0, "rem", {"#x", "w"}},
        {"", 1, nullptr, {""}},
    };
    for (const Case& c : cases) {
        write("lines.txt", c.text);
        char** lines = nullptr;
        // -1 is no result of the function, so the check for 0 proves that success is also
        // reported.
        int error = -1;
        int n = read_file_lines(path("lines.txt").c_str(), &lines, &error, nullptr, "rb", c.skip, c.keep_blank, 0);
        EXPECT_EQ(error, 0);
        // Copies the lines before argv_free releases them, so the comparison does not depend on
        // the array.
        std::vector<std::string> got(lines, lines + n);
        EXPECT_EQ(got, c.lines) << c.text;
        argv_free(&lines, n);
    }
    // A line longer than the line buffer goes on as the next line.
    write("long.txt", std::string(8192 + 5, 'L') + "\n");
    char** lines = nullptr;
    int n = read_file_lines(path("long.txt").c_str(), &lines, nullptr, nullptr, "rb", nullptr, 0, 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(std::strlen(lines[0]), 8192u);
    EXPECT_STREQ(lines[1], "LLLLL");
    argv_free(&lines, n);

    int error = 0;
    EXPECT_EQ(read_file_lines(path("missing").c_str(), &lines, &error, nullptr, "rb", nullptr, 0, 0), 0);
    // The two codes separate the causes: 2 for a file that is missing, 1 for an unusable argument
    // such as an empty path or a null result pointer.
    EXPECT_EQ(error, 2);
    EXPECT_EQ(read_file_lines("", &lines, &error, nullptr, "rb", nullptr, 0, 0), 0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(read_file_lines(path("long.txt").c_str(), nullptr, &error, nullptr, "rb", nullptr, 0, 0), 0);
    EXPECT_EQ(error, 1);
}

TEST_F(FilesFixture, MoveNeverReplacesUnlessAsked) {
    write("src.txt", "source");
    write("dst.txt", "target");
    ASSERT_EQ(make_directories(path("folder").c_str()), 1);
    // A refused move must leave both files alone. The target is read on the next line, and the
    // source is needed again for the successful move.
    EXPECT_EQ(move_path(path("src.txt").c_str(), path("dst.txt").c_str(), 0), MOVE_PATH_TARGET_EXISTS);
    EXPECT_EQ(read("dst.txt"), "target");
    EXPECT_EQ(move_path(path("gone.txt").c_str(), path("x.txt").c_str(), 0), MOVE_PATH_SOURCE_MISSING);
    EXPECT_EQ(move_path(path("src.txt").c_str(), path("dst.txt").c_str(), 1), MOVE_PATH_MOVED);
    EXPECT_EQ(read("dst.txt"), "source");
    EXPECT_FALSE(file_exists(path("src.txt").c_str()));
    // Into a folder: the file keeps its name.
    EXPECT_EQ(move_path(path("dst.txt").c_str(), path("folder").c_str(), 0), MOVE_PATH_MOVED);
    EXPECT_EQ(read("folder/dst.txt"), "source");
    // Creates the file anew beside the one already in the folder. The check for an existing target
    // therefore has to look at "folder/dst.txt", not just at the folder.
    write("dst.txt", "again");
    EXPECT_EQ(move_path(path("dst.txt").c_str(), path("folder").c_str(), 0), MOVE_PATH_TARGET_EXISTS);
}

TEST_F(FilesFixture, TempNamesAreCreatedExclusively) {
#ifdef _WIN32
    GTEST_SKIP() << "the expected names join with \"/\" as Linux paths do; Windows joins a drive path with a backslash";
#endif
    // Asks for eight characters of class 1 with the extension "tmp", in a folder that exists.
    char* name = make_temp_path(root.c_str(), "tmp", 8, 0, 1);
    ASSERT_NE(name, nullptr);
    std::string made = name;
    EXPECT_EQ(made.substr(0, root.size() + 1), root + "/");
    // The root, a separator, eight characters and ".tmp".
    EXPECT_EQ(made.size(), root.size() + 1 + 8 + 4);
    EXPECT_EQ(made.substr(made.size() - 4), ".tmp");
    for (char c : made.substr(root.size() + 1, 8)) EXPECT_TRUE(c >= 'a' && c <= 'z') << made;
    EXPECT_TRUE(file_exists(made.c_str()));
    EXPECT_EQ(file_size64(made.c_str()), 0);
    // The file is already there, empty, when the name is returned. A second exclusive creation
    // fails, so no other process can claim the same name in between.
    EXPECT_EQ(platform_create_file_exclusive(made.c_str()), 0);

    // Class 7 names of one character are "0" or "1": once both exist no
    // name is left.
    std::string two = path("two");
    ASSERT_EQ(make_directories(two.c_str()), 1);
    write("two/0.x", "");
    write("two/1.x", "");
    // With both possible names taken the search has to end with null instead of trying forever.
    EXPECT_EQ(make_temp_path(two.c_str(), "x", 1, 0, 7), nullptr);

    // A missing folder is made only with the create flag, one level deep.
    EXPECT_EQ(make_temp_path(path("new").c_str(), nullptr, 6, 0, 3), nullptr);
    char* in_new = make_temp_path(path("new").c_str(), nullptr, 6, 1, 3);
    ASSERT_NE(in_new, nullptr);
    // "/new/" adds five characters and the name six; without an extension there is no dot either.
    EXPECT_EQ(std::string(in_new).size(), root.size() + 5 + 6);
    // "p" is missing as well, so two levels would be needed.
    EXPECT_EQ(make_temp_path(path("p/q").c_str(), nullptr, 6, 1, 3), nullptr);

    EXPECT_EQ(make_temp_path("\\\\server\\share", "tmp", 8, 1, 1), nullptr);
    EXPECT_EQ(make_temp_path("abc:def", "tmp", 8, 1, 1), nullptr);
    // A name that would not fit in a path is refused, not cut.
    EXPECT_EQ(make_temp_path(root.c_str(), "tmp", 260, 0, 1), nullptr);
}

TEST_F(FilesFixture, RecursiveSearchWithMasksPathsAndDetails) {
    write("one.txt", "1");
    write("two.log", "22");
    write("with blank.txt", "333");
    ASSERT_EQ(make_directories(path("sub/inner").c_str()), 2);
    write("sub/three.txt", "4444");
    write("sub/inner/four.txt", "55555");
    write(".secret.txt", "s");

    // Runs one search and returns the names as strings, releasing the array itself. A maximum of 0
    // means no limit.
    auto search = [&](const std::string& pattern, int16_t with_path, int16_t details, uint32_t mask, int max = 0) {
        char** arr = nullptr;
        int n = find_files_recursive(pattern.c_str(), with_path, details, &arr, 0, max, mask);
        std::vector<std::string> got(arr, arr + n);
        argv_free(&arr, n);
        return got;
    };
    // Files of a folder come before those of its subfolders, and each deeper level follows. A name
    // with a blank is put in braces so that it stays one item in a list. The hidden file is left
    // out because the mask asks for plain files only.
    EXPECT_EQ(search(path("*.txt"), 0, 0, PATH_ATTR_PLAIN),
              (std::vector<std::string>{"one.txt", "{with blank.txt}", "three.txt", "four.txt"}));
    EXPECT_EQ(search(path("*.txt"), 0, 0, PATH_ATTR_HIDDEN), (std::vector<std::string>{".secret.txt"}));
    // The mask alone decides what is listed: with the folder attribute "*" gives folders and none
    // of the files.
    EXPECT_EQ(search(path("*"), 0, 0, PATH_ATTR_DIRECTORY), (std::vector<std::string>{"sub", "inner"}));
    EXPECT_EQ(search(path("*.log"), 1, 0, PATH_ATTR_PLAIN), (std::vector<std::string>{root + "/two.log"}));
    std::vector<std::string> with_path = search(path("*.txt"), 1, 0, PATH_ATTR_PLAIN);
    ASSERT_EQ(with_path.size(), 4u);
    // With paths included, the braces enclose the whole path and not just the name.
    EXPECT_EQ(with_path[1], "{" + root + "/with blank.txt}");
    EXPECT_EQ(with_path[3], root + "/sub/inner/four.txt");

    std::vector<std::string> details = search(path("two.log"), 0, 1, PATH_ATTR_PLAIN);
    ASSERT_EQ(details.size(), 1u);
    // yyyy/mm/dd hh:mm size name
    ASSERT_EQ(details[0].size(), 26u);
    EXPECT_EQ(details[0][4], '/');
    EXPECT_EQ(details[0][13], ':');
    EXPECT_EQ(details[0].substr(16), " 2 two.log");

    // A maximum stops the walk before a subfolder once it is reached.
    EXPECT_EQ(search(path("*.txt"), 0, 0, PATH_ATTR_PLAIN, 2), (std::vector<std::string>{"one.txt", "{with blank.txt}"}));
    // The two files on top do not reach 3, so "sub" is searched and supplies the third. The walk
    // then ends before "inner".
    EXPECT_EQ(search(path("*.txt"), 0, 0, PATH_ATTR_PLAIN, 3),
              (std::vector<std::string>{"one.txt", "{with blank.txt}", "three.txt"}));
    EXPECT_TRUE(search(path("*.none"), 0, 0, 0xffff).empty());
}

TEST(FileSystemRoutines, FullPathModuleFolderAndDrives) {
#ifdef _WIN32
    GTEST_SKIP() << "full paths are POSIX paths on Linux; Windows gives drive-letter paths";
#endif
    char out[PATH_BUFFER_SIZE] = "untouched";
    // An empty path leaves the buffer as it was, while a path that is too long, below, empties it.
    EXPECT_STREQ(full_path("", out), "untouched");
    // ".." is resolved in the text: "b" and the step back cancel out, and this test creates none
    // of these folders.
    EXPECT_STREQ(full_path("/a/b/../c", out), "/a/c");
    std::string very_long = "/" + std::string(300, 'x');
    EXPECT_STREQ(full_path(very_long.c_str(), out), "");

    char* folder = get_module_directory(nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder[0], '/');
    EXPECT_TRUE(directory_exists(folder));
    // The folder text belongs to the caller and is released with free.
    std::free(folder);

    EXPECT_EQ(drive_type("c:"), 3);
    EXPECT_EQ(drive_type("C:\\Windows"), 3);
    EXPECT_EQ(drive_type("d:"), 1);
    EXPECT_EQ(drive_type(""), 0);
    EXPECT_TRUE(is_valid_drive("c"));
    EXPECT_FALSE(is_valid_drive("x:"));
    EXPECT_GT(disk_total_bytes("/"), 0);
    EXPECT_GT(disk_free_bytes("c:"), 0);
    // On Linux "c:" stands for the root folder, so its free space can be held against the total of
    // "/".
    EXPECT_LE(disk_free_bytes("c:"), disk_total_bytes("/"));
    // An unknown drive and an empty name report 0 bytes, the same as a full disk would.
    EXPECT_EQ(disk_free_bytes("q:"), 0);
    EXPECT_EQ(disk_free_bytes(""), 0);
}

}  // namespace
