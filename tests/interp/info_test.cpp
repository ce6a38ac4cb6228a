/*
 * Runs the info and functions commands as scripts and compares their status, their result and, on
 * failure, the text left in ::errorMsg. Within a test the run() calls normally share one
 * interpreter, so variables and procedures made by one line are there for the next. Fixed answers
 * are compared literally, while answers that depend on the machine are matched against a pattern,
 * a value computed in C++ or the output of a sibling command. Two small commands defined here help
 * out: one creates constants, the other echoes its words to show what info forwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "interp/commands/info.h"
#include "interp/commands/math_functions.h"
#include "interp/commands/source_eval.h"
#include "support/heap_strings.h"
#include "support/windows_version.h"
#include "tests/kit/script_fixture.h"

namespace {

// Makes a constant in the current frame (the const command belongs to
// another family).
int make_constant(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc != 3) return YAREL_ERROR;
    // yarelSetConst reports success as 0, which is translated into the status codes a command must
    // return.
    return yarelSetConst(interp, argv[1], argv[2], 0, 0) == 0 ? YAREL_OK : YAREL_ERROR;
}

// Stands in for a host-fact command: answers its words joined with "|".
int echo_words(yarelInterp* interp, int argc, char** argv, void*) {
    std::string out;
    // The command's own name is included, so a test can see under which word it was called.
    for (int i = 0; i < argc; i++) out += std::string(i ? "|" : "") + argv[i];
    yarelSetResult(interp, out.c_str(), 0);
    // More than two words give a status other than success, so a test can check that info passes
    // the status on and not just the result.
    return argc > 2 ? YAREL_BREAK : YAREL_OK;
}

class InfoTest : public ScriptTest {
protected:
    // This override calls no base version, so the interpreter must be ready once the fixture is
    // constructed.
    void SetUp() override { yarelRegisterCommand(interp(), "test_const", make_constant, nullptr, 0); }
    std::string error_msg() { return var("::errorMsg"); }
    // The script path is a global outside the interpreter; left filled, it would break tests that
    // expect info script to be empty.
    void TearDown() override { current_script_path[0] = '\0'; }
};

// The pattern has to cover the whole text, so stray characters before or after a number make the
// check fail.
bool matches(const std::string& text, const char* pattern) { return std::regex_match(text, std::regex(pattern)); }


}  // namespace

TEST_F(InfoTest, SummaryNamesVersionExecutableAndCount) {
    ScriptOutcome r = run("set a 1; info");
    ASSERT_EQ(r.status, 0);
    char* version = windows_version_text(0, 0, 0);
    std::string expected = "Tcl Version\t1.27\r\n";
    // The expected text is built in the order the command prints it, and this line appears only
    // when a version is known, just as the executable line below depends on exe_name being set.
    if (version && *version) expected += std::string("Windows:\t") + version + "\r\n";
    free_dynamic(&version);
    std::string exe = var("exe_name");
    if (!exe.empty() && exe != "<unset>") {
        // The variable holds the path in escaped form, while the summary shows it decoded.
        // Decoding works in place, so it needs a writable, zero-terminated copy.
        std::vector<char> decoded(exe.begin(), exe.end());
        decoded.push_back('\0');
        yarelUnescapeString(decoded.data());
        expected += std::string("Executable:\t") + decoded.data() + "\r\n";
    }
    // the count includes the info call itself
    expected += "Commands:\t" + std::to_string(interp()->command_counter) + "\r\n";
    // The counter is read after the run, so this equality also relies on var() above not adding to
    // it.
    EXPECT_EQ(r.result, expected);
    std::string counted = run("info cmdcount").result;
    EXPECT_EQ(counted, std::to_string(interp()->command_counter));
}

TEST_F(InfoTest, MemoryFigures) {
    struct Case {
        const char* script;
        // Plain figures are whole byte counts; with -mb they get two decimals. Some patterns also
        // rule out a leading zero, so a total of 0 fails.
        const char* pattern;
    } cases[] = {
        {"info memtotal", "[1-9][0-9]*"},
        {"info memavail", "[0-9]+"},
        {"info memtotalpage", "[0-9]+"},
        {"info memavailpage", "[0-9]+"},
        {"info memtotalvirtual", "[1-9][0-9]*"},
        {"info memavailvirtual", "[1-9][0-9]*"},
        {"info memtotal -mb", "[1-9][0-9]*\\.[0-9]{2}"},
        {"info memavailvirtual -mb", "[0-9]+\\.[0-9]{2}"},
        {"info mempercentfree", "[0-9]{1,3}\\.[0-9]{2}"},
        // "-mb" plays no part in the percentage; another third word gives bytes
        {"info mempercentfree -mb", "[0-9]{1,3}\\.[0-9]{2}"},
        {"info memtotal -MB", "[1-9][0-9]*"},
    };
    for (const Case& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_TRUE(matches(r.result, c.pattern)) << c.script << " gave " << r.result;
    }
    // The two figures come from separate calls, but available memory cannot exceed the total,
    // whatever changed in between. The 64-bit conversion is needed because byte counts easily pass
    // the 32-bit range.
    EXPECT_LE(std::stoull(run("info memavail").result), std::stoull(run("info memtotal").result));
    EXPECT_LE(std::stod(run("info mempercentfree").result), 100.0);
}

TEST_F(InfoTest, MemoryNamesAreExactAndTakeAtMostOneOption) {
    // The memory names must match in case, unlike tclversion, which the next test also accepts as
    // TclVersion. The wording depends on the number of words: a lone subcommand is called unknown,
    // one with further words is called bad.
    ScriptOutcome r = run("info MEMTOTAL");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "info: Unknown argument 'MEMTOTAL' at level 0 in root\r\n");
    r = run("info memtotal 1 2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "info: Bad argument 'memtotal' at level 0 in root\r\n");
}

TEST_F(InfoTest, FixedAnswersOfTheTwoWordTable) {
    struct Case {
        const char* script;
        int status;
        const char* result;
    } cases[] = {
        {"info tclversion", 0, "1.27"},
        {"info TclVersion", 0, "1.27"},
        {"info patchlevel", 0, "0"},
        {"info lib", 0, "\\lib"},
        {"info is_dll", 0, "0"},
        {"info frame", 0, "0"},
        {"info level", 0, "0"},
        {"info procname", 0, ""},
        {"info script", 0, ""},
        {"info scriptpath", 0, "{}"},
#ifdef _WIN32
        {"info monitorcount", 0, "1"},
#else
        {"info monitorcount", 0, "0"},
#endif
        {"info args", 6, nullptr},
        {"info frame anything", 0, "0"},
    };
    for (const Case& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        if (c.result) {
            EXPECT_EQ(r.result, c.result) << c.script;
        }
    }
    // An unrecognised option to winver is ignored and does not cause an error.
    EXPECT_EQ(run("info winver").result, run("info winver -bogus").result);
    char* version = windows_version_text(1, 0, 0);
    EXPECT_EQ(run("info winver -list").result, version ? version : "");
    free_dynamic(&version);
    EXPECT_TRUE(matches(run("info guid").result, "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    // Two calls must differ, so the identifier is made anew and not stored.
    EXPECT_NE(run("info guid").result, run("info guid").result);
    EXPECT_TRUE(matches(run("info is_elevated").result, "[01]"));
    EXPECT_TRUE(matches(run("info is_networked").result, "[01]"));
    EXPECT_FALSE(run("info username").result.empty());
    EXPECT_FALSE(run("info hostname").result.empty());
}

TEST_F(InfoTest, UnknownAndBadSubcommands) {
    ScriptOutcome r = run("info domain");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "info: Unknown argument 'domain' at level 0 in root\r\n");
    r = run("info nosuch x");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "info: Bad argument 'nosuch' at level 0 in root\r\n");
}

TEST_F(InfoTest, ExecutableName) {
    std::string exe = var("exe_name");
    // Without this the comparisons below would only test the text that stands for a missing
    // variable.
    ASSERT_NE(exe, "<unset>");
    EXPECT_EQ(run("info executablename").result, exe);
    EXPECT_EQ(run("info nameofexecutable").result, exe);
    // inside a procedure exe_name is not in the current frame
    run("proc p {} {set r [info executablename]; return $r}");
    EXPECT_EQ(run("p").result, "");
    // When exe_name is not found the subcommand leaves the earlier result standing, so the value
    // of the preceding set comes through.
    run("proc q {} {set r keep; info nameofexecutable}");
    EXPECT_EQ(run("q").result, "keep");
}

TEST_F(InfoTest, ScriptAndScriptPath) {
    // The path is written straight into the global, so no such file has to exist. Braces and the
    // dollar sign come back escaped so that the script does not interpret them, while the blank
    // stays as it is.
    snprintf(current_script_path, sizeof current_script_path, "%s", "/tmp/some dir/{odd}$.yarel");
    EXPECT_EQ(run("info script").result, "/tmp/some dir/\\{odd\\}\\$.yarel");
#ifdef _WIN32
    // The folder of the full path: on the current drive, backslashes doubled.
    const std::string drive = std::filesystem::current_path().string().substr(0, 2);
    EXPECT_EQ(run("info scriptpath").result, drive + "\\\\tmp\\\\some dir");
#else
    EXPECT_EQ(run("info scriptpath").result, "/tmp/some dir");
#endif
}

TEST_F(InfoTest, VariableLists) {
    // fresh frames hold the start-up variables: use a procedure for exact lists
    run("proc p {} { set b 1; set A 2; set c 3; set {x y} 4; test_const K 5; info vars }");
    // Names are sorted without regard to case, constants are listed among the variables, and a
    // name containing a blank is braced so that the result remains a valid list.
    EXPECT_EQ(run("p").result, "A b c K {x y}");
    run("proc r {} { set x1 1; set X2 2; set y 3; info locals x* -nocase }");
    // The option makes x* match X2 as well; the next procedure runs the same pattern without it
    // and gets only x1.
    EXPECT_EQ(run("r").result, "x1 X2");
    run("proc s {} { set x1 1; set X2 2; info locals x* }");
    EXPECT_EQ(run("s").result, "x1");
    run("proc t {} { set v 1; test_const C1 1; test_const c2 2; info vars -const }");
    EXPECT_EQ(run("t").result, "C1 c2");
    run("proc u {} { info vars }");
    EXPECT_EQ(run("u").result, "");
    run("proc w {} { set local 1; info globals gl* -nocase }");
    run("set GL1 1; set gl2 2");
    // Called from inside a procedure, globals still looks at the root frame, and the procedure's
    // own variable is not listed. At the root itself, vars and globals agree.
    EXPECT_EQ(run("w").result, "GL1 gl2");
    EXPECT_EQ(run("info globals gl*").result, "gl2");
    EXPECT_EQ(run("info vars gl*").result, run("info globals gl*").result);
}

TEST_F(InfoTest, ProcedureParameters) {
    run("proc p {a {b 5}} {return body-of-p}");
    struct Case {
        const char* script;
        int status;
        const char* result;
    } cases[] = {
        {"info args p", 0, "a b"},
        {"info body p", 0, "return body-of-p"},
        {"info default p b v", 0, "1"},
        {"info default p a w", 0, "0"},
        {"info default p zz w2", 0, "0"},
        {"info default set b v3", 0, "0"},
        {"info default nothere b v4", 0, "0"},
        {"info default p b", 6, nullptr},
        {"info default p b v x", 6, nullptr},
    };
    // The result tells whether a default exists, and the named variable is written as well: with 5
    // for b, and with an empty text for a, which has no default, or for zz, which is no parameter.
    // If the command is not a procedure or does not exist, the variable is not touched, which the
    // checks after the loop tell apart as empty against unset.
    for (const Case& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        if (c.result) {
            EXPECT_EQ(r.result, c.result) << c.script;
        }
    }
    EXPECT_EQ(var("v"), "5");
    EXPECT_EQ(var("w"), "");
    EXPECT_EQ(var("w2"), "");
    EXPECT_EQ(var("v3"), "<unset>");
    EXPECT_EQ(var("v4"), "<unset>");

    run("proc none {} {}");
    EXPECT_EQ(run("info args none").result, "");
    // A procedure without parameters behaves like a command that is not a procedure: the answer is
    // 0 and the variable is not created.
    EXPECT_EQ(run("info default none a v5").result, "0");
    EXPECT_EQ(var("v5"), "<unset>");

    // A parameter with an empty name keeps its default; the call skips it.
    run("proc n {a {{} 5} b} {return $a,$b}");
    EXPECT_EQ(run("info args n").result, "a {} b");
    EXPECT_EQ(run("info default n {} d").result, "1");
    EXPECT_EQ(var("d"), "5");
    EXPECT_EQ(run("n 1 2").result, "1,2");

    EXPECT_EQ(run("info args nothere").status, 1);
    EXPECT_EQ(error_msg(), "proc 'nothere' not defined at level 0 in root\r\n");
    // A built-in command exists but has no body, so its message differs from the one for an
    // unknown name.
    EXPECT_EQ(run("info body set").status, 1);
    EXPECT_EQ(error_msg(), "proc 'set' data is empty at level 0 in root\r\n");
}

TEST_F(InfoTest, DefaultIntoAnArrayFails) {
    // Setting k(1) makes k an array, so the default cannot be stored in k as a plain value. This
    // has to be an error, not an answer of 0, because b does have a default.
    run("proc p {{b 5}} {}; set k(1) x");
    EXPECT_EQ(run("info default p b k").status, 1);
    EXPECT_EQ(error_msg(), "info default: Failed to set 'k' at level 0 in root\r\n");
}

TEST_F(InfoTest, FrameWordsAndLevels) {
    // Level 0 means the current call and level 1 the first call below the root, which are the same
    // here. The words come back as a list, so {y z} keeps its braces.
    run("proc p {a b} { return \"[info level 0]|[info level 1]|[info level]|[info procname]|[info frame]\" }");
    ScriptOutcome r = run("p x {y z}");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.result, "p x {y z}|p x {y z}|1|p|1");
    // Negative levels count back from the current call, so -1 finds outer, while positive ones
    // count from the root, so 2 is inner again.
    run("proc outer {} { inner 7 }; proc inner {n} { return \"[info level 0]|[info level -1]|[info level 2]\" }");
    EXPECT_EQ(run("outer").result, "inner 7|outer|inner 7");

    run("proc far {} { info level 5 }");
    EXPECT_EQ(run("far").status, 1);
    // The reference in the message is one less than the level asked for: 5 is reported as 4.
    EXPECT_EQ(error_msg(), "info level: Invalid callframe reference 4 at level 1 in far\r\n");
    // at the root, level 1 is the command running there
    EXPECT_EQ(run("info level 1").result, "info level 1");
}

TEST_F(InfoTest, ArgumentCount) {
    // Words that begin with a slash are not counted as arguments, so these four give 2.
    restart({"one", "/switch", "two", "/s2"});
    ScriptOutcome r = run("info argcount argv");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "2");
    run("set scalar 1");
    EXPECT_EQ(run("info argcount scalar").status, 1);
    EXPECT_EQ(error_msg(), "info: 'scalar' is not an array at level 0 in root\r\n");
    EXPECT_EQ(run("info argcount missing").status, 1);
    // A missing variable gets the same message as one that is not an array.
    EXPECT_EQ(error_msg(), "info: 'missing' is not an array at level 0 in root\r\n");
}

TEST_F(InfoTest, ExistsAndForwardedListings) {
    run("set here 1");
    EXPECT_EQ(run("info exists here").result, "1");
    EXPECT_EQ(run("info exists gone").result, "0");
    // The listings are compared with the commands they forward to, so adding a command does not
    // require a change here.
    EXPECT_EQ(run("info commands").result, run("commands").result);
    EXPECT_EQ(run("info commands in*").result, run("commands in*").result);
    run("proc myproc {} {}");
    EXPECT_EQ(run("info procs").result, run("procs").result);
    EXPECT_EQ(run("info procs my*").result, run("procs my*").result);
    EXPECT_EQ(run("info functions").result, run("functions").result);
}

TEST_F(InfoTest, HostFactsAreForwardedWithTheSubcommandWords) {
    for (const char* name : {"hostname", "username", "is_elevated", "is_set"}) {
        // An existing command of that name is removed first so that the echo can take its place.
        // If there was none, the result of the removal does not matter, but the registration must
        // succeed.
        yarelUnregisterCommand(interp(), name);
        ASSERT_EQ(yarelRegisterCommand(interp(), name, echo_words, nullptr, 0), 0);
    }
    struct Case {
        const char* script;
        int status;
        const char* result;
    } cases[] = {
        {"info hostname", 0, "hostname"},
        {"info HostName", 0, "HostName"},
        {"info adapter_count", 0, "adapter_count"},
        {"info domain 0", 0, "domain|0"},
        {"info ip_address 1 x", 3, "ip_address|1|x"},
        {"info Mac_Address 2", 0, "Mac_Address|2"},
        {"info username", 0, "username"},
        {"info is_elevated", 0, "is_elevated"},
        {"info exists v", 0, "exists|v"},
    };
    for (const Case& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }
}

TEST_F(InfoTest, Drives) {
#ifdef _WIN32
    // Every drive the system has, C among them, each of a type from 2 to 6.
    const std::string disks = run("info disks").result;
    EXPECT_TRUE(matches(disks, "[A-Z]( [A-Z])*")) << disks;
    EXPECT_NE(disks.find('C'), std::string::npos) << disks;
    // A letter and a blank take two characters, so every second position holds a drive letter.
    for (size_t i = 0; i < disks.size(); i += 2) {
        const int type = std::stoi(run(std::string("info disktype ") + disks[i]).result);
        EXPECT_TRUE(type >= 2 && type <= 6) << disks[i] << " " << type;
    }
#else
    EXPECT_EQ(run("info disks").result, "C");
#endif
    EXPECT_EQ(run("info disktype c").result, "3");
    // The letter q stands for a drive that does not exist, so the test needs a machine without
    // one. Its answer of 1 lies outside the range accepted above for existing drives.
    EXPECT_EQ(run("info disktype q").result, "1");
    EXPECT_TRUE(matches(run("info disksize c").result, "[1-9][0-9]*"));
}

TEST(FunctionsCommand, NamesAndPatterns) {
    YarelScript script;
    std::string all;
    // The expected text is built from the name table itself, so the listing must follow the order
    // of that table.
    for (int i = 0; i < YAREL_MATH_FUNCTION_COUNT; i++) all += std::string(i ? " " : "") + yarelMathFunctionNames[i];
    EXPECT_EQ(script.run("functions").result, all);
    // An empty pattern lists the same names as no pattern.
    EXPECT_EQ(script.run("functions {}").result, all);
    EXPECT_EQ(script.run("functions s*").result, "sgn sin sinh sqr sqrt srand");
    // Case is ignored in this pattern, unlike in info vars, where that takes -nocase.
    EXPECT_EQ(script.run("functions S*").result, "sgn sin sinh sqr sqrt srand");
    EXPECT_EQ(script.run("functions zz").result, "");
    // A question mark matches exactly one character, so only three-letter names with an o in the
    // middle qualify.
    EXPECT_EQ(script.run("functions ?o?").result, "cos log pow");
}
