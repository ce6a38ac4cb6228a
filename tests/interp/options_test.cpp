/*
 * Drives the `option`, `autoexec` and `on` commands against an interpreter that is built afresh
 * for each test. The option values are process-wide `opt_` globals, so the fixture snapshots them,
 * resets them to the built-in values and puts the snapshot back at the end. Tests reach `option`
 * by calling its command function with a word list, and reach `autoexec` and `on` by evaluating
 * script text. They then compare the globals, the interpreter's result text or the captured
 * console output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/command_libraries.h"
#include "interp/yarel.h"
#include "platform/capture_output.h"

namespace {

class OptionInterp : public ::testing::Test {
protected:
    yarelInterp interp{};
    yarelOptionSnapshot saved{};

    // The snapshot is taken before the reset, so TearDown gives back what the process had, not the
    // built-in values.
    void SetUp() override {
        saved = yarelSaveOptions();
        yarelResetOptionsToBuiltin();
        yarelInstallCommandLibraries();
        yarelInitInterp(&interp);
        yarelRegisterCoreCommands(&interp, 0);
    }
    void TearDown() override {
        yarelFreeInterp(&interp);
        yarelRestoreOptions(&saved);
    }
    // Runs `option` with the given words after the command word.
    int option(std::vector<std::string> words) {
        // The command word goes in before any pointer is taken, because inserting into the vector
        // moves its strings. `words` is a by-value copy, so the argv pointers stay valid and
        // writable until the command returns.
        words.insert(words.begin(), "option");
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        return yarelCommandOption(&interp, static_cast<int>(argv.size()), argv.data(), nullptr);
    }
    // Naming an option without an action word puts its state in the result. This is not always
    // free of side effects: see the breakpoint query below.
    std::string query(const char* name) {
        EXPECT_EQ(option({name}), YAREL_OK);
        return yarelResultText(&interp);
    }
    int run(const char* script) { return yarelEval(&interp, script, 0); }
    std::string result() { return yarelResultText(&interp); }
};

}  // namespace

TEST_F(OptionInterp, BuiltInValues) {
    struct Case {
        const char* name;
        const char* answer;
    } cases[] = {
        {"autoexec", "ON"},    {"escape", "ON"},       {"preprocessor", "ON"}, {"echo", "OFF"},
        {"expression", "OFF"}, {"stacktrace", "OFF"},  {"breakpoint", "OFF"},  {"ESCAPE", "ON"},
    };
    for (const auto& c : cases) EXPECT_EQ(query(c.name), c.answer) << c.name;
    // `echo` covers two globals. It answers OFF here with verbose 1 and console echo 0, and again
    // further down with the two values swapped.
    EXPECT_EQ(opt_verbose, 1);
    EXPECT_EQ(opt_console_echo, 0);
}

TEST_F(OptionInterp, SwitchesAndTheirSideEffects) {
    EXPECT_EQ(option({"expression", "on"}), YAREL_OK);
    // The global has the opposite sense of the option: expression ON is stored as opt_flow_by_eval
    // 0.
    EXPECT_EQ(opt_flow_by_eval, 0);
    EXPECT_EQ(query("expression"), "ON");
    capture_output_start();
    option({});
    std::string table = capture_output_stop();
    EXPECT_NE(table.find("expression     on: Flow control uses [expr]\r\n"), std::string::npos) << table;
    EXPECT_NE(table.find("autoexec       on: Autoexec unknown"), std::string::npos) << table;
    EXPECT_NE(table.find("Subcommand    Arg  Comment\r\n" + std::string(75, '-') + "\n"), std::string::npos);

    option({"autoexec", "on"});
    option({"escape", "off"});
    option({"autoexec", "on"});
    EXPECT_EQ(opt_escape, 0);  // autoexec on does not touch escape
    option({"Escape", "ON"});  // names and words ignore case
    EXPECT_EQ(opt_escape, 1);
    EXPECT_EQ(opt_autoexec, 0);  // escape on turns autoexec off

    option({"echo", "on"});
    EXPECT_EQ(opt_console_echo, 1);
    EXPECT_EQ(opt_verbose, 1);
    option({"echo", "push"});
    option({"echo", "off"});
    EXPECT_EQ(opt_verbose, 0);
    option({"echo", "pop"});
    EXPECT_EQ(opt_console_echo, 1);
    EXPECT_EQ(opt_verbose, 0);  // pop restores the console half only
    EXPECT_EQ(query("echo"), "OFF");
    opt_verbose = 1;

    option({"breakpoint", "on"});
    EXPECT_EQ(opt_breakpoint, 1);
    EXPECT_EQ(opt_stacktrace, 1);
    // Both are cleared by hand so that the values seen after the query can only come from the
    // query.
    opt_console_echo = 0;
    opt_stacktrace = 0;
    EXPECT_EQ(query("breakpoint"), "ON");  // a query while on does it again
    EXPECT_EQ(opt_console_echo, 1);
    EXPECT_EQ(opt_stacktrace, 1);
    option({"breakpoint", "off"});
    // Reset turns breakpoint on although its built-in value is OFF, so reset is not a return to
    // the built-in value.
    option({"breakpoint", "reset"});
    EXPECT_EQ(opt_breakpoint, 1);
}

TEST_F(OptionInterp, PushPopResetAndResult) {
    yarelSetResult(&interp, "before", 0);
    // One call saves the old value 1 and then sets 0, which is why the later pop gives 1.
    option({"autoexec", "push", "off"});
    EXPECT_EQ(opt_autoexec, 0);
    EXPECT_EQ(result(), "before");  // an action word leaves the result alone
    option({"autoexec", "pop"});
    EXPECT_EQ(opt_autoexec, 1);
    option({"autoexec", "push", "pop"});  // push wins
    EXPECT_EQ(opt_autoexec, 1);
    option({"autoexec", "on", "off"});  // on wins
    EXPECT_EQ(opt_autoexec, 1);

    // Whether `reset` or a following `off` wins depends on the option: preprocessor ends at 0,
    // autoexec at 1.
    option({"preprocessor", "reset", "off"});
    EXPECT_EQ(opt_preprocessor, 0);
    option({"autoexec", "reset", "off"});
    EXPECT_EQ(opt_autoexec, 1);
    // Resetting escape has the side effect of `escape on`: autoexec goes from 1 to 0.
    option({"escape", "reset"});
    EXPECT_EQ(opt_autoexec, 0);
    opt_autoexec = 1;
    option({"autoexec", "maybe"});
    EXPECT_EQ(opt_autoexec, 1);

    opt_verbose = 0;
    EXPECT_EQ(option({"nosuch", "on"}), YAREL_ERROR);
    EXPECT_EQ(result(), "option: Unknown option 'nosuch'\r\n");
    // The expected size is the message with an empty name plus 5000, so a name cut short anywhere
    // would fail.
    std::string longname(5000, 'z');
    EXPECT_EQ(option({longname}), YAREL_ERROR);
    EXPECT_EQ(result().size(), std::string("option: Unknown option ''\r\n").size() + longname.size());
}

TEST_F(OptionInterp, PopBeforeAnyPushRestoresTheFirstSeenValue) {
    opt_stacktrace = 1;
    query("stacktrace");  // the first call fills the save cells
    opt_stacktrace = 0;
    option({"stacktrace", "pop"});
    EXPECT_EQ(opt_stacktrace, 1);
}

TEST_F(OptionInterp, AutoexecCommand) {
    EXPECT_EQ(run("autoexec off"), YAREL_OK);
    EXPECT_EQ(opt_autoexec, 0);
    EXPECT_EQ(run("autoexec On"), YAREL_OK);
    EXPECT_EQ(opt_autoexec, 1);
    capture_output_start();
    EXPECT_EQ(run("autoexec"), YAREL_OK);
    EXPECT_EQ(capture_output_stop(), "Autoexec is ON\r\n");
    opt_autoexec = 0;
}

// Numbers at or below 1 pick the first body, and larger ones count on from there. `-default` and
// its body take no position, so in `on 2 {set r a} -default {set r d} {set r e}` the second body
// is the one setting e. The number's text is kept unchanged in `this`, even when it is too large
// for an integer.
TEST_F(OptionInterp, OnChoosesByNumber) {
    opt_autoexec = 0;
    opt_verbose = 0;
    struct Case {
        const char* script;
        int status;
        const char* r;
        const char* this_value;
    } cases[] = {
        {"on 2 {set r a} {set r b}", YAREL_OK, "b", "2"},
        {"on 0 {set r x}", YAREL_OK, "x", "0"},
        {"on -5 {set r x} {set r y}", YAREL_OK, "x", "-5"},
        {"on 5 {set r a} -default {set r d}", YAREL_OK, "d", "5"},
        {"on 2 {set r a} -default {set r d}", YAREL_OK, "d", "2"},
        {"on 2 {set r a} -default {set r d} {set r e}", YAREL_OK, "e", "2"},
        {"on 99999999999999999999999 {set r a} -default {set r d}", YAREL_OK, "d", "99999999999999999999999"},
    };
    for (const auto& c : cases) {
        // Without this, a script that ran no body could pass on the value left by the previous
        // case.
        run("set r none");
        EXPECT_EQ(run(c.script), c.status) << c.script;
        yarelVar* r = yarelGetVar(&interp, "r", -1);
        EXPECT_STREQ(r->val, c.r) << c.script;
        yarelVar* t = yarelGetVar(&interp, "this", -1);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->val, c.this_value) << c.script;
    }
    // A `-default` with no body after it runs nothing and succeeds, so the result of the preceding
    // `set` remains.
    EXPECT_EQ(run("set r keep; on 2 {set r a} -default"), YAREL_OK);
    EXPECT_EQ(result(), "keep");
    EXPECT_EQ(run("on 5 {a} {b}"), YAREL_ERROR);
    yarelVar* msg = yarelGetVar(&interp, "::errorMsg", -1);
    ASSERT_NE(msg, nullptr);
    EXPECT_NE(std::string(msg->val).find("on: Jump 5 out of range (2 case)"), std::string::npos) << msg->val;
    // With no bodies at all the status is YAREL_STOP, not an error.
    EXPECT_EQ(run("on 1"), YAREL_STOP);
    // The failing inner `on` sits in a command substitution, and its error must come out through
    // the outer one.
    EXPECT_EQ(run("on 1 {set r [on 9 {} ]}"), YAREL_ERROR);
}
