// The word counts on the command records: every built-in command carries
// them, and the evaluator holds a command back when its words do not fit,
// before the handler runs, also when the last word asks for help.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "interp/registry.h"
#include "tests/kit/script_fixture.h"

namespace {

int probe_calls = 0;

// Stands in for a command's handler: counts the calls that get through.
int probe(yarelInterp* interp, int, char**, void*) {
    ++probe_calls;
    yarelSetResult(interp, "probe", 0);
    return YAREL_OK;
}

// The command line of name and count - 1 further words (the last one
// given). The names are plain words (a braced * would be an expansion).
std::string line_of(const char* name, int count, const char* last = "w") {
    std::string text = name;
    for (int i = 1; i < count; ++i) text += std::string(" ") + (i == count - 1 ? last : "w");
    return text;
}

class CommandWords : public ScriptTest {
protected:
    // Runs the command with count words while the probe stands in for its
    // handler; true when the probe ran.
    bool reaches_handler(int index, int count, ScriptOutcome* out, const char* last = "w") {
        yarelCmd& cmd = interp()->commands[index];
        const yarelCmdHandler saved = cmd.handler;
        cmd.handler = probe;
        const std::string name = cmd.name;
        probe_calls = 0;
        *out = run(line_of(name.c_str(), count, last));
        interp()->commands[index].handler = saved;
        return probe_calls > 0;
    }
};

TEST_F(CommandWords, EveryBuiltInCommandCarriesItsCounts) {
    int built_in = 0;
    for (int i = 0; i < interp()->command_count; ++i) {
        const yarelCmd& cmd = interp()->commands[i];
        if (cmd.flags & 1) continue;
        ++built_in;
        // At least the command word; a most that is not below the least.
        EXPECT_GE(cmd.min_words, 1) << cmd.name;
        EXPECT_TRUE(cmd.max_words == -1 || cmd.max_words >= cmd.min_words) << cmd.name;
    }
    EXPECT_EQ(built_in, 433);
}

// For every command: one word too few and one too many are held back with
// the arity report and its status 6; the least and the most get through.
// A last word "/?" or "--help" among too few words gives the help and the
// handler still does not run.
TEST_F(CommandWords, TheEvaluatorChecksEachCommandsCountsBeforeItsHandler) {
    std::vector<std::string> names;
    for (int i = 0; i < interp()->command_count; ++i)
        if (!(interp()->commands[i].flags & 1)) names.emplace_back(interp()->commands[i].name);
    ASSERT_EQ(names.size(), 433u);
    for (const std::string& name : names) {
        const int index = yarelFindCommandIndex(interp()->commands, interp()->command_count, name.c_str()) - 1;
        ASSERT_GE(index, 0) << name;
        const int least = interp()->commands[index].min_words;
        const int most = interp()->commands[index].max_words;
        ScriptOutcome out;
        if (least > 1) {
            EXPECT_FALSE(reaches_handler(index, least - 1, &out)) << name << " with " << least - 1 << " words";
            EXPECT_EQ(out.status, YAREL_STOP) << name;
            EXPECT_NE(out.output.find("Wrong number of args (" + std::to_string(least - 1) + ")"), std::string::npos)
                << name;
            for (const char* help : {"/?", "--help", "--HELP"}) {
                if (least - 1 < 2) break;  // the help word needs a word of its own
                EXPECT_FALSE(reaches_handler(index, least - 1, &out, help)) << name << " " << help;
                EXPECT_EQ(out.output.find("Wrong number of args"), std::string::npos) << name << " " << help;
            }
        }
        EXPECT_TRUE(reaches_handler(index, least, &out)) << name << " with " << least << " words";
        if (most >= 0) {
            EXPECT_TRUE(reaches_handler(index, most, &out)) << name << " with " << most << " words";
            EXPECT_FALSE(reaches_handler(index, most + 1, &out)) << name << " with " << most + 1 << " words";
            EXPECT_EQ(out.status, YAREL_STOP) << name;
        }
    }
}

// Two names on one handler keep their own counts, and an alias takes the
// counts of the name it copies.
TEST_F(CommandWords, CountsBelongToTheNameNotTheHandler) {
    ASSERT_EQ(yarelRegisterCommandWords(interp(), "one_word", probe, nullptr, 0, 1, 1), 0);
    ASSERT_EQ(yarelRegisterCommandWords(interp(), "two_words", probe, nullptr, 0, 2, 2), 0);
    probe_calls = 0;
    EXPECT_EQ(run("one_word").status, YAREL_OK);
    EXPECT_EQ(run("one_word x").status, YAREL_STOP);
    EXPECT_EQ(run("two_words").status, YAREL_STOP);
    EXPECT_EQ(run("two_words x").status, YAREL_OK);
    EXPECT_EQ(probe_calls, 2);
    EXPECT_EQ(run("alias again two_words").result, "1");
    EXPECT_EQ(run("again").status, YAREL_STOP);
    EXPECT_EQ(run("again x").status, YAREL_OK);
    EXPECT_EQ(probe_calls, 3);
}

// The real handlers of the commands that ran on after the help (34 of
// them crashed, and vwait waited for ever), with a help word last: the help
// and nothing else when the words are too few; with enough words the
// command runs as usual and must not crash.
TEST_F(CommandWords, AHelpWordAmongTooFewWordsNeverRunsTheHandler) {
    const char* const faulted[] = {"!=",  "<",   "<=",  "<=>", "==",  ">",  ">=",       "bit",     "cmp",  "content",
                                   "eq",  "eqi", "extract", "filter", "ge", "gei", "gt", "gti", "le", "lei",
                                   "lremove", "lreplace", "lset", "lt", "lti", "ne", "nei", "replacechar", "sc",
                                   "scan", "setat", "strchr", "striptor", "try", "vwait"};
    for (const char* name : faulted) {
        const yarelCmd* cmd = yarelGetCommand(interp(), name);
        ASSERT_NE(cmd, nullptr) << name;
        const int least = cmd->min_words;
        for (const char* help : {"/?", "--help"}) {
            for (int count : {2, 3}) {
                const std::string line = line_of(name, count, help);
                ScriptOutcome out = run(line);
                if (count < least) {
                    EXPECT_EQ(out.output.find("Wrong number of args"), std::string::npos) << line;
                    EXPECT_EQ(out.status, YAREL_OK) << line << "\n" << out.output;
                }
            }
        }
    }
    // vwait takes the help word itself: it would wait for ever for a
    // variable of that name.
    for (const char* line : {"vwait /?", "vwait x --HELP", "vwait x 0 /?"}) {
        ScriptOutcome wait = run(line);
        EXPECT_EQ(wait.output.find("Wrong number of args"), std::string::npos) << line;
    }
}

}  // namespace
