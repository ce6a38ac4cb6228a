// The command kit: how each number reader reads, the error tail, option
// scanning, subcommand dispatch and the word counts of the registration table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/options.h"
#include "tests/kit/script_fixture.h"

namespace {

// Checks the command kit from the bottom up: the number readers and word helpers as plain calls,
// then the parts that need an interpreter. Those later tests create a YarelScript, register small
// demo commands on its interpreter, run script text and look at the outcome's status, result and
// output. Error texts are read back from the script variable ::errorMsg, so a failing command is
// judged by both its status and its message. The demo handlers index argv without checks of their
// own and rely on the word counts in their tables.
TEST(CommandKitReaders, EachReaderReadsAsItsNameSays) {
    struct Row {
        const char* text;
        int32_t atol;
        int64_t atoi64;
        uint32_t strtoul;
        int32_t strtol;
        int32_t clamped;
    };
    // The rows past 32 bits tell the readers apart. 4294967298 is 2^32 + 2: read_atol keeps the
    // low 32 bits and gives 2, read_strtoul stops at 4294967295 and read_strtol at INT32_MAX. A
    // negative text wraps in read_strtoul as long as its magnitude fits, so -17 becomes 2^32 - 17
    // = 4294967279, while -4294967297 no longer fits and gives the maximum.
    const Row rows[] = {
        {"42", 42, 42, 42u, 42, 42},
        {"  -17xyz", -17, -17, 4294967279u, -17, -17},
        {"4294967298", 2, 4294967298LL, 4294967295u, INT32_MAX, INT32_MAX},
        {"-4294967297", -1, -4294967297LL, 4294967295u, INT32_MIN, INT32_MIN},
        {"2147483648", INT32_MIN, 2147483648LL, 2147483648u, INT32_MAX, INT32_MAX},
        {"abc", 0, 0, 0u, 0, 0},
        {"", 0, 0, 0u, 0, 0},
        {"+7", 7, 7, 7u, 7, 7},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(kit::read_atol(r.text), r.atol) << r.text;
        EXPECT_EQ(kit::read_atoi64(r.text), r.atoi64) << r.text;
        EXPECT_EQ(kit::read_strtoul(r.text), r.strtoul) << r.text;
        EXPECT_EQ(kit::read_strtol(r.text), r.strtol) << r.text;
        EXPECT_EQ(kit::read_clamped32(r.text), r.clamped) << r.text;
    }
    EXPECT_EQ(kit::read_atol(nullptr), 0);
    EXPECT_EQ(kit::read_saturated64("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(kit::read_saturated64("-99999999999999999999"), INT64_MIN);
    // INT64_MIN itself is in range and must be read exactly; the line before reaches the same
    // value by saturation.
    EXPECT_EQ(kit::read_saturated64("-9223372036854775808"), INT64_MIN);
    const char* end = nullptr;
    // With a base and an end pointer the reader stops at the first character that is no digit of
    // that base, here the blank after ff. Base 0 in the call below takes the base from the text's
    // own prefix.
    EXPECT_EQ(kit::read_strtoul("ff rest", 16, &end), 255u);
    EXPECT_STREQ(end, " rest");
    EXPECT_EQ(kit::read_strtoul("0x1F", 0), 31u);
    int64_t v = 0;
    EXPECT_TRUE(kit::read_prefixed64("0x10", &v));
    EXPECT_EQ(v, 16);
    EXPECT_TRUE(kit::read_prefixed64("&b101", &v));
    EXPECT_EQ(v, 5);
    // An unknown letter after the ampersand is reported through the return value, so a caller must
    // test that before using v.
    EXPECT_FALSE(kit::read_prefixed64("&q1", &v));
}


// strtoll: every C white space before the number, saturation at both ends,
// the text after the digits ignored.
TEST(CommandKitReaders, StrtollSkipsWhiteSpaceAndSaturates) {
    struct Row {
        const char* text;
        int64_t value;
    } rows[] = {
        {"42", 42},
        {" \t\n\r\v\f-17x", -17},
        {"+9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-99999999999999999999", INT64_MIN},
        {"4294967296", 4294967296LL},
        {"x1", 0},
        {"", 0},
    };
    for (const Row& r : rows) EXPECT_EQ(kit::read_strtoll(r.text), r.value) << r.text;
    EXPECT_EQ(kit::read_strtoll(nullptr), 0);
    // The blank-and-tab reader stops at a line end where strtoll reads on.
    EXPECT_EQ(kit::read_saturated64("\n5"), 0);
}

TEST(CommandKitTexts, IntegerTextsAndCaseBlindWords) {
    EXPECT_EQ(kit::int_text(0), "0");
    EXPECT_EQ(kit::int_text(-1), "-1");
    // The magnitude of INT64_MIN does not fit in an int64_t, so a conversion that simply negated
    // the value first would overflow here.
    EXPECT_EQ(kit::int_text(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(kit::int_text(INT64_MAX), "9223372036854775807");
    EXPECT_TRUE(kit::equals_nocase("GeT", "get"));
    EXPECT_FALSE(kit::equals_nocase("get", "gets"));
    EXPECT_FALSE(kit::equals_nocase(nullptr, "x"));
}

// The array ends in a null pointer as argv does, and the count of 6 leaves it out. The third
// argument is the index where the search begins, so a word before it is not found even when it is
// present.
TEST(CommandKitOptions, WordsPresentFromAGivenPosition) {
    const char* words[] = {"cmd", "-var", "On", "-var", "x", "-var", nullptr};
    char** argv = const_cast<char**>(words);
    EXPECT_TRUE(kit::has_word(6, argv, 1, "-var"));
    EXPECT_FALSE(kit::has_word(6, argv, 1, "on"));   // exact
    EXPECT_FALSE(kit::has_word(6, argv, 1, "cmd"));  // before the first word looked at
    EXPECT_TRUE(kit::has_word_nocase(6, argv, 1, "ON"));
    EXPECT_FALSE(kit::has_word_nocase(6, argv, 3, "on"));
    EXPECT_FALSE(kit::has_word_nocase(6, argv, 1, "o"));
    // The word stands at 1, 3 and 5, and find_word gives the last of them.
    EXPECT_EQ(kit::find_word(6, argv, 1, "-var"), 5);
    // Leaving out the last word finds the last one that has a word after it.
    EXPECT_EQ(kit::find_word(5, argv, 1, "-var"), 3);
    EXPECT_EQ(kit::find_word(6, argv, 4, "On"), -1);
}

// An option with a null third field is a mere flag; one with a pointer there also takes the next
// word as its value. Words that match no option, such as -7, are kept in rest even when they begin
// with a dash, so negative numbers survive as arguments.
TEST(CommandKitOptions, TakesOptionsAnywhereAndKeepsTheRestInOrder) {
    const char* words[] = {"cmd", "a", "-nocase", "b", "-var", "name", "-7", nullptr};
    int nocase = 0, var_given = 0;
    const char* var = nullptr;
    const kit::Option options[] = {{"-nocase", &nocase, nullptr}, {"-var", &var_given, &var}};
    char* rest[8];
    int n = 0;
    ASSERT_TRUE(kit::scan_options(7, const_cast<char**>(words), 1, options, 2, rest, 8, &n));
    EXPECT_EQ(nocase, 1);
    EXPECT_EQ(var_given, 1);
    EXPECT_STREQ(var, "name");
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(rest[0], "a");
    EXPECT_STREQ(rest[1], "b");
    EXPECT_STREQ(rest[2], "-7");

    const char* missing[] = {"cmd", "x", "-var", nullptr};
    const char* bad = nullptr;
    // An option that needs a value but stands last fails the whole scan, and bad then names that
    // option for the caller's message.
    EXPECT_FALSE(kit::scan_options(3, const_cast<char**>(missing), 1, options, 2, rest, 8, &n, &bad));
    EXPECT_STREQ(bad, "-var");
    // Options compare exactly, letter case included.
    const char* upper[] = {"cmd", "-NOCASE", nullptr};
    // The first scan left nocase at 1, so it is cleared to let the check below show that -NOCASE
    // did not set it. The unmatched word lands in rest instead, which makes n 1.
    nocase = 0;
    ASSERT_TRUE(kit::scan_options(2, const_cast<char**>(upper), 1, options, 2, rest, 8, &n));
    EXPECT_EQ(nocase, 0);
    EXPECT_EQ(n, 1);
}

// A small family registered the way every family is: a table with word counts
// and a subcommand table.
int sub_twice(yarelInterp* interp, int, char** argv) {
    // Word 0 is the command, word 1 the subcommand and word 2 the first argument. The count of
    // exactly 3 in kitSubcommands ensures that argv[2] is there.
    std::string s = std::string(argv[2]) + argv[2];
    kit::set_result(interp, s);
    return YAREL_OK;
}
// Arguments begin at word 2, so a call without any gives 0. Each one is read as 32 bits but added
// up in 64, which keeps the sum from wrapping at 32 bits.
int sub_sum(yarelInterp* interp, int argc, char** argv) {
    int64_t total = 0;
    for (int i = 2; i < argc; ++i) total += kit::read_atol(argv[i]);
    kit::set_result_int(interp, total);
    return YAREL_OK;
}
int sub_invalid(yarelInterp* interp, int, char** argv) {
    return kit::command_error(interp, "%s: Invalid subcommand '%s'", argv[0], argv[1]);
}
// The two numbers are the least and the most words, counted with the command and subcommand
// included: "kitdemo twice ab" is 3. The entry for sum gives no maximum and accepts longer calls,
// such as the five words of "kitdemo sum 1 2 3".
const kit::Subcommand kitSubcommands[] = {
    {"twice", sub_twice, 3, 3},
    {"sum", sub_sum, 2},
};
// Passes the call to the entry that argv[1] names, or to sub_invalid when none matches. The
// minimum of 2 words in kitDemoCommands ensures that argv[1] exists.
int yarelCommandKitDemo(yarelInterp* interp, int argc, char** argv, void*) {
    return kit::dispatch(interp, argc, argv, kitSubcommands, sub_invalid);
}
int yarelCommandKitPair(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result(interp, std::string(argv[1]) + "," + argv[2]);
    return YAREL_OK;
}
// A maximum of -1 sets no upper limit. The last row's null name ends the table, and the
// registration loop runs until it meets that row.
const yarelCommandSpec kitDemoCommands[] = {
    {"kitdemo", yarelCommandKitDemo, 2, -1},
    {"kitpair", yarelCommandKitPair, 3, 3},
    {nullptr, nullptr},
};

// The last field of the first entry makes it a prefix entry: existence matches, but exis is too
// short to hold the whole name. The entry for exit has no such mark, so exits finds nothing. Case
// is ignored unless exact is set, and exact concerns only case: existence still matches by prefix,
// while Exists does not.
TEST(CommandKitDispatch, PrefixEntriesTakeEveryWordThatBeginsWithTheirName) {
    const kit::Subcommand table[] = {
        {"exist", sub_twice, 0, -1, true},
        {"exit", sub_sum},
    };
    struct Case {
        const char* word;
        bool exact;
        int entry;  // -1: none
    } cases[] = {
        {"exist", false, 0}, {"EXISTS", false, 0}, {"existence", true, 0}, {"Exists", true, -1},
        {"exis", false, -1}, {"exit", false, 1},   {"exits", false, -1},   {"", false, -1},
    };
    for (const Case& c : cases) {
        const kit::Subcommand* hit = kit::find_subcommand(table, 2, c.word, c.exact);
        // The pointer returned points into the table, so subtracting the table's start gives the
        // entry's index.
        EXPECT_EQ(hit ? int(hit - table) : -1, c.entry) << c.word << (c.exact ? " exact" : "");
    }
}

TEST(CommandKitDispatch, SubcommandsAndWordCountsFromTheTables) {
    YarelScript script;
    for (const yarelCommandSpec* s = kitDemoCommands; s->name; ++s) {
        yarelRegisterCommandWords(script.interp(), s->name, s->handler, nullptr, 0, s->min_words, s->max_words);
    }
    EXPECT_EQ(script.run("kitdemo TWICE ab").result, "abab");
    EXPECT_EQ(script.run("kitdemo sum 1 2 3").result, "6");
    EXPECT_EQ(script.run("kitpair x y").result, "x,y");

    ScriptOutcome bad = script.run("kitdemo nosuch");
    EXPECT_EQ(bad.status, YAREL_ERROR);
    EXPECT_EQ(script.var("::errorMsg"), "kitdemo: Invalid subcommand 'nosuch' at level 0 in root\r\n");

    // Too few or too many words: the arity report and its status, before the
    // handler runs.
    ScriptOutcome few = script.run("kitpair x");
    EXPECT_EQ(few.status, YAREL_STOP);
    // The reported count includes the command word: "kitpair x" is 2 words where 3 are needed.
    EXPECT_NE(few.output.find("Wrong number of args (2) for 'kitpair'"), std::string::npos);
    EXPECT_EQ(script.run("kitpair x y z").status, YAREL_STOP);
    // Two words satisfy the count of kitdemo itself, so this stop comes from the subcommand's own
    // minimum of 3, checked in dispatch.
    EXPECT_EQ(script.run("kitdemo twice").status, YAREL_STOP);
    EXPECT_EQ(script.run("kitdemo").status, YAREL_STOP);
}

TEST(CommandKitVariables, PlainVariablesAndTheirSizeField) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    ASSERT_EQ(script.run("set s hello; set a(1) x; proc p {} {set local 1; return [info level]}").status, 0);
    EXPECT_NE(kit::find_plain_var(interp, "s"), nullptr);
    EXPECT_NE(kit::find_plain_var(interp, "::s"), nullptr);
    EXPECT_EQ(kit::find_plain_var(interp, "a"), nullptr);  // an array is no plain variable
    EXPECT_EQ(kit::find_plain_var(interp, "nosuch"), nullptr);

    yarelVar* v = kit::find_plain_var(interp, "s");
    ASSERT_NE(v, nullptr);
    // The zero byte in the middle shows that the size comes from the length passed in: measuring
    // the text would give 1, not 3. A terminating zero must still follow the bytes, at index 3.
    const char bytes[] = {'a', 0, 'b'};
    v->changed = 0;
    ASSERT_TRUE(kit::replace_value(v, bytes, 3));
    EXPECT_EQ(v->size, 3);
    EXPECT_EQ(memcmp(v->val, bytes, 3), 0);
    EXPECT_EQ(v->val[3], 0);
    EXPECT_EQ(v->changed, 1);

    // Writing into the buffer directly leaves size at 3. Code that edits a value in place must
    // call value_changed afterwards, which measures the text again and sets the changed mark.
    strcpy(v->val, "");
    v->changed = 0;
    kit::value_changed(v);
    EXPECT_EQ(v->size, 0);
    EXPECT_EQ(v->changed, 1);
    kit::value_changed(nullptr);
    EXPECT_FALSE(kit::replace_value(nullptr, "x", 1));
}

TEST(CommandKitErrors, TheTailNamesTheLevelAndTheProcedure) {
    YarelScript script;
    // A lambda without captures converts to a plain handler pointer; one with captures could not
    // be registered this way.
    yarelRegisterCommand(script.interp(), "kitfail", [](yarelInterp* interp, int, char** argv, void*) {
        return kit::command_error(interp, "%s: Bad value '%s'", argv[0], argv[1]);
    }, nullptr, 0);
    EXPECT_EQ(script.run("kitfail 9").status, YAREL_ERROR);
    EXPECT_EQ(script.var("::errorMsg"), "kitfail: Bad value '9' at level 0 in root\r\n");
    // The same handler reports level 1 and the name p here, so the tail describes where the
    // command was called and not where it was registered.
    EXPECT_EQ(script.run("proc p {} {kitfail 3}; p").status, YAREL_ERROR);
    EXPECT_EQ(script.var("::errorMsg"), "kitfail: Bad value '3' at level 1 in p\r\n");
}

// The three variants differ only in the tail: command_error_lf ends in a bare line feed,
// command_error_quoted puts the procedure name in quotes, and command_error_level leaves the name
// out. Each is run at the root and inside a procedure.
TEST(CommandKitErrors, TheOtherFormsOfTheTail) {
    YarelScript script;
    yarelRegisterCommand(script.interp(), "kitlf", [](yarelInterp* interp, int, char** argv, void*) {
        return kit::command_error_lf(interp, "%s: Out of order", argv[0]);
    }, nullptr, 0);
    yarelRegisterCommand(script.interp(), "kitquoted", [](yarelInterp* interp, int, char** argv, void*) {
        return kit::command_error_quoted(interp, "%s: Variable '%s' not found", argv[0], argv[1]);
    }, nullptr, 0);
    yarelRegisterCommand(script.interp(), "kitlevel", [](yarelInterp* interp, int, char** argv, void*) {
        return kit::command_error_level(interp, "%s: No reference to '%s'", argv[0], argv[1]);
    }, nullptr, 0);
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"kitlf", "kitlf: Out of order at level 0 in root\n"},
        {"proc q {} {kitlf}; q", "kitlf: Out of order at level 1 in q\n"},
        {"kitquoted v", "kitquoted: Variable 'v' not found at level 0 in 'root'\r\n"},
        {"proc r {} {kitquoted w}; r", "kitquoted: Variable 'w' not found at level 1 in 'r'\r\n"},
        {"kitlevel a", "kitlevel: No reference to 'a' at level 0\r\n"},
        {"proc s {} {kitlevel b}; s", "kitlevel: No reference to 'b' at level 1\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(script.run(c.script).status, YAREL_ERROR) << c.script;
        EXPECT_EQ(script.var("::errorMsg"), c.message) << c.script;
    }
    // The second argument replaces the usual line ending, so a caller that passes its own text
    // must include the line break.
    EXPECT_EQ(kit::error_tail(script.interp(), " (why)\r\n"), " at level 0 in root (why)\r\n");
    EXPECT_EQ(kit::error_tail(script.interp()), " at level 0 in root\r\n");
}

// A string literal cannot be a template argument, so the name needs an array with static storage.
constexpr char kRoutine[] = "kitRoutine";

int throwing_handler(yarelInterp*, int, char**, void*) { throw std::bad_alloc(); }

// The guard turns the exception into YAREL_ERROR. Its report names the command as registered,
// unless a routine name is given as second template argument, in which case that name is shown
// instead.
TEST(CommandKitErrors, AGuardedHandlerReportsWhatIsThrownInsideIt) {
    struct Case {
        const char* command;
        yarelCmdHandler handler;
        const char* report;  // the text the report holds
    };
    const Case cases[] = {
        {"kitthrow", kit::guarded<throwing_handler>, "Exception in 'kitthrow' at line "},
        {"kitnamed", kit::guarded<throwing_handler, kRoutine>, "Exception in 'kitRoutine' at line "},
    };
    YarelScript script;
    // The report is written only while this global option is on, so it must be set before the
    // commands run.
    opt_verbose = 1;
    for (const Case& c : cases) {
        yarelRegisterCommand(script.interp(), c.command, c.handler, nullptr, 0);
        ScriptOutcome out = script.run(c.command);
        EXPECT_EQ(out.status, YAREL_ERROR) << c.command;
        EXPECT_NE(out.output.find(c.report), std::string::npos) << c.command << "\n" << out.output;
        // No detail follows the line number.
        EXPECT_EQ(out.output.find(" ("), std::string::npos) << c.command << "\n" << out.output;
    }
    // Without verbose output the failure is only its status.
    opt_verbose = 0;
    // The command registered in the loop is run again; only the option has changed, so a missing
    // report is due to that alone.
    ScriptOutcome quiet = script.run("kitthrow");
    EXPECT_EQ(quiet.status, YAREL_ERROR);
    EXPECT_EQ(quiet.output.find("Exception"), std::string::npos) << quiet.output;
}

}  // namespace
