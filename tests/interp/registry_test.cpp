/*
 * Exercises the interpreter's command table, first through its C functions and at the end through
 * script commands that query it and add aliases. Most tests build a local BareInterp, register
 * stub handlers under chosen names, then compare lookups, return values and table order with what
 * they expect. The ownership tests attach heap-built procedure data to one or more records and
 * follow it until the last record or the last running call lets go. The script test uses
 * YarelScript instead, and its cases depend on the aliases made by earlier ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/kit/script_fixture.h"

namespace {

// Two separate functions, so that a test can tell by address which one a record holds.
int handler_a(yarelInterp*, int, char**, void*) { return 0; }
int handler_b(yarelInterp*, int, char**, void*) { return 0; }

// An interpreter with an empty command table.
struct BareInterp {
    // Use it in place and don't copy it: a copy's destructor would run yarelFreeInterp again over
    // the same pointers.
    yarelInterp interp;
    BareInterp() {
        memset(&interp, 0, sizeof interp);
        yarelInitInterp(&interp);
    }
    ~BareInterp() { yarelFreeInterp(&interp); }
    // Returns names in table order without sorting them, so comparing the result with a sorted
    // list checks the table's own order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int i = 0; i < interp.command_count; ++i) out.push_back(interp.commands[i].name);
        return out;
    }
};

// The strings and the parameter array are separate heap allocations, because the data is handed
// over to be freed along with its last record. The entries mirror the list "a {b 2}": a has no
// default, so its pointer is null, while b carries "2".
yarelProcData* make_proc_data(const char* body) {
    yarelProcData* data = yarelAllocProcData();
    data->arglist = strdup("a {b 2}");
    data->body = strdup(body);
    data->param_count = 2;
    data->params = static_cast<yarelProcParam*>(calloc(2, sizeof(yarelProcParam)));
    data->params[0] = {1, strdup("a"), nullptr};
    data->params[1] = {2, strdup("b"), strdup("2")};
    return data;
}

}  // namespace

TEST(Registry, RegistrationKeepsTheTableSorted) {
    BareInterp b;
    // Starting with b makes a go in before it and c after it.
    for (const char* n : {"b", "a", "c"}) ASSERT_EQ(yarelRegisterCommand(&b.interp, n, handler_a, nullptr, 0), 0);
    EXPECT_EQ(b.names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_NE(b.interp.commands_sorted, 0);
    // Found positions count from one, which leaves 0 to mean not found: "a" in slot 0 gives 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(yarelFindCommandIndex(b.interp.commands, 3, b.interp.commands[i].name), i + 1);
    // A taken name is refused and the first record stays as it was, handler included.
    EXPECT_EQ(yarelRegisterCommand(&b.interp, "b", handler_b, nullptr, 0), YAREL_DEFINED);
    EXPECT_EQ(b.interp.command_count, 3);
    EXPECT_EQ(yarelGetCommand(&b.interp, "b")->handler, handler_a);
    EXPECT_EQ(yarelRegisterCommand(&b.interp, nullptr, handler_a, nullptr, 0), 1);
}

TEST(Registry, ManyRegistrationsAndRemovalsInRandomOrder) {
    BareInterp b;
    std::vector<std::string> names;
    // 7919 shares no factor with 1500, so the products modulo 1500 give each number from 0 to 1499
    // once (0, 419, 838 and so on). A repeated name would fail the registration check below.
    for (int i = 0; i < 1500; ++i) names.push_back("cmd" + std::to_string(i * 7919 % 1500));
    std::mt19937 rng(42);
    std::shuffle(names.begin(), names.end(), rng);
    for (const std::string& n : names) ASSERT_EQ(yarelRegisterCommand(&b.interp, n.c_str(), handler_a, nullptr, 0), 0);
    std::vector<std::string> sorted = names;
    // Strings compare character by character, so "cmd10" comes before "cmd2"; the table must
    // follow the same order.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(b.names(), sorted);
    // Even positions of the shuffled list are scattered through the sorted table, so 750 removals
    // hit it all over and 750 names remain.
    for (size_t i = 0; i < names.size(); i += 2) ASSERT_EQ(yarelUnregisterCommand(&b.interp, names[i].c_str()), 1);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(yarelGetCommand(&b.interp, names[i].c_str()) != nullptr, i % 2 == 1) << names[i];
    const std::vector<std::string> left = b.names();
    EXPECT_EQ(left.size(), names.size() / 2);
    EXPECT_TRUE(std::is_sorted(left.begin(), left.end()));
}

TEST(Registry, ColonPrefixFindsTheCommandAnywhere) {
    BareInterp b;
    // A colon sorts before the lowercase letters, so "::zz" compared as written would belong ahead
    // of "after". The records hold the bare names.
    for (const char* n : {"after", "exit", "puts", "set", "zz"}) yarelRegisterCommand(&b.interp, n, handler_a, nullptr, 0);
    for (const char* n : {"after", "puts", "zz", "set"}) {
        std::string global = std::string("::") + n;
        yarelCmd* c = yarelGetCommand(&b.interp, global.c_str());
        ASSERT_NE(c, nullptr) << global;
        EXPECT_STREQ(c->name, n);
    }
    EXPECT_EQ(yarelGetCommand(&b.interp, "::nope"), nullptr);
    EXPECT_EQ(yarelGetCommand(&b.interp, "PUTS"), nullptr);
}

TEST(Registry, EmptyTablesAndNullNames) {
    BareInterp b;
    EXPECT_EQ(yarelGetCommand(&b.interp, "x"), nullptr);
    EXPECT_EQ(yarelFindCommandIndex(nullptr, 3, "x"), 0);
    yarelRegisterCommand(&b.interp, "x", handler_a, nullptr, 0);
    EXPECT_EQ(yarelFindCommandIndex(b.interp.commands, 0, "x"), 0);
    EXPECT_EQ(yarelGetCommand(&b.interp, nullptr), nullptr);
    b.interp.commands_sorted = 0;  // an unsorted table is refused
    EXPECT_EQ(yarelGetCommand(&b.interp, "x"), nullptr);
    // Set back by hand; the single record was in order all along, and only the flag caused the
    // refusal.
    b.interp.commands_sorted = 1;
    EXPECT_EQ(yarelUnregisterCommand(&b.interp, "y"), 0);
    EXPECT_EQ(yarelUnregisterCommand(&b.interp, "x"), 1);
    EXPECT_EQ(b.interp.command_count, 0);
    EXPECT_EQ(yarelUnregisterCommand(&b.interp, "x"), 0);
    EXPECT_EQ(yarelRegisterCommand(&b.interp, "again", handler_a, nullptr, 0), 0);
    EXPECT_NE(yarelGetCommand(&b.interp, "again"), nullptr);
}

TEST(Registry, SharedProcedureDataIsFreedWithTheLastRecord) {
    BareInterp b;
    yarelProcData* data = make_proc_data("body");
    yarelRegisterCommand(&b.interp, "p1", handler_a, data, 1);
    yarelRegisterCommand(&b.interp, "p2", handler_a, data, 1);
    EXPECT_EQ(yarelCountCommandsSharingData(&b.interp, data), 2);
    ASSERT_EQ(yarelUnregisterCommand(&b.interp, "p1"), 1);
    // Still owned by p2.
    EXPECT_STREQ(static_cast<yarelProcData*>(yarelGetCommand(&b.interp, "p2")->privdata)->body, "body");
    EXPECT_EQ(yarelUnregisterCommand(&b.interp, "p2"), 1);

    // A table holding a procedure and two aliases frees the data once.
    yarelProcData* shared = make_proc_data("x");
    for (const char* n : {"p", "q", "r"}) yarelRegisterCommand(&b.interp, n, handler_a, shared, 1);
    yarelRegisterCommand(&b.interp, "plain", handler_b, nullptr, 0);
    // BareInterp's destructor still runs yarelFreeInterp after this, so the table must be left
    // null with a zero count.
    EXPECT_EQ(yarelFreeCommandTable(&b.interp), 0);
    EXPECT_EQ(b.interp.commands, nullptr);
    EXPECT_EQ(b.interp.command_count, 0);
}

TEST(Registry, RunningProcedureDataOutlivesItsRecord) {
    BareInterp b;
    yarelProcData* data = make_proc_data("still here");
    yarelRegisterCommand(&b.interp, "p", handler_a, data, 1);
    yarelRetainProcData(data);  // as the evaluator does around a call
    // The extra hold keeps the data alive here; losing its last record only marks it orphaned.
    yarelUnregisterCommand(&b.interp, "p");
    EXPECT_STREQ(data->body, "still here");
    EXPECT_EQ(data->orphaned, 1);
    yarelReleaseProcData(data);  // the last call frees it
}

TEST(Registry, UnregisterByHandler) {
    BareInterp b;
    for (const char* n : {"a1", "b1", "a2", "a3"})
        yarelRegisterCommand(&b.interp, n, n[0] == 'a' ? handler_a : handler_b, nullptr, 0);
    EXPECT_STREQ(yarelFindCommandByHandler(&b.interp, handler_b), "b1");
    EXPECT_EQ(yarelUnregisterHandler(&b.interp, nullptr), 0);
    // The result is 1 although three records go, so it is not a count of removals.
    EXPECT_EQ(yarelUnregisterHandler(&b.interp, handler_a), 1);
    EXPECT_EQ(b.names(), (std::vector<std::string>{"b1"}));
    EXPECT_EQ(yarelFindCommandByHandler(&b.interp, handler_a), nullptr);
}

TEST(Registry, ScriptCommands) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    yarelRegisterCommand(interp, "xa", handler_a, nullptr, 0);
    yarelRegisterCommand(interp, "Xb", handler_a, nullptr, 0);
    yarelRegisterCommand(interp, "yx", handler_a, nullptr, 0);
    struct Case {
        const char* script;
        int status;
        const char* result;
    };
    // Order matters: xc must be created before the rows that find it taken. "commands x*" matches
    // without regard to case but lists in table order, so "Xb" precedes "xa", and "yx" is left out
    // because the pattern is anchored at the start. With -nocomplain a failed alias still gives
    // result 0 but status 0 instead of 1.
    const std::vector<Case> cases = {
        {"is_command xa", 0, "1"},
        {"is_command nope", 0, "0"},
        {"is_command ::xa", 0, "1"},
        {"commands x*", 0, "Xb xa"},
        {"commands nothing*", 0, ""},
        {"procs", 0, ""},
        {"alias xc xa", 0, "1"},
        {"is_command xc", 0, "1"},
        {"alias xc xa -nocomplain", 0, "0"},
        {"alias xd nope -nocomplain", 0, "0"},
        {"alias xd nope", 1, "0"},
        {"alias xc xa", 1, "0"},
    };
    for (const Case& c : cases) {
        ScriptOutcome r = script.run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }
    opt_verbose = 1;
    // Both failures repeat rows from the table above, this time checking the message text.
    EXPECT_EQ(script.run("alias xd nope").output, "alias: Command 'nope' not found at level 0 in root \r\n");
    EXPECT_EQ(script.run("alias xc xa").output, "alias: Alias 'xc' already exists at level 0 in root \r\n");
    EXPECT_EQ(script.run("is_command").status, YAREL_STOP);
    EXPECT_EQ(script.run("alias x").status, YAREL_STOP);
}
