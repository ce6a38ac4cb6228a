// The language manual: help and find over small manuals written by the
// tests, and the shipped yarel.man against the registered commands.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "commands/system/manual_commands.h"
#include "tests/kit/temp_folder.h"
#include "tests/platform/terminal_session.h"

namespace {

// Checks help and find by running them as script commands and comparing the captured text with
// exact expected lines. The fixture tests write the small manual below into a temporary folder as
// yarel.man, where the commands find it by name; some tests then delete or replace that file.
// Other tests hold the shipped manual against an interpreter's command table, and run help on a
// pseudo-terminal to see its paging.
const char* const fixture_manual =
    "Lines before the first topic belong to none.\n"
    ".set\n"
    "Set a variable\n"
    "  set name ?value?\n"
    "..red\n"
    "Coloured text\n"
    "..end\n"
    "After the red block\n"
    "..end\n"
    "Never shown: after the topic's end\n"
    ".list\n"
    "List things\n"
    "\tone tab\n"
    "..code\n"
    "set x [list a b]\n"
    "..end\n"
    "list holds list words; list again   \t\n"
    "another list line\n"
    "..end\n"
    ".runon\n"
    "Run-on topic\n"
    "first part\n"
    ".next\n"
    "The next title\n"
    "text of next\n"
    "..end\n"
    ".linked\n"
    "Linked topic\n"
    "..link somewhere\n"
    "link text\n"
    "..end\n"
    "still in the linked topic\n"
    "..end\n"
    ".other\n"
    "Other things\n"
    "See also: list\n"
    "..end\n";

// The manual is written anew for each test, so a test may remove or overwrite it without affecting
// the next.
class ManualTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        write_file("yarel.man", fixture_manual);
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// resize both pads and cuts: "Set a variable" has 14 characters and gets 65 blanks, while a title
// longer than 79 would lose its tail.
std::string title_bar(const std::string& text) {
    std::string bar = text;
    bar.resize(79, ' ');
    return bar + "\r\n";
}

TEST_F(ManualTest, ShowsATopicUpToItsEnd) {
    ScriptOutcome r = run("help set");
    EXPECT_EQ(r.status, 0);
    // The topic holds two ..end lines. The first closes the ..red block, so the text after it
    // still belongs to the topic; the second closes the topic itself.
    EXPECT_EQ(r.output, title_bar("Set a variable") + "  set name ?value?\r\nColoured text\r\nAfter the red block\r\n");
    EXPECT_EQ(run("help SET").output, r.output);  // any letter case
    EXPECT_EQ(run("help Set   ").output, r.output);
}

TEST_F(ManualTest, ATopicWithoutItsEndRunsIntoTheNext) {
    ScriptOutcome r = run("help runon");
    // A heading does not close an open topic. The .next line itself is not printed, but the title
    // below it comes out as an ordinary line, without a title bar's padding.
    EXPECT_EQ(r.output, title_bar("Run-on topic") + "first part\r\nThe next title\r\ntext of next\r\n");
}

TEST_F(ManualTest, TabsCodeBlocksAndLinks) {
    ScriptOutcome r = run("help list");
    EXPECT_TRUE(contains(r.output, "\r\n  one tab\r\n")) << r.output;
    EXPECT_TRUE(contains(r.output, "set x [list a b]")) << r.output;
    EXPECT_TRUE(contains(r.output, "list holds list words; list again\r\n")) << r.output;  // trailing blanks cut
    EXPECT_TRUE(contains(r.output, "another list line\r\n")) << r.output;
    EXPECT_FALSE(contains(r.output, "..")) << r.output;

    r = run("help linked");
    EXPECT_EQ(r.output, title_bar("Linked topic") + "link text\r\nstill in the linked topic\r\n");
}

TEST_F(ManualTest, MissingTopicAndManual) {
    ScriptOutcome r = run("help no such topic");
    EXPECT_EQ(r.status, 0);
    // The words after help are joined into one topic name. An unknown topic is reported in the
    // output and is no script error, hence status 0.
    EXPECT_EQ(r.output, "Help topic 'no such topic' not found\r\n");
    std::remove("yarel.man");
    r = run("help set");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "Help file 'yarel.man' not found\r\n");
    r = run("find set");
    EXPECT_TRUE(contains(r.output, "Help file 'yarel.man' not found\r\n\r\nFound 0 topic(s)\r\n")) << r.output;
    EXPECT_EQ(yarelShowManual(interp(), "yarel.man", "set", 1, 1, 15), -1);
    EXPECT_EQ(yarelShowManual(interp(), "", "set", 1, 1, 15), 0);
}

TEST_F(ManualTest, FindListsEachTopicOnceAndSorted) {
    ScriptOutcome r = run("find list");
    EXPECT_EQ(r.status, 0);
    const std::string header = title_bar(" Help topics containing keyword 'list'") + "\r\n";
    const std::string table = title_bar("Topic                     Text") + "\r\n";
    char entry[128];
    // A row has 25 columns for the name, one blank and 54 for the title, 82 characters with CR LF,
    // which fits the buffer. The precision cuts longer fields and the width pads shorter ones.
    snprintf(entry, sizeof entry, "%-25.25s %-54.54s\r\n", "list", "List things");
    // "other" mentions list only on its see-also line.
    EXPECT_EQ(r.output, header + table + entry + "\r\nFound 1 topic(s)\r\n");

    r = run("find \"TEXT\"");
    // In the fixture these topics stand in the order set, next, linked, the reverse of the order
    // checked below, so a listing in file order would fail.
    size_t linked = r.output.find("linked "), next = r.output.find("next "), set = r.output.find("set   ");
    ASSERT_NE(linked, std::string::npos) << r.output;
    ASSERT_NE(next, std::string::npos) << r.output;
    ASSERT_NE(set, std::string::npos) << r.output;
    EXPECT_LT(linked, next);
    EXPECT_LT(next, set);
    // The hits are "Coloured text", "text of next" and "link text". The second counts for next
    // alone, although help runon prints it too.
    EXPECT_TRUE(contains(r.output, "Found 3 topic(s)")) << r.output;

    EXPECT_EQ(run("find").output, "");
    capture_output_start();
    // Called directly for its return value, which the command does not show: 2, for list and
    // other, where the command's closing line says 1.
    int counted = yarelShowManual(interp(), "yarel.man", "list", 1, 0, 15);
    capture_output_stop();
    EXPECT_EQ(counted, 2);  // see-also lines counted too
}

TEST_F(ManualTest, HelpWithoutWords) {
    ScriptOutcome r = run("help");
    const char* lines =
        " Useful Commands:\r\n\r\n"
        " help topic           Show detailed help\r\n"
        " help faq             Read the FAQ\r\n"
        " help tutorial        Read a short tutorial\r\n"
        " help troubleshooting Solve unexpected issues\r\n"
        " find keyword         List topics containing keyword\r\n"
        " run  ?filename?      Run a script file\r\n"
        " option               Show the current option settings\r\n"
        " <command>            Run a program if autoexec is on\r\n"
        " exit ?n?             Exit the Yarel shell with optional errorlevel\r\n"
        " tests/yarel-run FILE Run a script file from the shell (build folder)\r\n\r\n"
        " Read these first:\r\n\r\n"
        " help script          How a script runs: preprocessor, comments, macros\r\n"
        " help conditions      Conditions are commands: if {== $x 1}\r\n"
        " help output          What echo, verbose and escape change\r\n"
        " help variables       Variables, and help arrays, lists, dictionaries,\r\n"
        "                      structures for the other kinds of value\r\n"
        " help keys            The command line and its keys\r\n\r\n";
    EXPECT_EQ(r.output, title_bar("Yarel v1.27 - 14th May 2023") + "\r\n" + lines);
}

TEST_F(ManualTest, HelpRouteOfTheArityReport) {
    // The syntax of set allows at most three words, the command included, and this line has four.
    // With /? or --HELP as the last word, the topic is shown and the status is 0.
    ScriptOutcome r = run("set a b /?");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.output, "Set a variable")) << r.output;
    r = run("set a b --HELP");
    EXPECT_TRUE(contains(r.output, "  set name ?value?")) << r.output;
}

TEST_F(ManualTest, LongLinesAreCut) {
    std::string long_line(300, 'x');
    // A shown line holds at most 256 characters. These 200 tabs become 400 blanks, past that
    // limit, so the y after them is dropped, while the following line is shown as usual.
    std::string tabs(200, '\t');
    write_file("yarel.man", ".long\nTitle\n" + long_line + "\n" + tabs + "y\nlast\n..end\n");
    ScriptOutcome r = run("help long");
    EXPECT_TRUE(contains(r.output, "\r\n" + std::string(256, 'x') + "\r\n")) << r.output.size();
    EXPECT_FALSE(contains(r.output, std::string(257, 'x')));
    EXPECT_TRUE(contains(r.output, "last\r\n"));
    EXPECT_FALSE(contains(r.output, "y\r\n"));  // the expanded tabs filled the line
}

// The shipped manual has a topic for every registered command, and the
// topics the short help names.
TEST(ShippedManual, HasATopicForEveryCommand) {
    std::ifstream in(std::string(YAREL_SOURCE_DIR) + "/yarel.man", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::set<std::string> topics;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ASSERT_LE(line.size(), 256u) << line;
        // A heading is one dot and a name; two dots mark markup, and a lone dot is no heading. The
        // name is stored without its dot, ".set" as "set".
        if (line.size() > 1 && line[0] == '.' && line[1] != '.') topics.insert(line.substr(1));
    }
    YarelScript script;
    yarelInterp* interp = script.interp();
    for (int i = 0; i < interp->command_count; ++i) {
        // A heading cannot start with two dots, so the command "." has the
        // topic "dot".
        std::string name = interp->commands[i].name;
        if (name == ".") name = "dot";
        EXPECT_TRUE(topics.count(name)) << "no topic for " << name;
    }
    for (const char* t : {"faq", "tutorial", "troubleshooting", "script", "conditions", "output", "variables", "arrays",
                          "lists", "dictionaries", "structures", "keys"})
        EXPECT_TRUE(topics.count(t)) << t;
}

}  // namespace

namespace {

// Paging on a pseudo-terminal: "-- more --" after a page of lines, and
// Escape there ends the topic.
class ManualOnTerminal : public TempFolderTest {
protected:
    TerminalSession terminal;
    // The terminal starts after the folder exists and stops before it is removed. googletest calls
    // TearDown after a skip in SetUp too, so stop also runs when start failed.
    void SetUp() override {
        TempFolderTest::SetUp();
        if (!terminal.start()) GTEST_SKIP() << "no pseudo-terminal";
    }
    void TearDown() override {
        terminal.stop();
        TempFolderTest::TearDown();
    }
};

TEST_F(ManualOnTerminal, EscapeAtMoreEndsTheTopic) {
    std::string manual = ".long\nTitle\n";
    for (int i = 1; i <= 60; ++i) manual += "line " + std::to_string(i) + "\n";
    write_file("yarel.man", manual + "..end\n");
    std::string seen;
    // help waits at the prompt inside yarelEval, so a second thread has to read the terminal and
    // send Escape. Both threads use seen; the main one touches it only after join.
    std::thread typist([&] {
        terminal.read_until(seen, "-- more --");
        pty_session_send(&terminal.pty, "\x1b", 1);
    });
    int status = yarelEval(interp(), "help long", 0);
    typist.join();
    seen += pty_session_read(&terminal.pty, 50);
    EXPECT_EQ(status, 0);
    // The terminal has 30 rows: 28 lines (the title and 27 more) make a page.
    EXPECT_NE(seen.find("line 27"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("line 28"), std::string::npos) << seen;
}

}  // namespace
