// The file-system commands, each test in a fresh temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "interp/array_elements.h"
#include "interp/variables.h"
#include "tests/kit/path_forms.h"
#include "tests/kit/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the script commands for files, folders, paths and drives and compares their results,
// messages and effects on the disk. SetUp builds the same small tree for each test, and scripts
// name its files relative to the temporary folder, which is the current one. Cases that should
// succeed go through ok, mostly as script and result pairs in a table; expected failures go
// through run, which leaves the status to the test. The scripts of one test share an interpreter
// and a folder, so each sees the variables and files left by those before it, and reordering them
// changes the results.
struct ResultCase {
    const char* script;
    const char* result;
};

class FilesystemCommands : public TempFolderTest {
protected:
    // Scripts that succeed with the given results, run one after another.
    void expect_results(const std::vector<ResultCase>& cases) {
        // A mismatch is recorded without ending the loop, so the cases after it still run; the
        // script text tells which one failed.
        for (const ResultCase& c : cases) EXPECT_EQ(ok(c.script), c.result) << c.script;
    }
    void SetUp() override {
        // The base class has to go first: the names below are relative and must land in the
        // temporary folder.
        TempFolderTest::SetUp();
        // A small tree: two files (one with a blank), a folder with two
        // files and a subfolder with one.
        write_file("a.txt", "abc");
        write_file("b c.txt", "hello");
        // Makes sub and deep in one call, before the files that go into them.
        fs::create_directories("sub/deep");
        write_file("sub/s1.txt", "x");
        write_file("sub/S2.TXT", "yy");
        write_file("sub/deep/d.txt", "zzz");
    }
    // A bad status is only recorded and the result is still returned, so the caller's own
    // comparison runs as well.
    std::string ok(const std::string& script) {
        ScriptOutcome r = run(script);
        EXPECT_EQ(r.status, 0) << script << "\n" << r.output;
        return r.result;
    }
    std::string error_msg() { return var("::errorMsg"); }
    // Keeps a missing element, "<unset>", apart from one whose value is null, which reads as empty
    // text.
    std::string elem(const char* array, const char* sub) {
        char* value = nullptr;
        if (!yarelArrayGet(interp(), array, sub, &value, 0)) return "<unset>";
        return value ? value : "";
    }
    void make_read_only(const char* name) {
        // With perm_options::remove just the three write bits are taken away; the read bits stay
        // as they were.
        fs::permissions(name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
};

TEST_F(FilesystemCommands, Addslash) {
    // Set from C++, so that a word ending in a single backslash need not be written in script
    // text.
    set_var(interp(), "ending", "c:\\dir\\", 0);
    // The default separator is a pair of backslashes, so c:\dir becomes c:\dir\\, and -unix adds
    // one "/". A text that already ends in either kind of slash comes back unchanged. -separator
    // with a value gives "/" even for "x"; as the last word, with no value, it leaves the default.
    expect_results({
        {"addslash {c:\\dir}", "c:\\dir\\\\"},
        {"addslash {c:\\dir} -unix", "c:\\dir/"},
        {"addslash {c:\\dir} -separator x", "c:\\dir/"},
        {"addslash {c:\\dir} -separator", "c:\\dir\\\\"},
        {"addslash c:/dir/", "c:/dir/"},
        {"addslash $ending", "c:\\dir\\"},
        {"addslash {}", "\\\\"},
        {"addslash {} -unix", "/"},
        {"set p /tmp; addslash p -var -unix", "/tmp/"},
    });
    EXPECT_EQ(var("p"), "/tmp/");
    // An unknown variable gets no separator at all, unlike the empty text in the table, which
    // becomes the bare separator.
    EXPECT_EQ(ok("addslash nov -var"), "");
    EXPECT_EQ(var("nov"), "");
    // Status 6 answers a wrong number of words, as it does for "is_file a b" and "copyfile a.txt"
    // below.
    EXPECT_EQ(run("addslash").status, 6);
}

TEST_F(FilesystemCommands, Glob) {
    // The order ignores case: by byte values S2.TXT would come before deep, as "S" is 0x53 and "d"
    // is 0x64. A name with a blank is braced to stay one list element. A folder written in the
    // pattern is kept in the results, while one given with -directory is left out.
    expect_results({
        {"glob", "a.txt {b c.txt} sub"},
        {"glob *.txt", "a.txt {b c.txt}"},
        {"glob sub/*", "sub/deep sub/s1.txt sub/S2.TXT"},
        {"glob {sub\\*}", "sub/deep sub/s1.txt sub/S2.TXT"},
        {"glob sub/*.txt", "sub/s1.txt"},
        {"glob -nocase sub/*.txt", "sub/s1.txt sub/S2.TXT"},
        {"glob -type d *", "sub"},
        {"glob -type f sub/*", "sub/s1.txt sub/S2.TXT"},
        {"glob -type df sub/*", "sub/deep sub/s1.txt sub/S2.TXT"},
        {"glob -directory sub *.txt", "s1.txt"},
        {"glob -directory sub/deep *", "d.txt"},
        {"glob nothing*", ""},
    });
}

TEST_F(FilesystemCommands, LsPlainListAndArray) {
    // -list puts braces round each name on top of those a blank already calls for, hence {{b
    // c.txt}}. Without it each name ends in a line break. -ad keeps folders, -af keeps files, and
    // -lc lowers the case of the names.
    expect_results({
        {"ls", "a.txt\r\nb c.txt\r\nsub\r\n"},
        {"ls *.txt", "a.txt\r\nb c.txt\r\n"},
        {"ls *.* -list", "{a.txt} {{b c.txt}} {sub}"},
        {"ls * -ad -list", "{sub}"},
        {"ls * -af -list", "{a.txt} {{b c.txt}}"},
        {"ls * -all -list", "{a.txt} {{b c.txt}} {sub}"},
        {"ls sub -list -path", "{sub/deep} {sub/s1.txt} {sub/S2.TXT}"},
        {"ls sub -lc", "deep\r\ns1.txt\r\ns2.txt\r\n"},
        {"ls sub/ -list", "{deep} {s1.txt} {S2.TXT}"},
        {"ls {*.txt \r\n} -list", "{a.txt} {{b c.txt}}"},
        // A first word beginning with "-" is neither pattern nor option.
        {"ls -r", "a.txt\r\nb c.txt\r\nsub\r\n"},
        {"ls -list *.txt", "a.txt\r\nb c.txt\r\n"},
    });
    // With a variable name after -list the names go into the variable and the result is their
    // count; -array works the same way with elements numbered from 0.
    EXPECT_EQ(ok("ls *.txt -list v"), "2");
    EXPECT_EQ(var("v"), "{a.txt} {{b c.txt}}");
    EXPECT_EQ(ok("ls sub -array A"), "3");
    EXPECT_EQ(elem("A", "0"), "deep");
    EXPECT_EQ(elem("A", "2"), "S2.TXT");
    // A is still there from the call above, and an existing variable is refused rather than
    // refilled.
    ScriptOutcome r = run("ls sub -array A");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "ls: Variable 'A' exists at level 0 in root\r\n");
}

TEST_F(FilesystemCommands, LsRecursive) {
    const std::string here = folder();
    expect_results({
        {"ls *.* -r -list", "a.txt {{b c.txt}} sub deep s1.txt S2.TXT d.txt"},
        {"ls sub -r", "deep\r\ns1.txt\r\nS2.TXT\r\nd.txt\r\n"},
        {"ls sub/*.txt -r -lc", "s1.txt\r\ns2.txt\r\nd.txt\r\n"},
        {"ls sub -r -ad -list", "deep"},
    });
    // The found paths with every backslash turned into "/".
    EXPECT_EQ(ok("ls sub/*.txt -r -path -list"),
              slashed(here) + "/sub/s1.txt " + slashed(here) + "/sub/S2.TXT " + slashed(here) + "/sub/deep/d.txt");
    EXPECT_EQ(ok("ls sub -r -array R"), "4");
    EXPECT_EQ(elem("R", "3"), "d.txt");
}

TEST_F(FilesystemCommands, LsDetails) {
    std::string plain = ok("ls sub -la -af");
    // "dd/mm/yyyy hh:mm:ss " then the size in 15 places.
    ASSERT_EQ(plain.size(), 2 * (20 + 16 + 6 + 2)) << plain;
    // The date and time vary from run to run, so only the slashes at fixed places are checked. The
    // ASSERT above keeps these offsets inside the text.
    EXPECT_EQ(plain.substr(2, 1), "/");
    EXPECT_EQ(plain.substr(5, 1), "/");
    EXPECT_EQ(plain.substr(20, 24), "              1 s1.txt\r\n");
    std::string list = ok("ls sub -la -af -list");
    EXPECT_EQ(list.substr(0, 1), "{");
    EXPECT_NE(list.find(" 1 s1.txt} {"), std::string::npos) << list;
    EXPECT_NE(list.find(" 2 S2.TXT}"), std::string::npos) << list;
}

TEST_F(FilesystemCommands, FileAndFolderTests) {
    // is_file accepts a wildcard that matches a file, but is_dir does not: "s*" gives 0 although
    // sub exists. An extra pair of braces and a backslash before a blank are both seen through.
    expect_results({
        {"is_file a.txt", "1"},
        {"is_file sub", "0"},
        {"is_file *.txt", "1"},
        {"is_file none", "0"},
        {"is_file {b\\ c.txt}", "1"},
        {"is_dir sub", "1"},
        {"is_dir {{sub}}", "1"},
        {"is_dir sub/", "1"},
        {"is_dir .", "1"},
        {"is_dir a.txt", "0"},
        {"is_dir NUL", "0"},
        {"is_dir s*", "0"},
    });
    EXPECT_EQ(run("is_file a b").status, 6);
}

TEST_F(FilesystemCommands, Folders) {
    // The steps build on one another. An existing folder gives 0 with status 0, and mkdirs gives 1
    // as soon as one level is new, as with z under the existing m2/x. rmdir refuses m1 until inner
    // is gone.
    expect_results({
        {"md m1", "1"},
        {"md m1", "0"},
        {"mkdir m1/inner", "1"},
        {"mkdirs m2/x/y", "1"},
        {"mkdirs m2/x/y", "0"},
        {"mkdirs m2/x/z", "1"},
        {"rmdir m1", "0"},
        {"rmdir m1/inner", "1"},
        {"rmdir m1", "1"},
        {"rmdir none", "0"},
    });
    EXPECT_TRUE(fs::is_directory("m2/x/z"));
}

TEST_F(FilesystemCommands, CurrentFolder) {
    const std::string here = folder();
    EXPECT_EQ(ok("pwd"), here);
    EXPECT_EQ(ok("getcwd -unix"), slashed(here));
    EXPECT_EQ(ok("cd sub"), "1");
    EXPECT_EQ(ok("pwd"), native(here + "/sub"));
    EXPECT_EQ(ok("chdir deep/"), "1");
#ifdef _WIN32
    // Decoded: the backslash pair is one dot, and Windows drops the
    // trailing dots of a name, so "...." is the current folder.
    EXPECT_EQ(ok("cd {..\\..}"), "1");
    EXPECT_EQ(ok("pwd"), native(here + "/sub/deep"));
#else
    EXPECT_EQ(ok("cd {..\\..}"), "0");  // decoded: the backslash pair is one dot
#endif
    // The script holds two backslashes, which decode to one, so this goes up two levels from
    // sub/deep to the starting folder. The step before must have left the current folder alone on
    // either platform.
    EXPECT_EQ(ok("cd {..\\\\..}"), "1");
    EXPECT_EQ(ok("getcwd"), doubled(here));  // escaped
    EXPECT_EQ(ok("cd none"), "0");
    EXPECT_EQ(ok("set r keep; cd"), "keep");  // no word: nothing changes
    // The alias runs cd, but the word it was called by, "cd..", moves up one folder: into sub and
    // back out again, as the next pwd shows.
    EXPECT_EQ(ok("cd sub; alias cd.. cd; cd.."), "1");
    EXPECT_EQ(ok("pwd"), here);
    EXPECT_EQ(ok("alias where pwd; set r keep; where"), "keep");  // other names set nothing
}

TEST_F(FilesystemCommands, RenNeverReplaces) {
    EXPECT_EQ(ok("ren a.txt a2.txt"), "1");
    // A taken target gives 0 with status 0, and the file there keeps its content.
    EXPECT_EQ(ok("ren a2.txt {b c.txt}"), "0");
    EXPECT_EQ(read_file("b c.txt"), "hello");
    EXPECT_EQ(ok("ren none x"), "0");
    EXPECT_EQ(ok("ren sub sub2"), "1");
    EXPECT_TRUE(fs::is_directory("sub2/deep"));
}

TEST_F(FilesystemCommands, Copyfile) {
    EXPECT_EQ(ok("copyfile a.txt copy.txt"), "1");
    EXPECT_EQ(read_file("copy.txt"), "abc");
    write_file("copy.txt", "old");
    EXPECT_EQ(ok("copyfile a.txt copy.txt"), "0");
    EXPECT_EQ(read_file("copy.txt"), "old");
    EXPECT_EQ(ok("copyfile a.txt copy.txt -y"), "1");
    EXPECT_EQ(read_file("copy.txt"), "abc");
    // Wildcard sources into a folder that is made for them.
    EXPECT_EQ(ok("copyfile sub/*.txt out/new/"), "2");
    EXPECT_EQ(read_file("out/new/S2.TXT"), "yy");
    // A source folder copies its files (not its folders) into a folder.
    EXPECT_EQ(ok("copyfile sub/ sub/deep"), "2");
    EXPECT_EQ(read_file("sub/deep/s1.txt"), "x");
    EXPECT_EQ(ok("copyfile none.txt x.txt"), "0");
    EXPECT_EQ(ok("copyfile a.txt a.txt -y"), "0");  // never onto itself
    EXPECT_EQ(read_file("a.txt"), "abc");
    // A wildcard in the target is an error with status 1, whereas the missing source above was a
    // plain 0.
    ScriptOutcome r = run("copyfile a.txt out/*.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "copyfile: Invalid target filespec 'out/*.txt'\r\n");
    EXPECT_EQ(run("copyfile a.txt").status, 6);
}

TEST_F(FilesystemCommands, Movefile) {
    write_file("m.txt", "move me");
    EXPECT_EQ(ok("movefile m.txt moved.txt"), "1");
    EXPECT_EQ(read_file("moved.txt"), "move me");
    // Unlike copyfile and ren, a taken target is an error here. The source stays in place, so the
    // -overwrite call below can still move it.
    ScriptOutcome r = run("movefile a.txt moved.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "movefile: moved.txt already exists. User -overwrite at level 0 in root\r\n");
    EXPECT_EQ(ok("movefile a.txt moved.txt -overwrite"), "1");
    EXPECT_EQ(read_file("moved.txt"), "abc");
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_EQ(ok("movefile moved.txt sub"), "1");  // into a folder, keeping the name
    EXPECT_EQ(read_file("sub/moved.txt"), "abc");
    r = run("movefile gone.txt x.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "movefile: Source file gone.txt not found at level 0 in root\r\n");
}

TEST_F(FilesystemCommands, UnlinkRefusesEveryFileWildcard) {
    // "file delete *" has to stay last: the message checked after the loop is the one it leaves,
    // which starts with "delete:" rather than "unlink:".
    for (const char* script : {"unlink *.*", "unlink *", "unlink sub/*.*", "file delete *"}) {
        ScriptOutcome r = run(script);
        EXPECT_EQ(r.status, 1) << script;
        EXPECT_EQ(r.result, "") << script;
    }
    EXPECT_EQ(error_msg(), "delete: Wildcard *.* or * is not allowed at level 0 in root\r\n");
    // The count covers s1.txt and S2.TXT; deep matches too but stays.
    EXPECT_EQ(ok("unlink sub/*"), "2");  // a folder and "*" is carried out
    EXPECT_TRUE(fs::is_directory("sub/deep"));
}

TEST_F(FilesystemCommands, UnlinkDeletesMatchesAndReportsFolders) {
    const std::string here = folder();
    ScriptOutcome r = run("unlink sub/*.txt -verbose");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "2");
    EXPECT_EQ(r.output, native(here + "/sub/s1.txt\r\n") + native(here + "/sub/S2.TXT\r\n"));
    // A folder that matches is reported, not deleted and not counted; -nocomplain drops the
    // report.
    fs::create_directory("d.dir");
    r = run("unlink *.dir");
    EXPECT_EQ(r.result, "0");
    EXPECT_EQ(r.output, "unlink: d.dir is a directory (0x10)\r\n");
    r = run("unlink *.dir -nocomplain");
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(ok("unlink none.txt"), "0");
}

TEST_F(FilesystemCommands, UnlinkStopsAtAReadOnlyFile) {
    const std::string here = folder();
    write_file("c.txt", "c");
    // On POSIX systems a file's own write bits do not stop its removal, so there the refusal has
    // to come from the command.
    make_read_only("b c.txt");
    ScriptOutcome r = run("unlink *.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "unlink: " + native(here + "/b c.txt") + " not found at level 0 in root\r\n");
    EXPECT_FALSE(exists("a.txt"));  // deleted before the read-only one was met
    EXPECT_TRUE(exists("c.txt"));
    r = run("unlink *.txt -verbose");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("unlink: Unlink '*.txt' failed (Access is denied) at level 0 in root"), std::string::npos)
        << r.output;
    // The three runs share one folder. The first deletes a.txt and stops at "b c.txt"; the second
    // meets that file at once; this one passes over it and deletes c.txt, hence the count of 1.
    r = run("unlink *.txt -nocomplain");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1");
    EXPECT_TRUE(exists("b c.txt"));
    EXPECT_FALSE(exists("c.txt"));
}

TEST_F(FilesystemCommands, Mktemp) {
    std::string made = ok("mktemp log sub");
    // 4 characters for "sub/", 8 for the made name and 4 for ".log" make 16, so the ending starts
    // at 12. ASSERT keeps the substr calls below within range.
    ASSERT_EQ(made.size(), std::string("sub/").size() + 8 + 4) << made;
    EXPECT_EQ(made.substr(0, 4), "sub/");
    EXPECT_EQ(made.substr(12), ".log");
    EXPECT_TRUE(exists(made));  // the name is reserved by an empty file
    EXPECT_NE(ok("mktemp log sub"), made);
    // Without a folder: the folder named by TEMP.
    const char* saved = std::getenv("TEMP");
    // Copied before setenv, which may invalidate the pointer that getenv gave.
    std::string saved_value = saved ? saved : "";
    ::setenv("TEMP", folder(), 1);
    std::string named = ok("mktemp");
    // TEMP belongs to the whole process, so it is put back before the checks; one that was not set
    // is removed rather than left empty.
    if (saved) ::setenv("TEMP", saved_value.c_str(), 1);
    else ::unsetenv("TEMP");
    EXPECT_EQ(named.substr(0, std::string(folder()).size() + 1), std::string(folder()) + "/");
    EXPECT_EQ(named.substr(named.size() - 4), ".tmp");
    // A base folder that is missing is made (one level).
    EXPECT_NE(ok("mktemp txt newdir"), "");
    EXPECT_TRUE(fs::is_directory("newdir"));
    // Two levels are missing here, one more than mktemp makes.
    ScriptOutcome r = run("mktemp txt missing/two");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "mktemp: Failed to create temp file or folder at level 0 in root\r\n");
}

TEST_F(FilesystemCommands, Drives) {
    // These results depend on the machine: drive c must report free space and d none.
    EXPECT_NE(ok("diskfree c"), "0");
    EXPECT_EQ(ok("diskfree d"), "0");
    expect_results({
        {"disktype c", "3"},
        {"disktype C:", "3"},
        {"disktype d", "1"},
        {"disktype {}", "0"},
    });
#ifdef _WIN32
    // A local drive has no remote name (the drive text stands for it) and
    // counts as connected.
    expect_results({
        {"diskstat c -name", "C:"},
        {"diskstat c", "1"},
    });
    ScriptOutcome r = run("diskstat 1");
#else
    ScriptOutcome r = run("diskstat c -name");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "diskstat: Can't link mpr.dll at level 0 in root\r\n");
    r = run("diskstat 1");
#endif
    // Both platforms give the same message for "1", so the drive is checked before the library
    // that diskstat needs.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "diskstat: Invalid drive 1: at level 0 in root\r\n");
}

TEST_F(FilesystemCommands, PathTextsAndShortcuts) {
    const std::string here = folder();
    EXPECT_EQ(ok("normal_path sub/../a.txt"), native(here + "/a.txt"));
    // An empty path stays empty instead of becoming the current folder.
    EXPECT_EQ(ok("normal_path {}"), "");
    // The tree has no a.lnk; the command fails by its status alone and prints nothing.
    ScriptOutcome r = run("link_to_path a.lnk");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
}

}  // namespace
