/*
 * Checks what a new interpreter holds before any script runs, how one is freed and built again in
 * the same struct, and what the trace log and the single stepper write. The startup tests let
 * YarelScript build the interpreter, then read its variables through script text or straight from
 * the yarelVar flags. The trace tests write to a file in the temporary folder and compare its
 * bytes. Several tests change process-wide state (opt_verbose, single_step, TZ, the version
 * services), so the order of setting, acting and restoring matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os_version.h"
#include "platform/process_environment.h"
#include "platform/time_zone.h"
#include "tests/platform/saved_variable.h"
#include "support/console.h"
#include "tests/kit/script_fixture.h"

TEST(StartupVars, ArgumentsAreEscapedIntoAConstantArray) {
    // argv(0) is the first argument, as the program name has a variable of its own, argv0.
    // Escaping puts a backslash before each special character: the three characters b\c are stored
    // as the four b\\c, and {x} as \{x\}.
    YarelScript script({"a", "b\\c", "{x}"});
    EXPECT_EQ(script.run("set argc").result, "3");
    EXPECT_EQ(script.run("set argv0").result, "yarel-test");
    EXPECT_EQ(script.run("set argv(0)").result, "a");
    EXPECT_EQ(script.run("set argv(1)").result, "b\\\\c");
    EXPECT_EQ(script.run("set argv(2)").result, "\\{x\\}");
    yarelVar* argv = yarelGetVar(script.interp(), "argv", -1);
    ASSERT_NE(argv, nullptr);
    EXPECT_EQ(argv->type, YAREL_VAR_ARRAY);
    EXPECT_EQ(argv->is_constant, 1);
}

// Without arguments the argv array is not made at all, while argc still exists and reads 0, so a
// script has to look at argc before it touches argv.
TEST(StartupVars, NoArgumentsGiveAnEmptyVector) {
    YarelScript script;
    EXPECT_EQ(script.var("argc"), "0");
    EXPECT_EQ(script.var("argv0"), "");
    EXPECT_EQ(script.var("argv"), "<unset>");
}

TEST(StartupVars, ConstantsAndPlainVariables) {
    YarelScript script;
    const std::vector<std::pair<const char*, const char*>> values = {
        {"pi", "3.14159265358979323"},
        {"true", "1"},
        {"false", "0"},
        {"eof", "-1"},
        {"NAN", "-1.#IND00000000000"},
        {"qbf", "The quick brown fox jumps over the lazy dog"},
        {"tcl_precision", "2"},
        {"tcl_version", "1.27"},
        {"tcl_threaded", "0"},
        {"tcl_cli", "0"},
        {"tcl_date", "2023/May/14@21:31:01"},
        {"win64", "False"},
        {"autoexec_ran", "0"},
        {"tcl_cgi", "0"},
    };
    for (const auto& v : values) EXPECT_EQ(script.var(v.first), v.second) << v.first;
    EXPECT_EQ(script.var("tcl_config"), "<unset>");
    EXPECT_EQ(yarelGetVar(script.interp(), "pi", -1)->is_constant, 1);
    EXPECT_EQ(yarelGetVar(script.interp(), "pi", -1)->is_protected, 1);
    EXPECT_EQ(yarelGetVar(script.interp(), "tcl_cgi", -1)->is_constant, 0);
    // Keeps the refused assignment below from printing its error; the status and the unchanged
    // value are what count.
    opt_verbose = 0;
    EXPECT_EQ(script.run("set pi 3").status, 1);
    EXPECT_EQ(script.var("pi"), "3.14159265358979323");
    EXPECT_NE(script.var("exe_name"), "<unset>");
}

TEST(StartupVars, RootFrameHoldsThemInOrderWithTheirFlags) {
    YarelScript script({"a"});
    // The frame's list is newest first: read it backwards.
    std::vector<yarelVar*> made;
    // Inserting each variable at the front turns the newest-first list into the order of creation.
    for (yarelVar* v = script.interp()->callframe->vars; v; v = v->next) made.insert(made.begin(), v);
    std::vector<std::string> expected = {"exe_name", "argv0", "argc", "argv"};
    // The env array is expected only when the process has at least one environment variable.
    if (platform_environment_count() > 0) expected.push_back("env");
    for (const char* n : {"tcl_precision", "tcl_version", "tcl_threaded", "tcl_cli", "tcl_date", "win64", "NAN",
                          "pi", "qbf", "eof", "true", "false", "autoexec_ran", "tcl_cgi"})
        expected.push_back(n);
    std::vector<std::string> names;
    for (yarelVar* v : made) names.push_back(v->name);
    EXPECT_EQ(names, expected);
    for (yarelVar* v : made) {
        const std::string name = v->name;
        // The two arrays are also the ones that ignore letter case in their keys; the two plain
        // variables are the ones a script may change.
        const bool array = name == "argv" || name == "env";
        const bool plain = name == "autoexec_ran" || name == "tcl_cgi";
        EXPECT_EQ(v->type, array ? YAREL_VAR_ARRAY : YAREL_VAR_AUTO) << name;
        EXPECT_EQ(v->is_constant, plain ? 0 : 1) << name;
        EXPECT_EQ(v->is_protected, plain ? 0 : 1) << name;
        EXPECT_EQ(v->ignore_case, array ? 1 : 0) << name;
        EXPECT_EQ(v->level, 0) << name;
    }
}

TEST(StartupVars, Win64AnswersTheThirtyTwoOnSixtyFourTest) {
    // Static, because a lambda without captures, which can serve as a plain function pointer, may
    // still read it.
    static int answer = 0;
    platform_version_services services{};
    services.is_wow64 = [] { return answer; };
    platform_set_version_services(&services);
    for (int wow64 : {1, 0}) {
        answer = wow64;
        // win64 gets its value while the interpreter is built, so the answer is set first and each
        // round needs a new interpreter.
        YarelScript script;
        EXPECT_EQ(script.var("win64"), wow64 ? "True" : "False");
    }
    // The services table is a local of this test, so the pointer to it is replaced before the test
    // returns.
    platform_set_version_services(nullptr);
}

TEST(StartupVars, EnvironmentIgnoresLetterCase) {
    const char* path = getenv("PATH");
    if (!path || !*path) GTEST_SKIP() << "no PATH in the environment";
    char* escaped = yarelEscapeString(path);
    // The escaped text is a heap block that the caller frees, so it is copied before the free.
    const std::string expected = escaped;
    free(escaped);
    YarelScript script;
    EXPECT_EQ(script.run("set env(PATH)").result, expected);
    EXPECT_EQ(script.run("set env(path)").result, expected);
    yarelVar* env = yarelGetVar(script.interp(), "env", -1);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->is_constant, 1);
    EXPECT_EQ(env->ignore_case, 1);
}

TEST(StartupVars, SecondCallKeepsTheConstants) {
    YarelScript script;
    opt_verbose = 0;
    char name[] = "again";
    char* argv[] = {name, nullptr};
    // Runs the startup step a second time on an interpreter that already has its constants: they
    // must read as before.
    yarelSetStartupVars(script.interp(), 1, argv);
    EXPECT_EQ(script.var("pi"), "3.14159265358979323");
    EXPECT_EQ(script.var("tcl_cli"), "0");
}

TEST(FreeInterp, ANewInterpreterGetsTheSameTable) {
    yarelInstallCommandLibraries();
    yarelInterp interp;
    // The struct is a plain local with undefined contents, so it is zeroed before its first
    // initialisation.
    memset(&interp, 0, sizeof interp);
    yarelInitInterp(&interp);
    yarelRegisterCoreCommands(&interp, 0);
    yarelSetStartupVars(&interp, 0, nullptr);
    yarelEval(&interp, "proc p {} {return 1}; alias q p", 0);
    // Taken after the script has added the procedure p and the alias q, so it is two higher than
    // the count of the core commands alone.
    const int count = interp.command_count;
    EXPECT_EQ(yarelFreeInterp(&interp), 0);
    EXPECT_EQ(interp.commands, nullptr);
    EXPECT_EQ(interp.callframe, nullptr);
    EXPECT_EQ(interp.result, nullptr);
    EXPECT_EQ(yarelFreeInterp(nullptr), 0);

    // The struct is not zeroed again: what yarelFreeInterp leaves behind must be fit for a new
    // initialisation.
    yarelInitInterp(&interp);
    yarelRegisterCoreCommands(&interp, 0);
    EXPECT_EQ(interp.command_count, count - 2);
    EXPECT_EQ(yarelGetCommand(&interp, "p"), nullptr);
    yarelFreeInterp(&interp);
}

TEST(TraceLog, OneQuotedLinePerCommand) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "yarel_trace_log_test.log";
    // Writes append to the log, so a file left by an earlier run would shift every offset checked
    // below.
    std::filesystem::remove(path);
    char w1[] = "puts {a b}";
    char* words[] = {w1, nullptr};
    yarelTraceLogWrite(path.string().c_str(), words, 1);
    // The count of 2 takes in the null pointer after w1, which must come out as an empty quoted
    // word.
    yarelTraceLogWrite(path.string().c_str(), words, 2);
    std::stringstream text;
    {
        // Closed before the file is removed: Windows removes no open file.
        std::ifstream in(path, std::ios::binary);
        text << in.rdbuf();
    }
    std::filesystem::remove(path);
    const std::string s = text.str();
    // "YYYY-MM-DD@hh:mm:ss","puts {a b}"\r\n, then the same with an empty word.
    ASSERT_EQ(s.size(), 36u + 39u) << s;
    EXPECT_EQ(s[0], '"');
    EXPECT_EQ(s[11], '@');
    // The stamp fills positions 1 to 19, so position 20 is its closing quote, and 16 characters
    // from there end the first line at 36.
    EXPECT_EQ(s.substr(20, 16), "\",\"puts {a b}\"\r\n");
    EXPECT_EQ(s.substr(36 + 20), "\",\"puts {a b}\",\"\"\r\n");
}

TEST(TraceLog, StampIsTheLocalTimeOnATwelveHourClock) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "yarel_trace_stamp_test.log";
    std::filesystem::remove(path);
    char w1[] = "x";
    char* words[] = {w1, nullptr};
    // A zone whose local time is now in the afternoon, where the 12-hour
    // and the 24-hour clocks differ.
    SavedVariable saved_tz("TZ");
    const time_t now = time(nullptr);
    const int utc_hour = gmtime(&now)->tm_hour;
    // In a TZ value the sign is reversed, so YTZ-22 is 22 hours ahead of UTC. At 20 hours UTC the
    // sum gives (18 - 20 + 24) % 24 = 22, and 20 + 22 wraps round to 18 local time, which a
    // 12-hour stamp shows as 06.
    const std::string zone = "YTZ-" + std::to_string((18 - utc_hour + 24) % 24);
    setenv("TZ", zone.c_str(), 1);
    // Makes the C library take up the changed TZ before any local time is worked out.
    platform_tzset();
    // The hours before and after the write: the stamp holds one of them.
    const time_t before = time(nullptr);
    yarelTraceLogWrite(path.string().c_str(), words, 1);
    const time_t after = time(nullptr);
    std::stringstream text;
    {
        // Closed before the file is removed: Windows removes no open file.
        std::ifstream in(path, std::ios::binary);
        text << in.rdbuf();
    }
    std::filesystem::remove(path);
    const std::string s = text.str();
    ASSERT_GE(s.size(), 21u) << s;
    auto stamp_of = [](time_t t) {
        struct tm local = *localtime(&t);
        // The remainder by 12 makes both noon and midnight read 00, not 12.
        char buf[96];
        snprintf(buf, sizeof buf, "%04d-%02d-%02d@%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour % 12, local.tm_min, local.tm_sec);
        return std::string(buf);
    };
    const std::string got = s.substr(1, 19);
    EXPECT_TRUE(got == stamp_of(before) || got == stamp_of(after)) << got << " vs " << stamp_of(before);
    EXPECT_LT(std::stoi(got.substr(11, 2)), 12) << got;
    // A TZ that did not exist is removed, since an empty value would be a setting of its own.
    if (saved_tz.had) setenv("TZ", saved_tz.value.c_str(), 1);
    else unsetenv("TZ");
    platform_tzset();
}

TEST(SingleStep, EndOfInputQuits) {
    if (!console_keyboard_closed()) GTEST_SKIP() << "a keyboard is attached";
    YarelScript script;
    single_step = 1;
    ScriptOutcome r = script.run("set a 1; set b 2");
    EXPECT_EQ(r.status, YAREL_STOP);
    EXPECT_EQ(single_step, 0);
    // The prompt comes before the command runs, so quitting at the first one leaves even the first
    // set undone.
    EXPECT_EQ(script.var("a"), "<unset>");
    EXPECT_NE(r.output.find("(1): Next [set]  Info Next Trace Resume Vars Watch(OFF) Quit "), std::string::npos)
        << r.output;
}

TEST(SingleStep, WatchedVariablesAreShownBeforeThePrompt) {
    if (!console_keyboard_closed()) GTEST_SKIP() << "a keyboard is attached";
    YarelScript script;
    // Has to run before single_step is switched on, or it would stop at the prompt and never set
    // a.
    script.run("set a 5");
    yarelInterp* interp = script.interp();
    std::string longvalue(40, 'v');
    set_var(interp, "long", longvalue.c_str(), -1);
    char* names[3] = {strdup("a"), strdup("nosuch"), strdup("long")};
    interp->watch_names = names;
    interp->watch_count = 3;
    interp->watch_on = 1;
    single_step = 1;
    ScriptOutcome r = script.run("set b 1");
    // The name array and its strings belong to this test, so the interpreter lets go of them
    // before they are freed.
    interp->watch_names = nullptr;
    interp->watch_count = 0;
    interp->watch_on = 0;
    for (char* n : names) free(n);
    EXPECT_EQ(r.status, YAREL_STOP);
    EXPECT_NE(r.output.find("Watch: 'a'->'5'\r\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Watch: 'nosuch' is out of scope \r\n"), std::string::npos) << r.output;
    // Of the 40 characters 34 are shown, and the dots after the closing quote mark the cut.
    EXPECT_NE(r.output.find("Watch: 'long'->'" + std::string(34, 'v') + "'...\r\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Watch(ON) "), std::string::npos) << r.output;
}
