/*
 * Checks how variables are created, read, linked, typed and removed, partly through scripts and
 * partly by calling the interpreter's functions directly. Both routes act on the same interp, so a
 * test can set something up by script and then look at the record itself. The level -1 in these
 * calls means the current frame; push_frame changes which frame that is, for scripts as well,
 * until yarelDropCallFrame takes it away. Several tests keep pointers to records across calls,
 * which holds only as long as the record is not removed.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/command_libraries.h"
#include "interp/command_kit.h"
#include "interp/yarel.h"
#include "platform/capture_output.h"
#include "support/hash_table.h"
#include "support/stack.h"
#include "tests/kit/script_cases.h"

namespace {

// The bare interpreter, with helpers that make structures and frames.
class VarInterp : public CoreInterpTest {
protected:
    std::string value_of(const char* name) {
        yarelVar* v = yarelGetVar(&interp, name, -1);
        return v && v->val ? v->val : "<none>";
    }
    // Makes a structure of two 4-byte members as the structure commands do,
    // in the current frame; the block holds "hi" in its first member.
    yarelVar* make_struct(const char* name) {
        // The block is zeroed and holds both members: the first at offset 0, the second at offset
        // 4. Three bytes are copied so that "hi" keeps its terminator. From here on the structure
        // variable answers for the block, which goes when the structure is unset or its frame is
        // dropped.
        char* block = static_cast<char*>(calloc(1, 8));
        memcpy(block, "hi", 3);
        char addr[32], addr2[32];
        // Variables hold text, so addresses are stored as decimal numbers.
        snprintf(addr, sizeof addr, "%lu", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)));
        snprintf(addr2, sizeof addr2, "%lu", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block + 4)));
        // The variable starts as a plain value holding the address of the block and is turned into
        // a structure by changing its fields.
        set_var(&interp, name, addr, -1);
        yarelVar* s = yarelGetVar(&interp, name, -1);
        s->type = YAREL_VAR_STRUCT;
        s->size = 8;
        s->list = new KeyList();
        const char* addrs[] = {addr, addr2};
        const char* fields[] = {".x", ".y"};
        for (int i = 0; i < 2; i++) {
            // A member is a variable of its own, named `pt.x` for a structure `pt`, and is also
            // entered in the structure's list. Removing the structure therefore has to remove the
            // members from the frame too.
            std::string member = std::string(name) + fields[i];
            set_var(&interp, member.c_str(), addrs[i], -1);
            yarelVar* mv = yarelGetVar(&interp, member.c_str(), -1);
            mv->type = YAREL_VAR_FIELD;
            mv->is_pointer = 1;
            mv->size = 4;
            s->list->add_pointer(mv);
        }
        return s;
    }
    // Pushes a bare frame as a procedure call would.
    yarelCallFrame* push_frame(const char* proc) {
        // calloc leaves the fields not set below at zero, so the frame starts without variables.
        auto* f = static_cast<yarelCallFrame*>(calloc(1, sizeof(yarelCallFrame)));
        f->level = interp.callframe->level + 1;
        f->parent = interp.callframe;
        f->proc_name = strdup(proc);
        // Once this is set, scripts and lookups at level -1 work in the new frame. Levels count up
        // from the root at 0, so the first pushed frame has level 1.
        interp.callframe = f;
        return f;
    }
};

}  // namespace

// `=` and `variable` act as `set` does. Reading a missing variable is an error that also clears
// the result, while a wrong number of words gives YAREL_STOP instead of YAREL_ERROR.
TEST_F(VarInterp, SetCreatesReadsAndReportsMissing) {
    EXPECT_EQ(run("set x 5"), YAREL_OK);
    EXPECT_EQ(result(), "5");
    EXPECT_EQ(run("set x"), YAREL_OK);
    EXPECT_EQ(result(), "5");
    EXPECT_EQ(run("= z 7; variable z"), YAREL_OK);
    EXPECT_EQ(result(), "7");

    EXPECT_EQ(run("set y"), YAREL_ERROR);
    EXPECT_EQ(result(), "");
    EXPECT_NE(error_msg().find("set: Variable 'y' not found at level 0 in root"), std::string::npos) << error_msg();

    EXPECT_EQ(run("set x 5; set -"), YAREL_OK);
    EXPECT_EQ(result(), "5");  // unchanged
    EXPECT_EQ(run("set {}"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("Variable name is empty"), std::string::npos);
    EXPECT_EQ(run("set"), YAREL_STOP);
    EXPECT_EQ(run("set a b c"), YAREL_STOP);
}

TEST_F(VarInterp, SetTakesAValueThatIsItsOwnResultOrAPieceOfTheOldValue) {
    // The value handed to the setter may be the interpreter's result, or a
    // piece of the very value it replaces: both come through whole.
    const std::string long_text(5000, 'q');
    ASSERT_EQ(run(("set x " + long_text + "; set y abc").c_str()), YAREL_OK);
    ASSERT_EQ(run("set x"), YAREL_OK);
    // The source is the result buffer, which the setter also writes to. If it released or
    // overwrote that buffer before copying, z would not get the 5,000 characters.
    EXPECT_EQ(yarelSetOrGetVar(&interp, "z", interp.result, 1), 0);
    EXPECT_EQ(result(), long_text);
    EXPECT_EQ(run("set z"), YAREL_OK);
    EXPECT_EQ(result(), long_text);
    yarelVar* x = yarelGetVar(&interp, "x", -1);
    ASSERT_NE(x, nullptr);
    // The source starts 4,990 characters into the old value of 5,000, so the last 10 must be saved
    // before the old block is changed or freed.
    EXPECT_EQ(yarelSetOrGetVar(&interp, "x", x->val + 4990, 1), 0);
    EXPECT_EQ(result(), std::string(10, 'q'));
    EXPECT_EQ(run("set x"), YAREL_OK);
    EXPECT_EQ(result(), std::string(10, 'q'));
    ASSERT_EQ(run("set w 12345678"), YAREL_OK);
    yarelVar* w = yarelGetVar(&interp, "w", -1);
    ASSERT_NE(w, nullptr);
    // The same overlap with a short value: skipping two of eight characters leaves `345678`.
    EXPECT_EQ(yarelSetOrGetVar(&interp, "w", w->val + 2, 1), 0);
    EXPECT_EQ(result(), "345678");
    EXPECT_EQ(run("set w"), YAREL_OK);
    EXPECT_EQ(result(), "345678");
}

TEST_F(VarInterp, GlobalPrefixReachesRootFrame) {
    push_frame("p");
    EXPECT_EQ(set_var(&interp, "::g", "1", -1), 0);
    EXPECT_EQ(set_var(&interp, "local", "2", -1), 0);
    EXPECT_EQ(yarelGetVar(&interp, "g", -1), nullptr);  // not in this frame
    ASSERT_NE(yarelGetVar(&interp, "::g", -1), nullptr);
    EXPECT_EQ(yarelGetVar(&interp, "g", 0)->val, std::string("1"));  // any other level: root
    EXPECT_EQ(yarelGetVar(&interp, "local", 0), nullptr);
    // With the frame gone the root is current again, so `g` is found without its prefix, and
    // `local` went with the frame that held it.
    yarelDropCallFrame(&interp);
    EXPECT_EQ(value_of("g"), "1");
    EXPECT_EQ(yarelGetVar(&interp, "local", -1), nullptr);
}

TEST_F(VarInterp, ArrayElementsThroughSet) {
    // Setting an element creates the array when it does not exist. The array's own value is just
    // the text `<array>`; the elements live in the table.
    EXPECT_EQ(run("set a(1) one"), YAREL_OK);
    EXPECT_EQ(result(), "one");
    yarelVar* a = yarelGetVar(&interp, "a", -1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, YAREL_VAR_ARRAY);
    EXPECT_STREQ(a->val, "<array>");
    ASSERT_NE(a->table, nullptr);
    EXPECT_EQ(a->table->bucket_count(), 250);

    // A null result means that the row checks the status alone. Rows run in order in one
    // interpreter: the one reading `a(x y)` needs the element stored by the row before it, whose
    // escaped blank gives the same key. Quotes around a key are dropped too, so `"1"` finds
    // element 1.
    struct Case {
        const char* script;
        int status;
        const char* result;
    } cases[] = {
        {"set a(1)", YAREL_OK, "one"},
        {"set {a(\"1\")}", YAREL_OK, "one"},
        {"set {a(x\\ y)} sp", YAREL_OK, "sp"},
        {"set {a(x y)}", YAREL_OK, "sp"},
        {"set a(2)", YAREL_ERROR, ""},
        {"set a()", YAREL_ERROR, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.script), c.status) << c.script;
        if (c.result) {
            EXPECT_EQ(result(), c.result) << c.script;
        }
    }
    // The script is run again so that error_msg holds this failure and not that of a later row.
    run("set a()");
    EXPECT_NE(error_msg().find("Syntax error 'a()'"), std::string::npos) << error_msg();
    run("set a(2)");
    EXPECT_NE(error_msg().find("No such array element a(2)"), std::string::npos) << error_msg();
}

TEST_F(VarInterp, ConstantsRefuseSetButNotSetVar) {
    // As the checks below show, the fourth argument sets is_protected and the last allows an
    // existing variable to be replaced.
    ASSERT_EQ(yarelSetConst(&interp, "k", "1", 1, 0), 0);
    yarelVar* k = yarelGetVar(&interp, "k", -1);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->is_constant, 1);
    EXPECT_EQ(k->is_protected, 1);
    EXPECT_EQ(run("set k 2"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("object type 'const' not handled"), std::string::npos) << error_msg();
    EXPECT_EQ(value_of("k"), "1");
    // set_var does not look at the constant flag: the write that the `set` command refused goes
    // through here.
    EXPECT_EQ(set_var(&interp, "k", "3", -1), 0);
    EXPECT_EQ(value_of("k"), "3");

    EXPECT_EQ(yarelSetConst(&interp, "k", "4", 0, 0), 1);
    EXPECT_NE(error_msg().find("const: Variable 'k' already exists"), std::string::npos);
    // Replacing reuses the same record, so k stays valid and shows the protection cleared.
    EXPECT_EQ(yarelSetConst(&interp, "k", "4", 0, 1), 0);
    EXPECT_EQ(value_of("k"), "4");
    EXPECT_EQ(k->is_protected, 0);
    // A null value is stored as an empty string, but a null name is refused.
    EXPECT_EQ(yarelSetConst(&interp, "nullval", nullptr, 0, 0), 0);
    EXPECT_EQ(value_of("nullval"), "");
    EXPECT_EQ(yarelSetConst(&interp, nullptr, "x", 0, 0), 1);
}

TEST_F(VarInterp, SetVarRefusesCompoundTypes) {
    run("set arr(1) x");
    EXPECT_EQ(set_var(&interp, "arr", "v", -1), 1);
    EXPECT_NE(error_msg().find("set_var: Bad variable type 'arr' (type array)"), std::string::npos) << error_msg();
    run("set d 1");
    yarelVar* d = yarelGetVar(&interp, "d", -1);
    // The record is made a dictionary by hand, with a table on the heap that belongs to the
    // variable from now on.
    d->type = YAREL_VAR_DICT;
    d->table = new hash_table(50, 0);
    EXPECT_EQ(set_var(&interp, "d", "v", -1), 1);
    EXPECT_NE(error_msg().find("set_var: Can't assign to 'd' (type dictionary)"), std::string::npos);
    // `set` replaces the dictionary by a plain value.
    EXPECT_EQ(run("set d plain"), YAREL_OK);
    EXPECT_EQ(d->type, YAREL_VAR_AUTO);
    EXPECT_EQ(d->table, nullptr);
    EXPECT_EQ(value_of("d"), "plain");
    EXPECT_EQ(set_var(&interp, "", "v", -1), 1);
}

TEST_F(VarInterp, DictionaryModeOfSet) {
    // `set` builds a dictionary when result_type asks for one before the call. The handler puts
    // the field back to 0, so it must be set again for the second call below. Calling the handler
    // directly passes the words exactly as written here.
    interp.result_type = YAREL_VAR_DICT;
    char w0[] = "set", w1[] = "d", w2[] = "{}";
    char* words[] = {w0, w1, w2};
    EXPECT_EQ(yarelCommandSet(&interp, 3, words, nullptr), YAREL_OK);
    EXPECT_EQ(interp.result_type, 0);
    yarelVar* d = yarelGetVar(&interp, "d", -1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, YAREL_VAR_DICT);
    ASSERT_NE(d->table, nullptr);
    EXPECT_EQ(d->table->bucket_count(), 50);
    EXPECT_STREQ(d->val, "<dict>");
    // An odd element count is refused with the pair count.
    interp.result_type = YAREL_VAR_DICT;
    // Three elements need two pairs, and the second pair has no value; the message gives both
    // numbers.
    char e1[] = "e", e2[] = "a 1 b";
    char* odd[] = {w0, e1, e2};
    EXPECT_EQ(yarelCommandSet(&interp, 3, odd, nullptr), YAREL_ERROR);
    EXPECT_NE(error_msg().find("Mismatched dictionary pairs in 'e' (3 found, expected 2)"), std::string::npos)
        << error_msg();
}

// A link keeps its own copy of the value, which is why a read can be out of date. Whether it is
// refreshed depends on the level it is read from: not from its own frame, but from another one.
TEST_F(VarInterp, LinkRefreshFollowsLevels) {
    run("set x 1");
    push_frame("p");
    ASSERT_EQ(run("upvar x y"), YAREL_OK);
    EXPECT_EQ(value_of("y"), "1");
    EXPECT_EQ(run("set y 5"), YAREL_OK);
    EXPECT_EQ(value_of("::x"), "5");  // a write reaches the caller at once
    // A change in the caller is not seen by a read in the link's own frame.
    set_var(&interp, "::x", "6", -1);
    EXPECT_EQ(value_of("y"), "5");
    yarelDropCallFrame(&interp);

    // A link of the root frame read from a procedure's level is refreshed.
    ASSERT_EQ(run("upvar @0 x rootlink"), YAREL_OK);
    set_var(&interp, "x", "7", -1);
    // yarelFindVarInFrame returns the record as it stands, so it shows 6, the value of x when the
    // link was made, although x is now 7.
    EXPECT_EQ(yarelFindVarInFrame(interp.callframe, "rootlink")->val, std::string("6"));
    push_frame("p");
    // The same link read from level 1 picks up the 7.
    EXPECT_EQ(value_of("::rootlink"), "7");
    set_var(&interp, "::x", "", -1);
    EXPECT_EQ(value_of("::rootlink"), "{}");  // an empty parent reads as {}
    yarelDropCallFrame(&interp);
}

TEST_F(VarInterp, LinksSurviveTheirTargetBeingFreed) {
    run("set g 1; set arr(k) v");
    push_frame("p");
    ASSERT_EQ(run("upvar g y"), YAREL_OK);
    ASSERT_EQ(run("upvar arr(k) e"), YAREL_OK);
    yarelVar* g = yarelGetVar(&interp, "::g", -1);
    // The target knows its links, which is what lets its removal detach them.
    EXPECT_EQ(yarelCountLinksTo(g), 1);

    // The target goes while the link still exists: the link is detached and
    // keeps the value it last saw.
    EXPECT_EQ(yarelUnsetVar(&interp, "::g"), 1);
    yarelVar* y = yarelFindVarInFrame(interp.callframe, "y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->parent, nullptr);
    EXPECT_EQ(run("set y"), YAREL_OK);
    EXPECT_EQ(result(), "1");
    // With the parent gone the link is an ordinary variable of its frame, and writing to it must
    // not recreate g in the root.
    EXPECT_EQ(run("set y 2"), YAREL_OK);
    EXPECT_EQ(yarelGetVar(&interp, "::g", -1), nullptr);  // not resurrected

    // An array with an element link is freed by force.
    EXPECT_EQ(yarelForceUnsetVar(&interp, "::arr"), 0);
    yarelVar* e = yarelFindVarInFrame(interp.callframe, "e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parent, nullptr);
    EXPECT_EQ(run("set e w"), YAREL_OK);
    yarelDropCallFrame(&interp);
}

TEST_F(VarInterp, DroppingAFrameLeavesNoStaleLinks) {
    run("set g 1");
    yarelVar* g = yarelGetVar(&interp, "::g", -1);
    push_frame("p");
    run("upvar g a");
    // A link to a variable of the same frame, dropped in either order.
    run("set own 1; upvar @1 own mine");
    EXPECT_EQ(yarelCountLinksTo(g), 1);
    yarelDropCallFrame(&interp);
    // The count returns from 1 to 0. A link still registered on g would belong to a frame that no
    // longer exists when g is written next.
    EXPECT_EQ(yarelCountLinksTo(g), 0);
    EXPECT_EQ(run("set g 3"), YAREL_OK);
}

TEST_F(VarInterp, UnsetVarRemovesOnlySimpleTypes) {
    run("set plain 1; set arr(1) x");
    // The result tells whether something was removed: 0 for an array, which stays in place, and
    // also for a missing or empty name.
    EXPECT_EQ(yarelUnsetVar(&interp, "arr"), 0);
    EXPECT_NE(yarelGetVar(&interp, "arr", -1), nullptr);
    EXPECT_EQ(yarelUnsetVar(&interp, "plain"), 1);
    EXPECT_EQ(yarelGetVar(&interp, "plain", -1), nullptr);
    EXPECT_EQ(yarelUnsetVar(&interp, "plain"), 0);
    EXPECT_EQ(yarelUnsetVar(&interp, ""), 0);
    // The variable is made anew in each round because the unset removes it. Only the type is
    // changed, so these records have no member list.
    for (int type : {YAREL_VAR_STRUCT, YAREL_VAR_FIELD}) {
        set_var(&interp, "s", "0", -1);
        yarelSetVarType(&interp, "s", type);
        EXPECT_EQ(yarelUnsetVar(&interp, "s"), 1) << type;
    }
    EXPECT_EQ(yarelSetVarType(&interp, "missing", 2), 0);
}

TEST_F(VarInterp, StructureMembersAndRemoval) {
    make_struct("pt");
    // A member's value is the address of its bytes, and `set` reads the text found there. Writing
    // through `set` is refused for members.
    EXPECT_EQ(run("set pt.x"), YAREL_OK);
    EXPECT_EQ(result(), "hi");
    EXPECT_EQ(run("set pt"), YAREL_OK);
    EXPECT_EQ(result(), "<struct>");
    EXPECT_EQ(run("set pt.x new"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("object type 'field' not handled"), std::string::npos) << error_msg();

    // The last argument decides whether a missing structure counts as a failure: 1 with it set, 0
    // without. A plain variable is refused.
    EXPECT_EQ(yarelUnsetStruct(&interp, "nosuch", 1), 1);
    EXPECT_EQ(yarelUnsetStruct(&interp, "nosuch", 0), 0);
    run("set plain 1");
    EXPECT_EQ(yarelUnsetStruct(&interp, "plain", 1), 1);
    EXPECT_EQ(yarelUnsetStruct(&interp, "pt", 1), 0);
    for (const char* m : {"pt", "pt.x", "pt.y"}) EXPECT_EQ(yarelGetVar(&interp, m, -1), nullptr) << m;

    // A frame that goes takes its structures, members and blocks with it,
    // while a link to a structure of the caller leaves the caller's alone.
    make_struct("outer");
    // `outer` belongs to the root and `inner` to the pushed frame, which also holds a link to
    // `outer`. Dropping the frame must free the block of `inner` but must not follow the link and
    // free that of `outer`.
    push_frame("p");
    make_struct("inner");
    ASSERT_EQ(run("upvar outer o"), YAREL_OK);
    yarelDropCallFrame(&interp);
    EXPECT_EQ(run("set outer.x"), YAREL_OK);
    EXPECT_EQ(result(), "hi");
    // Success shows that the drop left the caller's structure whole, and this releases its block.
    EXPECT_EQ(yarelUnsetStruct(&interp, "outer", 1), 0);
}

TEST_F(VarInterp, GlobMatchesNamesAndSyncLinks) {
    run("set alpha 1; set beta 2");
    yarelVar* v = yarelGetVarGlob(&interp, "b*", 0, -1);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->name, "beta");
    // The third argument turns case off in the match: `AL?HA` finds alpha with 1 and nothing with
    // 0.
    EXPECT_EQ(yarelGetVarGlob(&interp, "AL?HA", 0, -1), nullptr);
    EXPECT_NE(yarelGetVarGlob(&interp, "AL?HA", 1, -1), nullptr);

    push_frame("p");
    run("upvar alpha a");
    yarelVar* a = yarelFindVarInFrame(interp.callframe, "a");
    // The value is swapped behind the setter's back, so the target learns of it only through
    // yarelSyncLinks, which carries it up to `::alpha`.
    free(a->val);
    a->val = strdup("changed in place");
    yarelSyncLinks(a);
    EXPECT_EQ(value_of("::alpha"), "changed in place");
    yarelDropCallFrame(&interp);
}

TEST_F(VarInterp, ValueKinds) {
    // The integer kinds go by size: 2147483647 is still an integer and 4294967296 is int64, as is
    // a number too long for 64 bits. A prefix needs digits after it, so `0x` is a string, while a
    // leading blank before 42 does no harm.
    struct Case {
        const char* text;
        const char* kind;
    } cases[] = {
        {"", "empty"},       {"1.5", "float"},         {"-.5", "float"},     {"&HFF", "hexint"},
        {"0x1f", "hexint"},  {"0b101", "binary"},      {"&b11", "binary"},   {"0o17", "octal"},
        {"-12", "integer"},  {"2147483647", "integer"}, {"4294967296", "int64"},
        {"99999999999999999999999", "int64"},           {"{a b}", "list"},    {"1e5", "sci"},
        {"2.5E-3", "sci"},   {"abc", "string"},        {"1.2.3", "string"},  {"0x", "string"},
        {" 42", "integer"},  {"3.", "float"},           {"+", "string"},
    };
    char out[256];
    for (const auto& c : cases) {
        ASSERT_EQ(yarelValueKind(c.text, out, sizeof out), 1) << c.text;
        EXPECT_STREQ(out, c.kind) << c.text;
    }
    // A 16-byte buffer is refused with 0 although the word "integer" would fit, so callers must
    // offer more room than the answer needs.
    char small[16];
    EXPECT_EQ(yarelValueKind("1", small, sizeof small), 0);
    EXPECT_EQ(yarelValueKind(nullptr, out, sizeof out), 0);
}

TEST_F(VarInterp, UtilAnswersSourceAndScriptName) {
    // The two texts are set without an interpreter and so outlive this test's own; they are
    // emptied again to keep them from reaching other tests.
    yarelSetLastSource("puts hi");
    yarelSetLastScriptName("/tmp/x.tcl");
    EXPECT_EQ(run("util -source"), YAREL_OK);
    EXPECT_EQ(result(), "puts hi");
    EXPECT_EQ(run("util -scriptname"), YAREL_OK);
    EXPECT_EQ(result(), "/tmp/x.tcl");
    yarelSetLastSource("");
    EXPECT_EQ(run("set r keep; util -source"), YAREL_OK);
    EXPECT_EQ(result(), "");  // cleared first
    EXPECT_EQ(run("util"), YAREL_STOP);
    yarelSetLastScriptName("");
}

namespace {
// Holds the words of the last fake_run call, joined by blanks, for the test below to compare.
std::string run_hook_words;
// Stands in for the run command and records its words. It returns YAREL_EXIT, not YAREL_OK, so the
// test can tell that `util` passes the status on instead of reporting plain success.
int fake_run(yarelInterp*, int argc, char** argv, void*) {
    run_hook_words.clear();
    for (int i = 0; i < argc; i++) run_hook_words += std::string(i ? " " : "") + argv[i];
    return YAREL_EXIT;
}
}  // namespace

TEST_F(VarInterp, UtilTestRunsTheRunCommandAndUnknownWordsAreReported) {
    // yarelHooks is shared by the whole program, so the old handler is kept and put back at the
    // end.
    yarelCmdHandler saved_run = yarelHooks.run;
    yarelHooks.run = fake_run;
    capture_output_start();
    EXPECT_EQ(run("util -test"), YAREL_EXIT);  // the status of run comes back
    std::string out = capture_output_stop();
    EXPECT_EQ(run_hook_words, "run tests.tcl");
    EXPECT_NE(out.find("util: About to run tests.tcl\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Press a key..."), std::string::npos) << out;

    // With no run handler installed the command must fail instead of calling through a null
    // pointer.
    yarelHooks.run = nullptr;
    EXPECT_EQ(run("util -test"), YAREL_ERROR);

    capture_output_start();
    // An unknown word is reported in the output, but the status stays YAREL_OK.
    EXPECT_EQ(run("util -nosuch x"), YAREL_OK);
    out = capture_output_stop();
    EXPECT_NE(out.find("util: Unknown test command '-nosuch'\r\n"), std::string::npos) << out;
    yarelHooks.run = saved_run;
}

TEST_F(VarInterp, ByteCountShrinksWhenAShortValueTakesANewBlock) {
    // 1,000 bytes of binary data, then a short text that is not written
    // into that large block: the count must not reach past the new one.
    ASSERT_EQ(set_var(&interp, "b", "", -1), 0);
    yarelVar* b = yarelGetVar(&interp, "b", -1);
    ASSERT_NE(b, nullptr);
    std::string data(1000, 'x');
    // The length is passed along, since binary data cannot be measured by its terminator; size
    // then records 1,000 bytes.
    ASSERT_TRUE(kit::replace_value(b, data.data(), data.size()));
    ASSERT_EQ(b->size, 1000);
    EXPECT_EQ(yarelSetConst(&interp, "b", "abc", 0, 1), 0);
    EXPECT_EQ(value_of("b"), "abc");
    // The count follows the new text of three characters. Left at 1,000 it would send a reader of
    // size bytes far beyond the new block.
    EXPECT_EQ(b->size, 3);
}
