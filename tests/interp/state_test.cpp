/*
 * Checks the interpreter's basic state by calling its functions directly: the result text, the
 * call frames, the status and type names, the error reports and the trace stack. A test usually
 * takes its interpreter from YarelScript, makes a call and reads back struct fields or script
 * variables. Where printed text matters, capture runs the call and hands back its value together
 * with its output. Globals such as opt_verbose are set just before the call they govern, because
 * they decide what is printed while errorMsg is stored either way.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/kit/script_fixture.h"

namespace {

// Output with the blank runs that a console clears to the end of a line
// removed ("text     \r\n" becomes "text\r\n"), for reports that clear lines.
std::string without_line_clearing(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find_first_not_of(' ', i);
        // A run goes only if it is longer than two blanks and a carriage return or the end of the
        // text follows. In "text     \r\n" i is 4 and j is 9, so five blanks are skipped, while
        // the single blank in "oops \r\n" stays. At the end of the text j is npos and the
        // difference is huge, so even one blank is dropped there.
        if (s[i] == ' ' && (j == std::string::npos || s[j] == '\r') && j - i > 2) {
            i = j == std::string::npos ? s.size() : j;
            continue;
        }
        out += s[i++];
    }
    return out;
}

struct Captured {
    int value;
    std::string output;
};

// Calls f between the start and the stop of the capture, so the output is that of this one call.
// The result of f must convert to int; a caller with a void function wraps it in a lambda that
// returns 0.
template <typename F>
Captured capture(F f) {
    capture_output_start();
    int v = f();
    return {v, capture_output_stop()};
}

}  // namespace

TEST(InterpState, FreshInterpreter) {
    yarelInterp interp;
    memset(&interp, 0, sizeof interp);
    yarelInitInterp(&interp);
    // Initialising also makes this interpreter the current global one.
    EXPECT_EQ(_pglobal_interp, &interp);
    EXPECT_EQ(interp.level, 0);
    ASSERT_NE(interp.callframe, nullptr);
    EXPECT_EQ(interp.callframe->level, 0);
    EXPECT_EQ(interp.callframe->parent, nullptr);
    EXPECT_EQ(interp.callframe->proc_name, nullptr);
    // Initialising registers no commands; that is a separate step.
    EXPECT_EQ(interp.commands, nullptr);
    EXPECT_EQ(interp.command_count, 0);
    ASSERT_NE(interp.result, nullptr);
    EXPECT_STREQ(interp.result, "");
    EXPECT_STREQ(yarelProcName(&interp), "root");
    // Both a root frame, which has no procedure name, and a null interpreter give "root".
    EXPECT_STREQ(yarelProcName(nullptr), "root");
    yarelFreeInterp(&interp);
    EXPECT_EQ(interp.callframe, nullptr);
    EXPECT_EQ(interp.result, nullptr);
}

TEST(InterpState, SetResult) {
    struct Case {
        const char* text;
        int len;
        const char* expected;
        int expected_len;
    };
    // A positive length takes that many bytes, while zero or a negative one means the text is
    // measured up to its NUL: -4 with "abcdef" gives 6.
    const std::vector<Case> cases = {
        {"abcdef", 3, "abc", 3}, {"abcdef", 0, "abcdef", 6}, {"abcdef", -4, "abcdef", 6},
        {"", 0, "", 0},          {"abc", 1, "a", 1},
    };
    YarelScript script;
    yarelInterp* interp = script.interp();
    for (const Case& c : cases) {
        EXPECT_EQ(yarelSetResult(interp, c.text, c.len), 0);
        EXPECT_STREQ(interp->result, c.expected);
        EXPECT_EQ(interp->result_len, c.expected_len);
    }
    // Bytes after a NUL are kept when the length is given.
    yarelSetResult(interp, "a\0b", 3);
    EXPECT_EQ(interp->result_len, 3);
    // Compares four bytes, so the NUL that is put after the three given ones is checked too.
    EXPECT_EQ(memcmp(interp->result, "a\0b", 4), 0);
    // A null text leaves a null result, which readers take as empty.
    yarelSetResult(interp, nullptr, 0);
    EXPECT_EQ(interp->result, nullptr);
    EXPECT_EQ(interp->result_len, 0);
    EXPECT_STREQ(yarelResultText(interp), "");
    // The new result may be a piece of the old one.
    yarelSetResult(interp, "hello world", 0);
    // The source lies inside the result being replaced, so its bytes must stay readable until the
    // new result is made.
    yarelSetResult(interp, interp->result + 6, 0);
    EXPECT_STREQ(interp->result, "world");
}

TEST(InterpState, ResultBlocksOfSeveralInterpretersStayRight) {
    // Two interpreters set results of growing and shrinking sizes in turn,
    // one of them freed and made again in between: every result reads back
    // whole (the sanitizer build sees any write past a block).
    YarelScript first;
    yarelInterp* a = first.interp();
    std::vector<std::string> texts;
    // The lengths go up and down so that a block is sometimes too small and sometimes larger than
    // needed; the 0 gives an empty result.
    for (size_t n : {3u, 40u, 300u, 17u, 1000u, 0u, 250u, 5u}) texts.push_back(std::string(n, char('a' + n % 26)));
    for (int round = 0; round < 3; ++round) {
        // Made inside the loop, so it is freed after each round while the first interpreter keeps
        // its state throughout.
        YarelScript second;
        yarelInterp* b = second.interp();
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::string& x = texts[i];
            // Runs through the list from the other end, so the two interpreters hold different
            // lengths: 3 against 5 at first, then 40 against 250.
            const std::string& y = texts[texts.size() - 1 - i];
            yarelSetResult(a, x.c_str(), 0);
            yarelSetResult(b, y.c_str(), 0);
            EXPECT_EQ(yarelResultText(a), x);
            EXPECT_EQ(yarelResultText(b), y);
            // A piece of its own result, moved to the start of the block.
            yarelSetResult(a, a->result + x.size() / 2, 0);
            EXPECT_EQ(yarelResultText(a), x.substr(x.size() / 2));
        }
    }
}

TEST(InterpState, GetCallFrameWalksTowardsTheRoot) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    yarelCallFrame* root = interp->callframe;
    yarelCallFrame one{};
    one.level = 1;
    one.parent = root;
    yarelCallFrame two{};
    two.level = 2;
    two.parent = &one;
    // A chain of three levels, with the upper two frames on this test's stack. A level below 0
    // gives the root and one above the newest frame gives the newest, so -5 and 5 both find a
    // frame.
    interp->callframe = &two;
    EXPECT_EQ(yarelGetCallFrame(interp, -5), root);
    EXPECT_EQ(yarelGetCallFrame(interp, 0), root);
    EXPECT_EQ(yarelGetCallFrame(interp, 1), &one);
    EXPECT_EQ(yarelGetCallFrame(interp, 2), &two);
    EXPECT_EQ(yarelGetCallFrame(interp, 5), &two);
    // The root goes back before the interpreter is freed, as the other two frames are not heap
    // blocks of its own.
    interp->callframe = root;
    EXPECT_EQ(yarelGetCallFrame(interp, 3), root);
    EXPECT_EQ(yarelGetCallFrame(nullptr, 0), nullptr);
}

TEST(InterpState, StatusAndTypeNames) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    // A marker value that shows whether a lookup writes errorCode: numbers outside the table leave
    // it alone, a known one such as 3 stores itself there.
    set_var(interp, "::errorCode", "x", -1);
    EXPECT_STREQ(yarelStatusName(interp, 9), "Unhandled error");
    EXPECT_STREQ(yarelStatusName(interp, -1), "Unhandled error");
    EXPECT_EQ(script.var("errorCode"), "x");
    EXPECT_STREQ(yarelStatusName(interp, 3), "break");
    EXPECT_EQ(script.var("errorCode"), "3");
    EXPECT_STREQ(yarelStatusName(interp, 8), "defined");

    const std::vector<std::pair<int, const char*>> types = {
        {0, "auto"}, {7, "dictionary"}, {10, "list"}, {11, "error"}, {-1, "error"}};
    for (const auto& t : types) EXPECT_STREQ(yarelTypeName(t.first), t.second) << t.first;
}

TEST(InterpState, ReportErrorStoresAndPrintsByVerbose) {
    YarelScript script;
    yarelInterp* interp = script.interp();

    opt_verbose = 0;
    Captured quiet = capture([&] { return yarelReportError(interp, "%s: bad (%d)\r\n", "cmd", 7); });
    EXPECT_EQ(quiet.value, 1);
    EXPECT_EQ(quiet.output, "");
    // The message is stored even when nothing is printed.
    EXPECT_EQ(script.var("errorMsg"), "cmd: bad (7)\r\n");

    opt_verbose = 1;
    Captured with_line_end = capture([&] { return yarelReportError(interp, "one\r\n"); });
    // A blank is printed between the text and its line end, and also after a text without one.
    EXPECT_EQ(with_line_end.output, "one \r\n");
    Captured without = capture([&] { return yarelReportError(interp, "two"); });
    EXPECT_EQ(without.output, "two ");

    // An empty format held in a variable, as a caller's text would be.
    const char* empty = "";
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#endif
    EXPECT_EQ(yarelReportError(interp, empty, 0), 1);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
    // A null format is accepted as well and reported as the same plain failure.
    EXPECT_EQ(yarelReportError(interp, nullptr), 1);
}

TEST(InterpState, ReportErrorCutsLongMessagesSafely) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    std::string name(5000, 'p');
    opt_verbose = 0;
    EXPECT_EQ(yarelReportError(interp, "%s: Stack overflow in proc '%s' at level %d\r\n", "x", name.c_str(), 3), 1);
    std::string stored = script.var("errorMsg");
    // The 5000-character name is cut to fit: 1023 characters are kept, and the start of the
    // message is intact.
    EXPECT_EQ(stored.size(), 1023u);
    EXPECT_EQ(stored.substr(0, 30), "x: Stack overflow in proc 'ppp");
}

TEST(InterpState, QuietOnceAndOnError) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    opt_verbose = 1;
    // Silences one report although opt_verbose is on, and that report sets it back to 0; the
    // message is stored all the same.
    error_quiet_once = 1;
    Captured quiet = capture([&] { return yarelReportError(interp, "hidden\r\n"); });
    EXPECT_EQ(quiet.value, 1);
    EXPECT_EQ(quiet.output, "");
    EXPECT_EQ(error_quiet_once, 0);
    EXPECT_EQ(script.var("errorMsg"), "hidden\r\n");

    // An on_error command takes the report; its own failure is not reported.
    static int calls;
    // The static counter outlives the test, so it is reset here in case the test runs more than
    // once in a process.
    calls = 0;
    yarelCmdHandler on_error = [](yarelInterp* in, int argc, char** argv, void*) {
        ++calls;
        EXPECT_EQ(argc, 1);
        EXPECT_STREQ(argv[0], "on_error");
        EXPECT_EQ(on_error_active, 1);
        return yarelReportError(in, "inside on_error\r\n");
    };
    ASSERT_EQ(yarelRegisterCommand(interp, "on_error", on_error, nullptr, 0), 0);
    Captured taken = capture([&] { return yarelReportError(interp, "outer\r\n"); });
    // Once on_error has taken the report the caller gets 0 in place of 1. The report made inside
    // the handler neither prints nor replaces the stored "outer" message.
    EXPECT_EQ(taken.value, 0);
    EXPECT_EQ(taken.output, "");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(on_error_active, 0);
    EXPECT_EQ(script.var("errorMsg"), "outer\r\n");
}

TEST(InterpState, StackTraceLinesNewestFirst) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    opt_verbose = 1;
    opt_stacktrace = 1;
    yarelTraceStackPush("outer {a}\r\n");
    // The tab and blank at the end, like the line end of the entry before, must not show up in the
    // printed trace.
    yarelTraceStackPush("inner {b}\t ");
    Captured c = capture([&] { return yarelReportError(interp, "oops\r\n"); });
    opt_stacktrace = 0;
    EXPECT_EQ(without_line_clearing(c.output), "Error: oops \r\n\r\n   At: inner {b}\r\n   In: outer {a}\r\n");
    // The trace stack is shared by the whole process, so the two entries are removed for the tests
    // that follow.
    yarelTraceStackClear();
}

TEST(InterpState, TraceStackRefusesPastCapacity) {
    // Starts from an empty stack, so that exactly the full capacity can be pushed; each accepted
    // push gives 1.
    yarelTraceStackClear();
    for (int i = 0; i < YAREL_TRACE_STACK_CAPACITY; ++i) ASSERT_EQ(yarelTraceStackPush("line"), 1);
    EXPECT_EQ(yarelTraceStackPush("one too many"), 0);
    EXPECT_EQ(yarelTraceStackDepth(), YAREL_TRACE_STACK_CAPACITY);
    EXPECT_STREQ(yarelTraceStackLine(0), "line");
    // Valid positions run from 0 to the capacity less one, so the capacity itself gives null.
    EXPECT_EQ(yarelTraceStackLine(YAREL_TRACE_STACK_CAPACITY), nullptr);
    yarelTraceStackClear();
    EXPECT_EQ(yarelTraceStackDepth(), 0);
}

TEST(InterpState, SetErrorCodeAndException) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    opt_verbose = 1;
    Captured c = capture([&] { return yarelSetErrorCode(interp, 1, "eval: here"); });
    EXPECT_EQ(c.output, "eval: here: Syntax error\r\n");
    EXPECT_EQ(script.var("errorCode"), "1");
    // The caller's prefix is only printed; the variable holds the bare text of the code.
    EXPECT_EQ(script.var("errorMsg"), "Syntax error");

    // The exception report takes its line number from this global.
    yarel_position_marker = 321;
    Captured e = capture([&] {
        yarelReportException("lsearch", "bad alloc");
        return 0;
    });
    EXPECT_EQ(e.output, "\r\nException in 'lsearch' at line 321 (bad alloc)\r\n");
    opt_verbose = 0;
    Captured silent = capture([&] {
        yarelReportException("lsearch", nullptr);
        return 0;
    });
    EXPECT_EQ(silent.output, "");
}

TEST(InterpState, ArityErrorPrintsTheArgumentTable) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    opt_verbose = 0;  // printed all the same
    std::string longword(60, 'w');
    std::vector<std::string> words = {"puts", "a", longword};
    std::vector<char*> argv;
    // These pointers lead into the strings of words, so words must not change while argv is in
    // use.
    for (auto& w : words) argv.push_back(w.data());
    Captured c = capture([&] { return yarelArityError(interp, 3, argv.data()); });
    EXPECT_EQ(c.value, YAREL_STOP);
    // The third word has 60 characters; the table shows the first 50 and then dots.
    EXPECT_EQ(c.output, "Wrong number of args (3) for 'puts' in root\r\n\r\nArg\tValue\r\n0:\tputs\r\n1:\ta\r\n2:\t" +
                            std::string(50, 'w') +
                            "...\r\n\r\nArguments may need enclosing [] {} or \"\". Try: help puts\r\n");
    EXPECT_EQ(script.var("errorCode"), "6");
    EXPECT_EQ(script.var("errorMsg"), "Wrong number of arguments");
    // A count of 0 leaves no command to name and gives 1, not the stop status.
    EXPECT_EQ(yarelArityError(interp, 0, argv.data()), 1);
}

TEST(InterpState, ArityErrorHelpRoute) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    static std::vector<std::string> seen;
    const yarelCmdHandler saved = yarelHooks.help;
    yarelHooks.help = [](yarelInterp*, int argc, char** argv, void*) {
        // Copies the words, since the argument vector is only sure to exist during the call.
        seen.assign(argv, argv + argc);
        return 4;
    };
    // A last word that asks for help, in either letter case, turns the arity error into a call of
    // "help puts". The status 4 of that command is passed on and no table is printed.
    for (const char* last : {"/?", "--HELP", "--help"}) {
        seen.clear();
        std::vector<std::string> words = {"puts", "x", last};
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        Captured c = capture([&] { return yarelArityError(interp, 3, argv.data()); });
        EXPECT_EQ(c.value, 4) << last;
        EXPECT_EQ(c.output, "") << last;
        EXPECT_EQ(seen, (std::vector<std::string>{"help", "puts"})) << last;
        // The help call must get a vector of its own and leave the caller's words as they were.
        EXPECT_EQ(words[2], last);
    }
    // Without a help command the table is printed.
    yarelHooks.help = nullptr;
    std::vector<std::string> words = {"puts", "/?"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    Captured c = capture([&] { return yarelArityError(interp, 2, argv.data()); });
    EXPECT_EQ(c.value, YAREL_STOP);
    EXPECT_NE(c.output.find("Wrong number of args (2) for 'puts'"), std::string::npos);
    // The hook table is global, so the saved handler goes back for later tests.
    yarelHooks.help = saved;
}
