// `source`, `eval` and `interp`.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interp/hooks.h"
#include "interp/interp_state.h"
#include "interp/options.h"
#include "interp/commands/source_eval.h"
#include "interp/variables.h"
#include "tests/kit/path_forms.h"
#include "tests/kit/script_fixture.h"

namespace {

// A script file in a folder of its own, removed with the test.
class ScriptFiles : public ScriptTest {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "yarel_source_" + std::to_string(serial_++) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir_);
        saved_hooks_ = yarelHooks;
    }
    void TearDown() override {
        yarelHooks = saved_hooks_;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = dir_ + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << text;
        return path;
    }
    std::string dir_;
    yarelHookTable saved_hooks_;
    static int serial_;
};
int ScriptFiles::serial_ = 0;

}  // namespace

TEST_F(ScriptFiles, MissingFile) {
    opt_preprocessor = 0;
    ScriptOutcome r = run("source nofile.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(var("errorMsg"), "source: File 'nofile.txt' not found at level 0 in root\r\n");
    EXPECT_EQ(opt_preprocessor, 0);
    EXPECT_EQ(run("source").status, 6);
}

TEST_F(ScriptFiles, ArgumentVectorForTheScriptAndBack) {
    restart({"x", "y"});
    std::string path = write("args.txt", "set ::seen \"$argc|$argv(0)|$argv(1)|$argv(2)\"\n");
    ScriptOutcome r = run("source {" + path + "} a {b c}");
    EXPECT_EQ(r.status, 0) << r.output;
    // argv(0) is the path as given, escaped (a Windows path's backslashes doubled).
    EXPECT_EQ(var("seen"), "3|" + doubled(path) + "|a|b c");
    // The caller's vector is back, still constant.
    EXPECT_EQ(run("set argc").result, "2");
    EXPECT_EQ(run("set argv(0)").result, "x");
    EXPECT_EQ(run("set argv(1)").result, "y");
    EXPECT_NE(run("set argc 9").status, 0);
    EXPECT_EQ(run("set argc").result, "2");
}

TEST_F(ScriptFiles, BackslashesAreDoubledInTheVector) {
    std::string path = write("bs.txt", "set ::first $argv(0); set ::second $argv(1)\n");
    std::string with_backslash = dir_ + "\\bs.txt";
    ScriptOutcome r = run("source {" + with_backslash + "} {a\\b}");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(var("first"), doubled(with_backslash));
    EXPECT_EQ(var("second"), "a\\\\b");
}

TEST_F(ScriptFiles, StatusesAndResult) {
    struct Case {
        const char* text;
        int status;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"set a 1\nset b 2\n", 0, "2"},
        {"set a 1\nreturn done\nset a 2\n", 0, "done"},
        {"error inside\n", 1, "inside"},
        {"exit 3\n", 5, "3"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        std::string path = write("status.txt", c.text);
        ScriptOutcome r = run("set before x; source {" + path + "}");
        EXPECT_EQ(r.status, c.status) << c.text;
        EXPECT_EQ(r.result, c.result) << c.text;
    }
    // The vector is put back after a failing script too.
    restart({"p"});
    std::string path = write("fail.txt", "error boom\n");
    EXPECT_EQ(run("source {" + path + "} q r").status, 1);
    EXPECT_EQ(run("set argc").result, "1");
    EXPECT_EQ(run("set argv(0)").result, "p");
}

TEST_F(ScriptFiles, RunsInTheCurrentFrameAndSetsTheScriptPath) {
    std::string path = write("frame.txt", "set local here\n");
    run("proc f {p} {source $p; set local}");
    ScriptOutcome r = run("f {" + path + "}");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.result, "here");
    EXPECT_EQ(var("local"), "<unset>");
    // The full path, in the system's form.
    EXPECT_EQ(std::string(current_script_path), native(path));
}

TEST_F(ScriptFiles, PreprocessesBeforeRunning) {
    // Macros and number literals of the file are rewritten before it runs.
    std::string path = write("pre.txt", "#define PRE 1\nset pre PRE\nset hex 0x10\n");
    EXPECT_EQ(run("source {" + path + "}").status, 0);
    EXPECT_EQ(var("pre"), "1");
    EXPECT_EQ(var("hex"), "16");

    // A failing preprocessor run (here #exit): no literal rewrite, and what
    // the preprocessor left still runs.
    path = write("pre2.txt", "set ran 0x10\n#exit\nset more 1\n");
    EXPECT_EQ(run("source {" + path + "}").status, 0);
    EXPECT_EQ(var("ran"), "0x10");

    // The option is on while the file is read and back as it was afterwards.
    opt_preprocessor = 0;
    path = write("plain.txt", "#define PLAIN 2\nset plain PLAIN\n");
    EXPECT_EQ(run("source {" + path + "}").status, 0);
    EXPECT_EQ(var("plain"), "2");
    EXPECT_EQ(opt_preprocessor, 0);
}

TEST(Eval, BuildsOneScriptFromItsWords) {
    expectScriptCases({
        {"eval {set a} 5", 0, "5", nullptr},
        {"eval {}", 0, "", nullptr},
        {"eval {set a 1} {}", 0, "1", nullptr},
        {"eval {{set b 2}}", 0, "2", nullptr},
        {"eval \"{set c 3\"", 0, "", nullptr},
        {"eval error boom", 1, "boom", nullptr},
        {"eval break", 3, "", nullptr},
        {"proc f {} {eval {return 4}; set r after}; f", 0, "4", nullptr},
        {"eval", 6, "", nullptr},
    });
    // {set a 1} {set b 2} is the one command "set a 1 set b 2".
    YarelScript direct;
    ScriptOutcome expected = direct.run("set a 1 set b 2");
    YarelScript through_eval;
    ScriptOutcome got = through_eval.run("eval {set a 1} {set b 2}");
    EXPECT_EQ(got.status, expected.status);
    EXPECT_EQ(got.result, expected.result);
    EXPECT_EQ(through_eval.var("b"), "<unset>");
}

namespace {

int cli_calls = 0;
int cli_answer = 0;
std::string cli_seen;
yarelInterp* cli_interp = nullptr;

// A command line stand-in: reads what the child holds and ends at once.
int fake_command_line(yarelInterp* child) {
    ++cli_calls;
    cli_interp = child;
    yarelVar* x = yarelGetVar(child, "x", -1);
    yarelVar* y = yarelGetVar(child, "y", -1);
    cli_seen = std::string(x && x->val ? x->val : "-") + "/" + (y && y->val ? y->val : "-") + "/" +
               (_pglobal_interp == child ? "main" : "not-main");
    return cli_answer;
}

class InterpCommand : public ScriptTest {
protected:
    void SetUp() override {
        saved_ = yarelHooks;
        yarelHooks.commandLine = fake_command_line;
        cli_calls = 0;
        cli_answer = 0;
        cli_seen.clear();
    }
    void TearDown() override { yarelHooks = saved_; }
    yarelHookTable saved_;
};

}  // namespace

TEST_F(InterpCommand, RunsCodeInAFreshInterpreter) {
    struct Case {
        const char* script;
        int status;
        const char* result;
        int command_lines;
    };
    const std::vector<Case> cases = {
        {"interp {error boom}", 1, "boom", 0},
        {"interp {exit 7}", 0, "7", 0},
        {"interp {exit}", 0, "", 0},
        {"interp {break}", 3, "", 0},
        // The child's return (2) comes out to the top level, where it ends
        // the script with 0.
        {"interp {return 9}", 0, "9", 0},
        // The child knows nothing of the caller's variables.
        {"set secret 1; interp {set secret}", 1, "", 0},
        {"interp {set x 5}", 0, "", 1},
        {"interp", 0, "", 1},
        {"interp {stop}", 0, "", 1},
    };
    for (const Case& c : cases) {
        restart();
        // A new interpreter installs the libraries' hooks again.
        yarelHooks.commandLine = fake_command_line;
        cli_calls = 0;
        yarelInterp* caller = interp();
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        if (c.command_lines == 0) {
            EXPECT_EQ(r.result, c.result) << c.script;
        }
        EXPECT_EQ(cli_calls, c.command_lines) << c.script;
        EXPECT_EQ(_pglobal_interp, caller) << c.script;
    }
}

TEST_F(InterpCommand, CopiesVariablesAndStartsTheCommandLine) {
    ScriptOutcome r = run("set y 7; interp {set x 5} -var y");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(cli_calls, 1);
    EXPECT_EQ(cli_seen, "5/7/main");
    EXPECT_EQ(_pglobal_interp, interp());
    // A non-zero end of the command line gives 1.
    cli_answer = 2;
    EXPECT_EQ(run("interp -var y").status, 1);
    EXPECT_EQ(cli_seen, "-/7/main");

    EXPECT_EQ(run("interp {set x 1} -var nope").status, 1);
    EXPECT_EQ(var("errorMsg"), "interp: Variable 'nope' not found at level 0 in root\r\n");
    EXPECT_EQ(_pglobal_interp, interp());
}

TEST_F(InterpCommand, WithoutACommandLine) {
    yarelHooks.commandLine = nullptr;
    ScriptOutcome r = run("interp {set x 5}");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(var("errorMsg"), "interp: No interactive command line is available at level 0 in root\r\n");
    EXPECT_EQ(_pglobal_interp, interp());
    EXPECT_EQ(run("interp {error still}").status, 1);
    EXPECT_EQ(run("interp {error still}").result, "still");
}
