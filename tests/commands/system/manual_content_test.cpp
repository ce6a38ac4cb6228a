// The shipped manual's content: every example of yarel.man is run and must
// print what its topic shows, and every syntax line must agree with the
// word counts of its command's registration record.
//
// An example is marked in the manual as
//   ..example
//   ..code
//   script lines
//   ..end
//   prints:
//   ..white
//   the lines the script prints
//   ..end
// (help ignores "..example" and shows the script as code, the label
// "prints:", which may be left out, and the output in white). A syntax line is a text line "Syntax: name words...", where ?x? is
// an optional part (nested as ?a ?b??) and a word holding ".." or "..."
// repeats.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "interp/command_table.h"
#include "interp/commands/array_command.h"
#include "interp/commands/array_conversion.h"
#include "interp/commands/conditions.h"
#include "interp/commands/debugging.h"
#include "interp/commands/define_remove.h"
#include "interp/commands/errors_exits.h"
#include "interp/commands/functional.h"
#include "interp/commands/info.h"
#include "interp/commands/loops.h"
#include "interp/commands/math_functions.h"
#include "interp/commands/operators.h"
#include "interp/commands/source_eval.h"
#include "interp/commands/subroutines.h"
#include "interp/commands/var_tests.h"
#include "interp/eval.h"
#include "interp/expressions.h"
#include "interp/hooks.h"
#include "interp/options.h"
#include "interp/procedures.h"
#include "interp/registry.h"
#include "interp/variables.h"
#include "platform/filesystem.h"
#include "tests/kit/script_fixture.h"

namespace {

struct Example {
    int line = 0;  // of its "..example" in the file
    std::string script;
    std::string output;
};

struct Topic {
    std::string name;
    int line = 0;
    std::vector<std::string> syntax;  // the words after "Syntax: ", one per form
    std::vector<Example> examples;
    std::vector<std::string> faults;  // malformed example markup
};

bool equals_nocase(const std::string& a, const char* b) {
    size_t n = strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i])) return false;
    return true;
}

// A manual line as help shows it: tabs as two blanks, no trailing blanks.
std::string shown(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string out;
    for (char c : line) out += c == '\t' ? std::string("  ") : std::string(1, c);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::vector<Topic> read_manual(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(shown(l));
    std::vector<Topic> topics;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.size() > 1 && l[0] == '.' && l[1] != '.') {
            topics.push_back({l.substr(1), (int)i + 1, {}, {}, {}});
            continue;
        }
        if (topics.empty()) continue;
        Topic& t = topics.back();
        if (l.rfind("Syntax: ", 0) == 0) t.syntax.push_back(l.substr(8));
        if (!equals_nocase(l, "..example")) continue;
        // ..example ..code <script> ..end ?prints:? ..white <output> ..end
        Example e;
        e.line = (int)i + 1;
        auto block = [&](const char* opener, std::string& text) {
            if (i + 1 >= lines.size() || !equals_nocase(lines[i + 1], opener)) return false;
            for (i += 2; i < lines.size() && !equals_nocase(lines[i], "..end"); ++i) {
                if (lines[i].rfind("..", 0) == 0) return false;
                text += lines[i] + "\n";
            }
            return i < lines.size();
        };
        const bool script_ok = block("..code", e.script);
        if (script_ok && i + 1 < lines.size() && lines[i + 1] == "prints:") ++i;  // a label help shows
        if (!script_ok || !block("..white", e.output) || e.script.empty())
            t.faults.push_back("line " + std::to_string(e.line) + ": an example is ..code <script> ..end ?prints:? ..white <output> ..end");
        else
            t.examples.push_back(e);
    }
    return topics;
}

const std::vector<Topic>& manual() {
    static const std::vector<Topic> topics = read_manual(std::string(YAREL_SOURCE_DIR) + "/yarel.man");
    return topics;
}

// The least and most words of a syntax form, the command word included;
// most is -1 when a word repeats. False when the ? marks do not pair up.
bool count_words(const std::string& syntax, int& least, int& most) {
    struct Part {
        int least = 0, most = 0;
    };
    std::vector<Part> open(1);
    // The command word itself, whatever its characters.
    size_t i = syntax.find(' ');
    if (syntax.empty() || syntax[0] == ' ') return false;
    open[0] = {1, 1};
    if (i == std::string::npos) i = syntax.size();
    auto add = [](int a, int b) { return a < 0 || b < 0 ? -1 : a + b; };
    while (i < syntax.size()) {
        if (syntax[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = syntax.find(' ', i);
        if (syntax[i] == '{' || (syntax[i] == '?' && i + 1 < syntax.size() && syntax[i + 1] == '{')) {
            // A braced word such as {label code ?label code ...?} is one word.
            int depth = 0;
            for (end = i; end < syntax.size(); ++end) {
                if (syntax[end] == '{') ++depth;
                if (syntax[end] == '}' && --depth == 0) break;
            }
            if (end >= syntax.size()) return false;
            end = syntax.find(' ', end);
        }
        std::string token = syntax.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? syntax.size() : end;
        size_t opens = 0, closes = 0;
        while (opens < token.size() && token[opens] == '?') ++opens;
        while (closes + opens < token.size() && token[token.size() - 1 - closes] == '?') ++closes;
        std::string word = token.substr(opens, token.size() - opens - closes);
        if (!word.empty() && word[0] == '{') word = "{}";  // its inside is not counted
        for (size_t k = 0; k < opens; ++k) open.push_back({});
        if (word == "|") return false;  // one Syntax line per form
        if (word == "..." || word == "..") {
            open.back().most = -1;
        } else if (!word.empty()) {
            open.back().least += 1;
            open.back().most = word.find("..") != std::string::npos ? -1 : add(open.back().most, 1);
        }
        for (size_t k = 0; k < closes; ++k) {
            if (open.size() < 2) return false;
            Part inner = open.back();
            open.pop_back();
            open.back().most = add(open.back().most, inner.most);
        }
    }
    if (open.size() != 1) return false;
    least = open[0].least;
    most = open[0].most;
    return true;
}

TEST(ManualSyntax, CountsWordsOfASyntaxForm) {
    struct Case {
        const char* syntax;
        bool ok;
        int least, most;
    } cases[] = {
        {"set name ?value?", true, 2, 3},
        {"lsort list ?-decreasing? ?-nocase?", true, 2, 4},
        {"run ?file ?arg ...??", true, 1, -1},
        {"list ?word ...?", true, 1, -1},
        {"puts word...", true, 2, -1},
        {"global ?-value value?", true, 1, 3},
        {"pid", true, 1, 1},
        {"if cond body ?else?", true, 3, 4},
        {"bad ?open", false, 0, 0},
        {"bad close?", false, 0, 0},
        {"either a | b", false, 0, 0},
        {"| a b", true, 3, 3},
        {"goto_block {label code ?label code ...?} ?arg ...?", true, 2, -1},
        {"apply {params body} ?arg ...?", true, 2, -1},
        {"args word..", true, 2, -1},
    };
    for (const Case& c : cases) {
        int least = 0, most = 0;
        EXPECT_EQ(count_words(c.syntax, least, most), c.ok) << c.syntax;
        if (!c.ok) continue;
        EXPECT_EQ(least, c.least) << c.syntax;
        EXPECT_EQ(most, c.most) << c.syntax;
    }
}

// Every registration record of the interpreter and the command libraries.
std::map<std::string, const yarelCommandSpec*> records() {
    std::map<std::string, const yarelCommandSpec*> found;
    const yarelCommandSpec* const core[] = {
        yarelOperatorCommands, yarelRegistryCommands,   yarelEvalCommands,      yarelVariableCommands,
        yarelProcCommands,     yarelOptionCommands,     yarelExprCommands,      yarelMathCommands,
        yarelArrayCommands,    yarelVarTestCommands,    yarelDefineCommands,    yarelArrayConvCommands,
        yarelConditionCommands, yarelLoopCommands,      yarelSubroutineCommands, yarelErrorCommands,
        yarelFunctionalCommands, yarelSourceCommands,   yarelInfoCommands,      yarelDebugCommands,
    };
    auto take = [&](const yarelCommandSpec* table) {
        for (; table && table->name; ++table) found.emplace(table->name, table);
    };
    for (const yarelCommandSpec* table : core) take(table);
    yarelInstallCommandLibraries();
    if (yarelHooks.commandTables)
        for (const yarelCommandSpec* const* t = yarelHooks.commandTables; *t; ++t) take(*t);
    return found;
}

std::string topic_of(const std::string& command) { return command == "." ? "dot" : command; }

// Each registered command's topic has an example and a syntax line for each
// form, naming the command first, whose word counts lie within the least and most words
// of its registration record where the record gives them (0 and -1 give
// none).
TEST(ManualSyntax, SyntaxLinesAgreeWithTheRegistrationRecords) {
    std::map<std::string, const Topic*> by_name;
    for (const Topic& t : manual()) by_name[t.name] = &t;
    const auto known = records();
    YarelScript script;
    yarelInterp* interp = script.interp();
    int checked = 0;
    for (int i = 0; i < interp->command_count; ++i) {
        const std::string name = interp->commands[i].name;
        auto record = known.find(name);
        ASSERT_NE(record, known.end()) << "no registration record found for " << name;
        auto topic = by_name.find(topic_of(name));
        ASSERT_NE(topic, by_name.end()) << "no topic for " << name;
        const Topic& t = *topic->second;
        EXPECT_FALSE(t.examples.empty()) << "no example in topic " << t.name;
        if (t.syntax.empty()) {
            ADD_FAILURE() << "no Syntax line in topic " << t.name;
            continue;
        }
        int least = 1 << 30, most = 0;
        for (const std::string& form : t.syntax) {
            EXPECT_EQ(form.substr(0, form.find(' ')), name) << "topic " << t.name << ": " << form;
            int l = 0, m = 0;
            EXPECT_TRUE(count_words(form, l, m)) << "topic " << t.name << ": " << form;
            least = std::min(least, l);
            most = (most < 0 || m < 0) ? -1 : std::max(most, m);
        }
        const int16_t min_words = record->second->min_words, max_words = record->second->max_words;
        // The record's counts are what the evaluator enforces before the
        // handler runs; a handler shared by several names (eq and eqn) may
        // ask for more itself, so each form must lie within them.
        const bool below = min_words > 0 && least < min_words;
        const bool above = max_words >= 0 && (most < 0 || most > max_words);
        if (below || above)
            ADD_FAILURE() << "COUNTS " << name << " | syntax " << least << " " << most << " | record " << min_words << " "
                          << max_words << " | " << t.syntax[0];
        checked += min_words > 0 || max_words >= 0;
    }
    EXPECT_GT(checked, 0);
}

// Runs every example on a fresh interpreter (autoexec off) in an empty
// temporary folder of its own, through the preprocessor as a script file runs, and
// compares what it prints with the output its topic shows.
TEST(ManualExamples, EveryExamplePrintsWhatItsTopicShows) {
    char saved[4096] = "", folder[4096] = "";
    ASSERT_TRUE(platform_current_directory(saved, sizeof saved));
    ASSERT_TRUE(platform_make_unique_directory("yarel-manual-", folder, sizeof folder));
    ASSERT_TRUE(platform_change_directory(folder));
    int run = 0;
    for (const Topic& t : manual()) {
        for (const std::string& fault : t.faults) ADD_FAILURE() << "topic " << t.name << ", " << fault;
        for (const Example& e : t.examples) {
            std::string printed;
            // Each example starts in an empty folder of its own, so files
            // of one never reach the next, and a cd in one moves no other.
            const std::string own = std::string(folder) + "/example" + std::to_string(run);
            ASSERT_TRUE(platform_change_directory(folder));
            ASSERT_TRUE(platform_make_directory(own.c_str())) << own;
            ASSERT_TRUE(platform_change_directory(own.c_str()));
            {
                YarelScript script;
                printed = script.run(e.script, true).output;
            }
            std::string lines;
            std::string line;
            for (char c : printed) {
                if (c == '\r') continue;
                if (c == '\n') {
                    lines += shown(line) + "\n";
                    line.clear();
                } else {
                    line += c;
                }
            }
            if (!line.empty()) lines += shown(line) + "\n";
            EXPECT_EQ(lines, e.output) << "example of topic " << t.name << " at line " << e.line << ":\n" << e.script;
            ++run;
        }
    }
    platform_change_directory(saved);
    platform_remove_tree(folder);
    EXPECT_GT(run, 0);
}

// No topic names a routine of the implementation or a program this build
// does not have.
TEST(ManualText, NamesNoInternalRoutineOrMissingProgram) {
    std::ifstream in(std::string(YAREL_SOURCE_DIR) + "/yarel.man", std::ios::binary);
    int number = 0;
    for (std::string l; std::getline(in, l);) {
        ++number;
        // A text line that happens to begin with a dot would start a topic.
        EXPECT_FALSE(l.size() > 1 && l[0] == '.' && l[1] == ' ') << "line " << number << ": " << l;
        for (const char* word : {"TclTokenised", "yarelSplit", "yarelBuild", "yarelEscape", "yarelUnescape", "yarel.exe",
                                 "SysAllocString"})
            EXPECT_EQ(l.find(word), std::string::npos) << "line " << number << ": " << l;
    }
}

}  // namespace
