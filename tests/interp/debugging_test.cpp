/*
 * Drives the commands that inspect a running interpreter and compares status, result text and
 * printed output, often byte for byte. Scripts run one after another in a test share its
 * interpreter, so variables, traces and watches left by one run are the input of the next, and the
 * order of the runs matters. Some tests also read counters straight from the interpreter record,
 * switch global flags, or turn plain variables into structures, stacks and dictionaries by hand
 * before dumping them. Reported errors are read back from the root variable errorMsg rather than
 * from the output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "interp/commands/debugging.h"
#include "interp/expr_compile.h"
#include "support/hash_table.h"
#include "support/heap_strings.h"
#include "support/stack.h"
#include "tests/kit/script_fixture.h"

namespace {

// cli_program_text is a global that outlives the interpreter of a single test. It is freed after
// each test so that a program text set by one cannot make a later dump without arguments find a
// script.
class DebugTest : public ScriptTest {
protected:
    std::string error_msg() { return var("::errorMsg"); }
    void TearDown() override { free_dynamic(&cli_program_text); }
};

// Addresses travel through scripts as decimal text, which is the form dumpmem takes and structure
// variables hold.
std::string address_of(const void* p) { return std::to_string(reinterpret_cast<uintptr_t>(p)); }

// Lower-case digits without 0x or padding, as dump prints them in parentheses. The cast is needed
// because uint64_t is not unsigned long long on every platform, and %llx expects that type.
std::string hex_of(uint64_t value) {
    char text[32];
    snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// Makes a structure of two 4-byte members in the current frame the way the
// structure commands lay one out; the block holds "hi" in its first member.
yarelVar* make_struct(yarelInterp* interp, const char* name) {
    // calloc matters here: the dump test expects zeros in the six bytes after "hi".
    char* block = static_cast<char*>(calloc(1, 8));
    memcpy(block, "hi", 3);
    // The variable's value is the block's address as decimal text. set_var has to come first,
    // since the record fetched below exists only after it.
    set_var(interp, name, std::to_string(reinterpret_cast<uintptr_t>(block)).c_str(), 0);
    yarelVar* s = yarelGetVar(interp, name, -1);
    s->type = YAREL_VAR_STRUCT;
    s->size = 8;
    s->list = new KeyList();
    const char* fields[] = {".x", ".y"};
    for (int i = 0; i < 2; i++) {
        std::string member = std::string(name) + fields[i];
        // Each member's value is the address of its own part: .x is at the block's start and .y is
        // 4 bytes further.
        set_var(interp, member.c_str(), std::to_string(reinterpret_cast<uintptr_t>(block + 4 * i)).c_str(), 0);
        yarelVar* mv = yarelGetVar(interp, member.c_str(), -1);
        mv->type = YAREL_VAR_FIELD;
        mv->is_pointer = 1;
        mv->size = 4;
        // The list fixes the order and number of the members that dump shows, so .x becomes 1 and
        // .y becomes 2.
        s->list->add_pointer(mv);
    }
    return s;
}

// Counts exact matches, duplicates included. A slot may be null, so it is tested before strcmp
// reads it.
int count_names(const yarelInterp* interp, const char* name) {
    int n = 0;
    for (int i = 0; i < interp->trace_count; i++) n += interp->trace_names[i] && !strcmp(interp->trace_names[i], name);
    return n;
}

}  // namespace

// Without an option both commands and procedures are searched, and giving both options does the
// same. Math functions are found only with -funct, so plain sin is 0, and their names are
// case-sensitive.
TEST_F(DebugTest, Defined) {
    run("proc p {} {}");
    struct Case {
        const char* script;
        const char* result;
    } cases[] = {
        {"defined set", "1"},          {"defined set -proc", "0"},     {"defined set -command", "1"},
        {"defined p", "1"},            {"defined p -proc", "1"},       {"defined p -command", "0"},
        {"defined p -command -proc", "1"}, {"defined nosuch", "0"},    {"defined sin -funct", "1"},
        {"defined Sin -funct", "0"},   {"defined set -funct", "0"},    {"defined sin", "0"},
    };
    for (const Case& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }
    EXPECT_EQ(run("defined").status, 6);
}

TEST_F(DebugTest, TraceList) {
    EXPECT_EQ(run("trace list").output, "No traces registered\r\n");
    // A plain add skips a name that is already listed but takes one that no command has, so these
    // three adds leave two entries.
    run("trace add set; trace add set; trace add nosuch");
    EXPECT_EQ(interp()->trace_on, 1);
    EXPECT_EQ(run("trace LIST").output, "trace 0: 'set'\r\ntrace 1: 'nosuch'\r\n");

    // Counts both cases because -glob ignores case, as the equal growth for s* and S* shows. It
    // also adds without looking for duplicates: with n such commands the list grows from 2 to 2 +
    // n and then 2 + 2n, and set is in it 1 + 1 + 1 = 3 times.
    int s_commands = 0;
    for (int i = 0; i < interp()->command_count; i++) {
        char c = interp()->commands[i].name[0];
        s_commands += c == 's' || c == 'S';
    }
    ASSERT_GT(s_commands, 1);
    run("trace add s* -glob");
    EXPECT_EQ(interp()->trace_count, 2 + s_commands);
    run("trace add S* -glob");
    EXPECT_EQ(interp()->trace_count, 2 + 2 * s_commands);
    EXPECT_EQ(count_names(interp(), "set"), 3);
    run("trace add {} -glob");
    EXPECT_EQ(interp()->trace_count, 2 + 2 * s_commands);

    // A remove by name takes out one entry, so three become two; the * empties the list. Tracing
    // switches itself off when the list runs empty.
    run("trace remove set");
    EXPECT_EQ(count_names(interp(), "set"), 2);
    run("trace remove *");
    EXPECT_EQ(interp()->trace_count, 0);
    EXPECT_EQ(interp()->trace_on, 0);
    EXPECT_EQ(run("trace list").output, "No traces registered\r\n");

    // Removing by name is case-sensitive, unlike the -glob add, so ONE leaves the entry in place.
    run("trace add one");
    run("trace remove ONE");
    EXPECT_EQ(interp()->trace_count, 1);
    run("trace remove one");
    EXPECT_EQ(interp()->trace_count, 0);
    EXPECT_EQ(interp()->trace_on, 0);
}

// An unknown action is reported in errorMsg although the status stays 0, so a check of the status
// alone would miss it.
TEST_F(DebugTest, TraceErrors) {
    EXPECT_EQ(run("trace").status, 6);
    EXPECT_EQ(run("trace add").status, 6);
    ScriptOutcome r = run("trace bogus x");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(error_msg(), "trace: Use trace add or trace remove at level 0 in root\r\n");
}

TEST_F(DebugTest, TraceLogGoesToTheCurrentFolder) {
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    // trace.log is written to the current folder, so the test moves into one of its own. The seed
    // and the object's address in the name make it unlikely that runs side by side share it.
    const fs::path folder = fs::temp_directory_path() / ("yarel-trace-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(folder);
    fs::current_path(folder);
    run("trace log bogus");
    EXPECT_EQ(trace_to_file, 0);
    run("trace add set; trace log enabled");
    EXPECT_EQ(trace_to_file, 1);
    // Only this set runs while set is traced and the log is on, so its line must turn up in the
    // file and not in the output.
    ScriptOutcome r = run("set traced_value 42");
    run("trace log disabled");
    EXPECT_EQ(trace_to_file, 0);
    std::stringstream content;
    {
        // Closed before the folder is removed: Windows removes no open file.
        std::ifstream log(folder / "trace.log");
        content << log.rdbuf();
    }
    // The folder is left before it is removed, because Windows does not remove a process's current
    // folder. The checks up to here are EXPECTs: a failing ASSERT would return early and leave
    // later tests in the temporary folder.
    fs::current_path(previous);
    fs::remove_all(folder);
    EXPECT_NE(content.str().find("set traced_value 42"), std::string::npos) << content.str();
    EXPECT_EQ(r.output.find("traced_value"), std::string::npos);
}

// The rows build on each other, since the flag carries over. Only upper-case ON and OFF switch it:
// debug on changes nothing and prints the state like a bare debug. When both words are given the
// last one wins, and the result is the new flag.
TEST_F(DebugTest, DebugSwitch) {
    struct Case {
        const char* script;
        const char* result;
        const char* output;
        int flag;
    } cases[] = {
        {"debug ON", "1", "", 1},
        {"debug", "1", "Debug is ON\r\n", 1},
        {"debug -quiet", "1", "", 1},
        {"debug on", "1", "Debug is ON\r\n", 1},
        {"debug OFF", "0", "", 0},
        {"debug", "0", "Debug is OFF\r\n", 0},
        {"debug x OFF ON", "1", "", 1},
    };
    for (const Case& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
        EXPECT_EQ(r.output, c.output) << c.script;
        EXPECT_EQ(debug_on, c.flag) << c.script;
    }
}

// The doubled backslashes give the script a literal \t and \n, which debug print turns into a tab
// and a line feed before adding its own line end. It leaves the result of the command before it
// alone. With opt_escape at 0 the text is printed as written.
TEST_F(DebugTest, DebugPrint) {
    ScriptOutcome r = run("set keep unchanged; debug print {a\\tb\\n}");
    EXPECT_EQ(r.output, "a\tb\n\r\n");
    EXPECT_EQ(r.result, "unchanged");
    EXPECT_EQ(run("debug print").output, "\r\n");
    opt_escape = 0;
    EXPECT_EQ(run("debug print {a\\tb}").output, "a\\tb\r\n");
    // This flag silences debug print altogether, line end included. It is a global, so it is put
    // back for the tests that follow.
    ndebug_flag = 1;
    EXPECT_EQ(run("debug print text").output, "");
    ndebug_flag = 0;
}

TEST_F(DebugTest, ExpandAndSubstituteThenEvaluate) {
    // Only the first word is evaluated; the second is not run, or it would fail as an unknown
    // command.
    ScriptOutcome r = run("expand {set y 7} ignored");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "7");
    EXPECT_EQ(var("y"), "7");
    EXPECT_EQ(run("expand").status, 6);

    // the bracket is substituted first and its value is then evaluated
    run("set z 9; set x {$z}");
    // The braces keep $z as text in x. The first pass turns the argument into set w $z, and
    // evaluating that gives 9; a single pass would leave the text $z in w.
    r = run("@> {set w [set x]}");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(var("w"), "9");
    EXPECT_EQ(run("@>").status, 6);
    EXPECT_EQ(run("@> {nosuchcommand [set z]}").status, 1);
}

TEST_F(DebugTest, ExplainDecomposesWithoutFolding) {
    // explain works with constant folding off and must restore the setting. It is compared after
    // the success and again after the failure below, since an early return could leave it changed.
    const int16_t folding = fold_constants;
    ScriptOutcome r = run("explain 1 + 2 * 3");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(fold_constants, folding);
    // unfolded: the operators stay and running the text computes the value
    EXPECT_NE(r.result.find('*'), std::string::npos) << r.result;
    // The explained text is itself a script, and running it must still give 1 + 2 * 3 = 7.
    EXPECT_EQ(run(r.result).result, "7");

    r = run("explain 1 +++ 2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "explain: Improper combination of + or - in '1 +++ 2' at level 0 in root\r\n");
    EXPECT_EQ(fold_constants, folding);
    EXPECT_EQ(run("explain").status, 6);
}

// -return joins the words with single blanks and counts as an empty word in its own place, hence
// two blanks in "a  b" and one at the end of "a b ". With -list at either end the words come back
// as a list, that option included, and b c keeps its braces.
TEST_F(DebugTest, Dummy) {
    struct Case {
        const char* script;
        const char* result;
    } cases[] = {
        {"dummy a -return b", "a  b"},
        {"dummy -return", ""},
        {"dummy a b -return", "a b "},
        {"dummy -list a b", "-list a b"},
        {"dummy a {b c} -list", "a {b c} -list"},
    };
    for (const Case& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }
    // Without an option the words are printed and the result is their count, the command name
    // included: dummy, x and y z make 3.
    ScriptOutcome r = run("dummy x {y z}");
    EXPECT_EQ(r.result, "3");
    EXPECT_EQ(r.output, "Enter: [dummy] argc == 3\r\n\t0='dummy'\r\n\t1='x'\r\n\t2='y z'\r\n");
}

TEST_F(DebugTest, DumpmemShowsWholeRows) {
    // Sixteen bytes are exactly the two rows read below. In the text column the bytes 0, 15 and
    // 200 become dots, the carriage return and line feed get signs of their own, and 16 is printed
    // as it is.
    const unsigned char bytes[16] = {'A', 'b', '\r', '\n', 0, 15, 16, 200, 'z', 'y', 'x', 'w', 'v', 'u', 't', 's'};
    char address[32];
    snprintf(address, sizeof address, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(bytes)));
    // The length is rounded up to whole rows of eight bytes and is at least one row: -3 shows one
    // row here, and 9 shows two below.
    ScriptOutcome r = run("set keep same; dumpmem " + address_of(bytes) + " -3");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.result, "same");
    const std::string dashes = "--------------------------------\r\n";
    EXPECT_EQ(r.output, dashes + "-- Memory Dump at @0x" + address + " --\r\n" + dashes +
                            "Address  0  1  2  3  4  5  6  7\r\n" + address +
                            "\t41 62 0d 0a 00 0f 10 c8   Ab\x11\xD9..\x10.\r\n" + dashes);

    r = run("dumpmem " + address_of(bytes) + " 9");
    ASSERT_EQ(r.status, 0);
    char second[32];
    snprintf(second, sizeof second, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(bytes + 8)));
    EXPECT_NE(r.output.find(std::string("\r\n") + second + "\t7a 79 78 77 76 75 74 73   zyxwvuts\r\n"),
              std::string::npos)
        << r.output;
}

// An address that cannot be read must end in an error, not a crash. 18446744073709551615 is the
// largest 64-bit value, so adding the length wraps past zero. The message repeats the word as it
// was given, even when it is no number.
TEST_F(DebugTest, DumpmemReportsUnreadableAddresses) {
    const char* addresses[] = {"0", "-77", "8", "x", "18446744073709551615", "140737488351232"};
    for (const char* a : addresses) {
        ScriptOutcome r = run(std::string("dumpmem ") + a + " 16");
        EXPECT_EQ(r.status, 1) << a;
        EXPECT_EQ(error_msg(), std::string("\ndumpmem: Invalid memory access at ") + a + " at level 0 in root\r\n") << a;
    }
    EXPECT_EQ(run("dumpmem").status, 6);
}

TEST_F(DebugTest, DumpOfAScalar) {
    run("set x abc");
    ScriptOutcome r = run("dump x");
    ASSERT_EQ(r.status, 0) << error_msg();
    yarelVar* x = yarelGetVar(interp(), "x", -1);
    ASSERT_NE(x, nullptr);
    char row[64];
    // The row starts with the address of the value text in at least eight hex digits, so the same
    // format is used here. 61 62 63 is abc, and the size of 3 leaves out the terminator.
    snprintf(row, sizeof row, " %8.8llx  61 62 63 ", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(x->val)));
    EXPECT_EQ(r.output.rfind("\r\n var 'x' level 0 (0x", 0), 0u) << r.output;
    EXPECT_NE(r.output.find("data @" + address_of(x->val)), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\n \xB3\t3 byte(s)\r\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" Address    0  1  2  3  4  5  6  7    8  9  A  B  C  D  E  F  ASCII\r\n"),
              std::string::npos);
    EXPECT_NE(r.output.find(row), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("abc"), std::string::npos);
    EXPECT_NE(r.output.find("\r\n * Var 0::'x' has no parents\n"), std::string::npos);
    // an element reference dumps the whole variable
    run("set arr(1) one");
    // Only the array's header is printed, with a hint to array walk in place of the data.
    r = run("dump arr(1)");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find(" array 'arr' "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("byte(s) (Array data not shown. Use: array walk arrayname)\r\n"), std::string::npos);
}

TEST_F(DebugTest, DumpOfAStructure) {
    yarelVar* s = make_struct(interp(), "pt");
    // The block's address is read back from the value text, since that text is where dump gets it
    // from.
    const uint64_t block = std::stoull(s->val);
    ScriptOutcome r = run("dump pt");
    ASSERT_EQ(r.status, 0) << error_msg();
    // The size and member count come from the fields set in make_struct. The second member's
    // address is the first one's plus 4, and the last member has a different branch sign.
    const std::string header = "\r\n struct 'pt' level 0 (0x" + hex_of(reinterpret_cast<uintptr_t>(s)) + ") data @" +
                               std::to_string(block) + " (0x" + hex_of(block) + ")\n \xB3\t8 byte(s), 2 member(s)\r\n";
    const std::string members = " \xC3 1:'->pt.x'\t=> " + std::to_string(block) + " (0x" + hex_of(block) +
                                ") 4 byte(s)\r\n \xC0 2:'->pt.y'\t=> " + std::to_string(block + 4) + " (0x" +
                                hex_of(block + 4) + ") 4 byte(s)\r\n";
    EXPECT_EQ(r.output.rfind(header + members, 0), 0u) << r.output;
    // 68 69 is "hi" and the zeros are the rest of the block. Eight bytes fill the left half up to
    // the dash; the other eight cells are three characters wide, which makes the 24 blanks checked
    // next.
    char row[96];
    snprintf(row, sizeof row, " %8.8llx  68 69 00 00 00 00 00 00 -", static_cast<unsigned long long>(block));
    EXPECT_NE(r.output.find(row), std::string::npos) << r.output;
    // the row stops at the block's end: the second half is left blank
    EXPECT_NE(r.output.find("- " + std::string(24, ' ') + " hi"), std::string::npos) << r.output;

    // a member is a pointer variable whose data is its value text
    r = run("dump pt.y");
    ASSERT_EQ(r.status, 0) << error_msg();
    EXPECT_EQ(r.output.rfind("\r\n pvar 'pt.y' level 0", 0), 0u) << r.output;
    // The size is the number of digits in the address text, not the 4 bytes the member covers.
    EXPECT_NE(r.output.find("\t" + std::to_string(std::to_string(block + 4).size()) + " byte(s)\r\n"),
              std::string::npos);

    // a structure whose block address is gone
    yarelVar* broken = make_struct(interp(), "br");
    // The real address is kept so that the variable can get it back after the check. The text is
    // freed and replaced with strdup because the variable owns it as a C heap string.
    const std::string saved = broken->val;
    free(broken->val);
    broken->val = strdup("0");
    r = run("dump br");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "dump: Struct 'br' has NULL block-address at level 0 in root\r\n");
    free(broken->val);
    broken->val = strdup(saved.c_str());
}

TEST_F(DebugTest, DumpOfAStackAndADictionary) {
    run("set st <stack>; set d <dict>");
    // The script creates the variables and the test then changes their type. Their text stays, and
    // dump still reports its length: <stack> has 7 characters and <dict> has 6. The 20 is the size
    // given to the Stack constructor.
    yarelVar* st = yarelGetVar(interp(), "st", -1);
    st->type = YAREL_VAR_STACK;
    st->stack = new Stack(20, 1);
    st->stack->pushstr("one");
    st->stack->pushstr("two");
    ScriptOutcome r = run("dump st");
    ASSERT_EQ(r.status, 0) << error_msg();
    EXPECT_NE(r.output.find(" stack 'st' level 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\t7 byte(s)20 size, 2 item(s)\r\n\r\n"), std::string::npos) << r.output;

    yarelVar* d = yarelGetVar(interp(), "d", -1);
    d->type = YAREL_VAR_DICT;
    d->table = new hash_table(100, 0);
    r = run("dump d");
    ASSERT_EQ(r.status, 0) << error_msg();
    EXPECT_NE(r.output.find(" var 'd' level 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\t6 byte(s) (Dictionary data not shown. Use: dict walk dictname)\r\n"), std::string::npos);
}

TEST_F(DebugTest, DumpOfALinkShowsItsParents) {
    // global links g in the procedure's frame at level 1 to the one at level 0, so the dump names
    // 1::g and then its parent 0::g. It has to run inside p, where the link exists.
    run("set g hello; proc p {} { global g; dump g }");
    ScriptOutcome r = run("p");
    ASSERT_EQ(r.status, 0) << error_msg();
    EXPECT_NE(r.output.find(" \xDA Parents of 1::g (0x"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" \xC3 Value: 'hello'\r\n"), std::string::npos);
    EXPECT_NE(r.output.find(" \xC0\xC4  0::g"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("auto   False\r\n"), std::string::npos) << r.output;
}

TEST_F(DebugTest, DumpErrorsAndProgramListing) {
    ScriptOutcome r = run("dump missing");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "dump: Variable 'missing' not found at level 0 in root\r\n");
    run("set empty {}");
    EXPECT_EQ(run("dump empty").status, 0);

    r = run("dump");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "No script loaded\r\n");
    // The text must come from strdup because TearDown frees it. Until it is set, dump without a
    // name has no program to list and fails.
    cli_program_text = strdup("set a 1\r\n\r\nset b 2");
    // -echo hands the text back as the result, line ends unchanged.
    r = run("dump -echo");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "set a 1\r\n\r\nset b 2");
    // the listing goes through the paged, coloured printer, which prints
    // once and waits for nothing without a terminal; -crlf adds the line-end
    // marker
    r = run("dump");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("set a 1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("set b 2"), std::string::npos);
    EXPECT_EQ(r.output.find("\x11\xD9"), std::string::npos);
    r = run("dump -crlf");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("\x11\xD9"), std::string::npos) << r.output;
}

// The line is reported only with -v or -verbose, which may also stand alone. A negative or missing
// line number is shown as 0.
TEST_F(DebugTest, Checkheap) {
    struct Case {
        const char* script;
        const char* output;
    } cases[] = {
        {"checkheap 12 -v", "checkheap: Checking heap at line 12\r\n"},
        {"checkheap -5 -verbose", "checkheap: Checking heap at line 0\r\n"},
        {"checkheap -v", "checkheap: Checking heap at line 0\r\n"},
        {"checkheap 12", ""},
        {"checkheap", ""},
    };
    for (const Case& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_EQ(r.output, c.output) << c.script;
    }
}

TEST_F(DebugTest, WatchList) {
    EXPECT_EQ(run("watch list").output, "No watches registered\r\n");
    // The first pattern also switches watching on, with no separate watch ON.
    run("watch add ab*");
    EXPECT_EQ(interp()->watch_on, 1);
    // a pattern that matches an entry already present is not added
    run("watch add abc; watch add a*; watch add x?; watch add xy; watch add ?y");
    EXPECT_EQ(run("watch list").output, "watch 0: 'ab*'\r\nwatch 1: 'abc'\r\nwatch 2: 'x?'\r\nwatch 3: 'xy'\r\n");
    run("watch off");
    EXPECT_EQ(interp()->watch_on, 0);
    run("watch ON");
    EXPECT_EQ(interp()->watch_on, 1);
    run("watch remove abc");
    EXPECT_EQ(interp()->watch_count, 3);
    // Emptying the list switches watching off again, as it does for traces.
    run("watch remove *");
    EXPECT_EQ(interp()->watch_count, 0);
    EXPECT_EQ(interp()->watch_on, 0);
    EXPECT_EQ(run("watch bogus").status, 0);
    EXPECT_EQ(run("watch").status, 6);
    EXPECT_EQ(run("watch add").status, 6);
}

TEST_F(DebugTest, WatchTrace) {
    // The trace runs inside p because it looks at the variables of the frame it is called in. A
    // variable with an empty value is shown too.
    run("proc p {} { set alpha 1; set Beta two; set gamma {} ; watch trace *a* }");
    ScriptOutcome r = run("p");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("watch: 'alpha' -> '1'...\r\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("watch: 'Beta' -> 'two'...\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("watch: 'gamma' -> ''...\r\n"), std::string::npos);

    run("set v1 apple; set v2 pear");
    // With -value the pattern is tried on the values, so P* finds pear and not v2, thanks to
    // -nocase. -halt ends the script with 6 and makes the matched text the result: the value here,
    // the name v1 below.
    r = run("watch trace P* -value -nocase -halt");
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.result, "pear");
    EXPECT_NE(r.output.find("watch: 'v2' -> 'pear'... (* Break *)\r\n"), std::string::npos) << r.output;
    r = run("watch trace v1 -halt -line 42");
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.result, "v1");
    EXPECT_NE(r.output.find("watch: Line 42: 'v1' -> 'apple' (* Break *)\r\n"), std::string::npos) << r.output;
    // -halt has an effect only on a match; with none the script goes on with status 0.
    EXPECT_EQ(run("watch trace nomatch* -halt").status, 0);
}

TEST_F(DebugTest, AssertPassAndFail) {
    // assert puts its first word into the variable _, runs the second as the condition and removes
    // the variable again, whether the condition holds or not. Without a condition it uses != $_ 0,
    // so assert 0 fails.
    ScriptOutcome r = run("assert 5 {== $_ 5}");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1");
    EXPECT_EQ(var("_"), "<unset>");

    r = run("assert 0");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "assert: Assertion failed: '0' != '!= $_ 0'\r\n");
    EXPECT_EQ(var("_"), "<unset>");

    r = run("assert 3 {== $_ 4} -line 17");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "assert: Line 17: Assertion failed: '3' != '== $_ 4'\r\n");

    r = run("assert 1 -v");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "assert: PASS '!= $_ 0'\r\n");
    r = run("assert 1 -v -line 8");
    EXPECT_EQ(r.output, "assert: Line 8: PASS '!= $_ 0'\r\n");

    // -var gives the temporary variable another name for the condition to use, and it is removed
    // in the same way.
    r = run("assert 4 {== $n 4} -var n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(var("n"), "<unset>");

    r = run("assert x -debug");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.rfind("assert 0: 'assert'...\r\nassert 1: 'x'...\r\nassert 2: '-debug'...\r\n", 0), 0u)
        << r.output;

    EXPECT_EQ(run("assert").status, 6);
}

TEST_F(DebugTest, AssertErrors) {
    // An existing variable of that name stops the assert before anything is written, so the
    // caller's value survives.
    run("set _ taken");
    ScriptOutcome r = run("assert 5");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "assert: Local variable '_' already exists at level 0 in root\r\n");
    EXPECT_EQ(var("_"), "taken");

    // A condition that cannot run is an error with its own message, not a failed assertion. The
    // temporary variable must go on this path too.
    r = run("assert 5 {nosuchcommand} -var t -line 3");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "assert: Failed to evaluate 'nosuchcommand' at line 3\n");
    EXPECT_EQ(var("t"), "<unset>");
}

TEST_F(DebugTest, AssertUnescapeTraceAndNdebug) {
    // Both words reach assert with a backslash and a t; -unescape turns each into a real tab, as
    // the traced lvalue and rvalue show.
    ScriptOutcome r = run("assert {a\\tb} {eq $_ \"a\\tb\"} -unescape -trace");
    EXPECT_EQ(r.status, 0) << r.output << error_msg();
    EXPECT_NE(r.output.find("assert trace: lvalue 'a\tb'...\r\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("assert trace: setting var '_'... to lvalue\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("assert trace: rvalue 'eq $_ \"a\tb\"'...\r\n"), std::string::npos) << r.output;

    // With the flag set assert does nothing: a failing value passes and the earlier result stays.
    // The flag is global and is cleared again below.
    ndebug_flag = 1;
    r = run("set keep kept; assert 0");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "kept");
    EXPECT_EQ(r.output, "");
    ndebug_flag = 0;
}

TEST_F(DebugTest, Cmdcount) {
    // cmdcount runs its first word as a script and returns how many commands it took; the second
    // word names a variable for the outcome. That is the count on success, with the error
    // variables reset.
    ScriptOutcome r = run("cmdcount {set a 1; set b 2} c");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "2");
    EXPECT_EQ(var("c"), "2");
    EXPECT_EQ(var("errorCode"), "0");
    EXPECT_EQ(var("errorLine"), "0");
    EXPECT_EQ(var("errorInfo"), "");

    // A failing script does not fail cmdcount. The unknown command is not counted, so the result
    // is 1, and the variable gets the error message instead of the count.
    r = run("cmdcount {set a 1; nosuchcommand} e");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1");
    EXPECT_EQ(var("e"), error_msg());
    EXPECT_NE(var("e").find("nosuchcommand"), std::string::npos);

    r = run("cmdcount {set q 5}");
    EXPECT_EQ(r.result, "1");
    EXPECT_EQ(var("q"), "5");

    // The counter is 0 even after the resetting command has ended. The next cmdcount gives 1
    // because it counts itself before it answers.
    run("cmdcount -reset");
    EXPECT_EQ(interp()->command_counter, 0);
    r = run("cmdcount");
    EXPECT_EQ(r.result, "1");
    EXPECT_EQ(run("set a 1; cmdcount x -reset").result, "0");
}
