// `dict`: dictionary text and dictionary variables, the subcommands'
// messages and statuses, the pending result that `set` turns into a
// dictionary, and $d. Orders of a table's entries are pinned only through
// lsort or single entries.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/data/dictionary_commands.h"
#include "interp/hooks.h"
#include "interp/variables.h"
#include "support/hash_table.h"
#include "tests/kit/script_fixture.h"

namespace {

// Runs short scripts through `dict` and compares their status, result and error text, then looks
// at the variables that such scripts leave behind. Two forms of a dictionary meet here: plain text
// of alternating keys and values, and a variable whose entries sit in a hash table. A bracketed
// `dict` result is text that `set` can turn into the second form. The table-driven tests hand rows
// to expect_rows, and each row needs fresh variables. The DictPending tests instead keep their
// variables from one run call to the next, so the order of steps inside such a test matters.
const char* const E = kNoResultCheck;  // the status is 1; the result is not checked
using Row = ScriptMessageCase;

// A row gives the script, its status, its result and its error message, with a null message where
// no text is named. Rows must not see each other's variables: `dict set d p q r` expects just `p
// {q r}`, though the rows above it also filled d with k.
void expect_rows(const std::vector<Row>& rows) { expectScriptMessages(rows); }

// Subcommands that take text work on its list words, so an odd number of words is an error for
// most of them, each with its own wording. `get` and `filter` follow a path: in {a 1 b {c 2}} the
// value of b is read as a dictionary in turn, and its c gives 2. A missing key fails there, while
// `item` answers with the default or an empty result and status 0.
TEST(DictText, CreateGetItemKeysValuesSize) {
    // Case counts differently by subcommand. `get` and a plain `item` tell Apple from apple, but
    // the patterns of `keys` and `values` ignore case, so b* finds B. The pattern of `values` is
    // held against the key and not the value: B* on {a 1 bb 2 c 3} yields 2. `values` returns a
    // list, hence the braces around {2 3}, where `get` returns the bare value.
    expect_rows({
        {"dict create a 1 b {x y}", 0, "a 1 b {x y}", nullptr},
        {"dict create a {} {} {t\tu}", 0, "a {} {} {t\tu}", nullptr},
        {"dict create a 1 a 2", 0, "a 1 a 2", nullptr},  // written one by one
        {"dict create", 0, "", nullptr},
        {"dict create a", YAREL_STOP, E, nullptr},
        {"dict create a 1 b", 1, E, "dict create: Mismatched key/value pair at level 0 in root\r\n"},
        {"dict CREATE k v", 0, "k v", nullptr},
        {"dict nosuch x", 1, E, "dict: Unknown option 'nosuch' at level 0 in root\r\n"},
        {"dict", YAREL_STOP, E, nullptr},

        {"dict get {a 1 b {c 2}} b c", 0, "2", nullptr},
        {"dict get {a 1 b {c 2}} b", 0, "c 2", nullptr},
        {"dict get {a 1 b 2}", 0, "a 1 b 2", nullptr},
        {"dict get {a 1} z", 1, "", "dict get: Key 'z' not in dictionary at level 0 in root\r\n"},
        {"dict get {a 1 b {c 2}} b z", 1, "", "dict get: Key 'z' not in dictionary at level 0 in root\r\n"},
        {"dict get {a 1 b} a", 1, "", "dict get: Missing key value at level 0 in root\r\n"},
        {"set t 1; dict get t k", 1, "",
         "dict get: Received varname 't', expected dict list rvalue at level 0 in root\r\n"},
        {"dict get {a 1 A 2} A", 0, "2", nullptr},  // keys compare byte for byte
        {"dict filter {a {b {c 3}}} a b c", 0, "3", nullptr},
        {"dict filter {a 1} z", 1, "", "dict filter: Key 'z' not known in dictionary at level 0 in root\r\n"},
        {"dict filter {a 1 b} a", 1, "", "dict filter: Missing value to go with key at level 0 in root\r\n"},

        {"dict item {Apple 1} apple -nocase", 0, "1", nullptr},
        {"dict item {Apple 1} apple", 0, "", nullptr},
        {"dict item {a 1} z none", 0, "none", nullptr},
        {"dict item {a 1} z none other", 0, "other", nullptr},  // the last default wins
        {"dict item {abc 1 abd 2} ab? -glob", 0, "1", nullptr},
        {"dict item {ABC 1} a* -glob -nocase", 0, "1", nullptr},
        {"dict item {k} k", 0, "", nullptr},  // a key without its value

        {"dict keys {a 1 B 2 c 3} b*", 0, "B", nullptr},
        {"dict keys {a 1 {x y} 2 {} 3}", 0, "a {x y} {}", nullptr},
        {"dict values {a 1 b 2}", 0, "1 2", nullptr},
        {"dict values {a 1 b {} c 3} ?", 0, "1 {} 3", nullptr},
        {"dict values {a 1 bb 2 c 3} B*", 0, "2", nullptr},
        {"dict values {a 1 b {2 3}} b", 0, "{2 3}", nullptr},
        {"dict keys {a 1 b} *", 1, E, "dict keys: Mismatched key/value pairs (3) at level 0 in root\r\n"},

        {"dict size {a 1 b 2}", 0, "2", nullptr},
        {"dict size {}", 0, "0", nullptr},
        {"dict size {a 1 b}", 1, E, "dict size: Mismatched key/value pair in 'a 1 b' at level 0 in root\r\n"},
        {"set v 1; dict size v", 1, E, "dict size: Not a dictionary at level 0 in root\r\n"},
        {"dict size a b", YAREL_STOP, E, nullptr},
    });
}

// These build new text from old text and name no variable. The number in a mismatch message counts
// the words of whichever list is odd: 3 for {a 1 b}, but 1 when `replace` is given the single
// extra word a.
TEST(DictText, RemoveReplaceMerge) {
    // `replace` and `merge` with several entries are sorted first, because their order is not
    // fixed. lsort mixes keys with values, so such a row proves which words are present, not how
    // they pair up. For {a 1} merged with {a 2 b 3} the words are 2 3 a b: the 1 is gone, so the
    // later dictionary wins.
    expect_rows({
        {"dict remove {a 1 b 2} a", 0, "b 2", nullptr},
        {"dict remove {a 1 b 2}", 0, "a 1 b 2", nullptr},
        {"dict remove {a 1} z", 1, E, "dict remove: Failed to remove key 'z' at level 0 in root\r\n"},
        {"dict remove {a 1 b} a", 1, E, "dict remove: Mismatched key/value pairs (3) at level 0 in root\r\n"},
        {"dict replace {a 1} a 2", 0, "a 2", nullptr},
        {"dict replace {a 1} a", 1, E, "dict replace: Mismatched key/value pairs (1) at level 0 in root\r\n"},
        // A text with a key but no value is refused, never read past its end.
        {"dict replace {a 1 b} c 3", 1, E, "dict replace: Mismatched key/value pairs (3) at level 0 in root\r\n"},
        {"dict replace {a 1}", 0, "a 1", nullptr},
        {"lsort [dict replace {a 1 b 2} b 3 c {x y}]", 0, "1 3 a b c {x y}", nullptr},
        {"dict merge {a 1}", 0, "a 1", nullptr},
        {"lsort [dict merge {a 1} {a 2 b 3}]", 0, "2 3 a b", nullptr},
        {"dict merge {a 1} {b}", 1, E, "dict merge: Missing value to go with key in 'b' at level 0 in root\r\n"},
        {"dict merge {} {}", 0, "", nullptr},
    });
}

// In `dict set` the last word is the value and the words before it are the key path. Deeper levels
// are nested text: `dict set d a b c v` stores {b {c v}} under a. Setting p z w when p holds {q r}
// keeps q and gives {q r z w}, so a change to one path must not lose its neighbours.
TEST(DictVariables, SetMakesADictionaryAndKeyPathsReadBack) {
    // `exists` does not follow a path. Its words are separate keys and one hit is enough, so
    // `nokey k` gives 1. With no key it tells whether the name is a dictionary variable, and a
    // plain or unknown name gives 0 without an error.
    expect_rows({
        {"dict set d k v", 0, "k v", nullptr},
        {"dict set d k {x y}", 0, "k {x y}", nullptr},
        {"dict set d k {}", 0, "k {}", nullptr},
        {"dict set d p q r", 0, "p {q r}", nullptr},
        {"dict set d p q r; dict get $d p q", 0, "r", nullptr},
        {"dict set d a b c v; dict get $d a b c", 0, "v", nullptr},
        {"dict set d a b c {v w}; dict get $d a b c", 0, "v w", nullptr},
        {"dict set d a b c v; dict get $d a", 0, "b {c v}", nullptr},
        // An existing first key: the text below it is rewritten.
        {"dict set d p q r; dict set d p z w", 0, "p {q r z w}", nullptr},
        {"dict set d p q r; dict set d p q s; dict get $d p q", 0, "s", nullptr},
        {"dict set d p q r; dict set d p z w2 deep; dict get $d p z w2", 0, "deep", nullptr},
        {"dict set d p q r; dict set d p z w2 deep; dict get $d p q", 0, "r", nullptr},
        {"dict set d a 1; dict set d a b 2; dict get $d a b", 0, "2", nullptr},  // a scalar gives way
        {"set v 1; dict set v k x", 1, E, "dict set: Variable 'v' is not a dictionary at level 0 in root\r\n"},
        {"dict set d k", YAREL_STOP, E, nullptr},
        {"dict set d k v; set d", 0, "k v", nullptr},
        {"dict set d k v; set x $d", 0, "k v", nullptr},
        {"dict set d k v; dict exists d k", 0, "1", nullptr},
        {"dict set d k v; dict exists d nokey k", 0, "1", nullptr},
        {"dict set d k v; dict exists d nokey", 0, "0", nullptr},
        {"dict set d k v; dict exists d", 0, "1", nullptr},
        {"dict set d k v; dict exists d K", 0, "0", nullptr},  // exact lookup
        {"dict exists notadict", 0, "0", nullptr},
        {"set v 1; dict exists v", 0, "0", nullptr},
        {"dict set d k v; dict size d", 0, "1", nullptr},
    });
}

// `unset` passes over a key that is not there, whereas `remove` on text fails for it. `lappend`
// adds each word as one list element, so {a b} and {} keep their braces. `append` joins the words
// with nothing between them: {a b} and c become `a bc`. `lappend` and `append` both create a
// variable that does not exist yet.
TEST(DictVariables, UnsetLappendAppendClear) {
    expect_rows({
        {"dict set d a 1; dict set d b 2; dict unset d a", 0, "b 2", nullptr},
        {"dict set d a 1; dict unset d a nosuch", 0, "", nullptr},
        {"dict unset nosuch a", 1, E, "dict unset: Variable 'nosuch' is not a dictionary at level 0 in root\r\n"},
        {"dict lappend d k x y", 0, "k {x y}", nullptr},
        {"dict lappend d k x y; dict lappend d k z", 0, "k {x y z}", nullptr},
        {"dict lappend d k x; dict lappend d k {a b} {}", 0, "k {x {a b} {}}", nullptr},
        {"dict lappend d k x y; dict lappend d k z; dict get $d k", 0, "x y z", nullptr},
        {"set v 1; dict lappend v k x", 1, E, "dict lappend: Variable 'v' is not a dictionary at level 0 in root\r\n"},
        {"dict append d k ab", 0, "k ab", nullptr},
        {"dict append d k ab; dict append d k cd", 0, "k abcd", nullptr},
        {"dict append d k {a b} c; dict get $d k", 0, "a bc", nullptr},
        {"dict append d k a b c", 0, "k abc", nullptr},
        {"dict set d1 a 1; dict clear d1; dict size d1", 0, "0", nullptr},
        {"dict clear d1 d2 -nocomplain", 0, "3", nullptr},
        {"dict set d1 a 1; dict clear d1 d2", 1, "1",
         "dict clear: Failed to clear dictionary 'd2' at level 0 in root\r\n"},
        {"dict set d1 a 1; dict set d2 b 1; dict clear d1 d2", 0, "2", nullptr},
    });
}

// The loop variables live in the caller's frame, which is why `set last $k$v` can be read
// afterwards. A break ends the loop and also comes out as the command's status, so the counting
// rows wrap the loop in `catch` to reach `set n`. With {a 1 b 2 c 3} and a break at b, the body
// runs for a and b, and n is 2.
TEST(DictLoops, ForMapWithStatuses) {
    // `map` reads both variables again after the body and stores the value under the key it finds.
    // Renaming a to b with value 2 therefore leaves a 1 and b 2. A continue skips that store, so a
    // keeps its 1 while b gets 9. `with` takes the name of a variable holding text, makes a
    // variable of each key and leaves them in place unless -unset is given. It refuses a
    // dictionary variable.
    expect_rows({
        {"dict for {k v} {} {}", 1, "", nullptr},
        {"dict for {k v} {a 1 b 2} {set last $k$v}; set last", 0, "b2", nullptr},
        {"dict for {k v} {a 1 b 2} {break}", YAREL_BREAK, E, nullptr},
        {"set n 0; catch {dict for {k v} {a 1 b 2 c 3} {incr n; if {eq $k b} break}}; set n", 0, "2", nullptr},
        // continue goes on with the next pair; the status is the last body's.
        {"set n 0; dict for {k v} {a 1 b 2} {incr n; continue}", YAREL_CONTINUE, E, nullptr},
        {"set n 0; catch {dict for {k v} {a 1 b 2} {incr n; continue}}; set n", 0, "2", nullptr},
        {"dict for {k v} {a 1 b 2} {nosuchcommand}", 1, "", nullptr},  // an error goes on to the next pair
        {"proc p {} {dict for {k v} {a 1 b 2} {return found$k}; return none}; p", 0, "founda", nullptr},
        {"dict for {k} {a 1} {}", 1, "",
         "dict for: Incorrect number of iterator variables (1) at level 0 in root\r\n"},
        {"array set k {x 1}; dict for {k v} {a 1} {}", 1, E,
         "dict for: keyVariable exists and is not an auto type at level 0 in root\r\n"},
        {"array set v {x 1}; dict for {k v} {a 1} {}", 1, E,
         "dict for: valueVariable exists and is not an auto type at level 0 in root\r\n"},
        {"dict for {k v} {a 1} {} x", YAREL_STOP, E, nullptr},

        {"lsort [dict map {k v} {a 1 b 2} {set v x}]", 0, "a b x x", nullptr},
        {"dict map {k v} {a 1} {set k b; set v 2}", 0, E, nullptr},
        {"lsort [dict map {k v} {a 1} {set k b; set v 2}]", 0, "1 2 a b", nullptr},  // the old entry stays
        {"dict map {k v} {a 1 b 2} {if {eq $k a} continue; set v 9}", 0, E, nullptr},
        {"lsort [dict map {k v} {a 1 b 2} {if {eq $k a} continue; set v 9}]", 0, "1 9 a b", nullptr},
        {"dict map {k v} {a 1 b 2} {break}", YAREL_BREAK, E, nullptr},
        {"dict map {k v} {a 1} {unset v}", 1, E,
         "dict map: Failed to access valueVariable 'v' at level 0 in root\r\n"},
        {"dict map {k} {a 1} {}", 1, E,
         "dict map: Expected keyVariable + valueVariable pair (found 1) at level 0 in root\r\n"},

        {"set p {a 1 b 2}; dict with p {set r $a$b}", 0, "12", nullptr},
        {"set p {a 1 b 2}; dict with p -unset {set r $a}; info exists a", 0, "0", nullptr},
        {"set p {a 1 b 2}; dict with p {set r 1}; set b", 0, "2", nullptr},
        {"dict with nosuch {}", 1, E, "dict with: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"set p {a 1 b}; dict with p {}", 1, E,
         "dict with: Mismatched key/value pairs (1) at level 0 in root\r\n"},
        {"dict set d a 1; dict with d {}", 1, E,
         "dict with: Mismatched key/value pairs (1) at level 0 in root\r\n"},
        {"set p {a 1}; dict with p {break}", YAREL_BREAK, E, nullptr},
    });
}

// For tests that need the interpreter itself, to look at a variable's type and table, or that
// spread their steps over several scripts.
class DictPending : public ScriptTest {};

TEST_F(DictPending, SetOfADictionaryResultMakesADictionaryVariable) {
    ASSERT_EQ(run("set d [dict create a 1 b {x y}]").status, 0);
    yarelVar* d = yarelGetVar(interp(), "d", -1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, YAREL_VAR_DICT);
    // The value field is a fixed marker and the entries are found only in the table, so code that
    // reads val directly gets no dictionary text.
    EXPECT_STREQ(d->val, "<dict>");
    ASSERT_NE(d->table, nullptr);
    EXPECT_EQ(d->table->size(), 2);
    // Reading the variable back, by `[set d]` or `$d`, must write the table out as text again,
    // while `dict size d` takes the name and works on the variable.
    EXPECT_EQ(run("dict get [set d] b").result, "x y");
    EXPECT_EQ(run("lsort $d").result, "1 a b {x y}");
    EXPECT_EQ(run("dict size d").result, "2");

    // The results of these subcommands are dictionary text for set too.
    struct Case {
        const char* script;
        int entries;
    };
    // The `unset` case relies on d still holding a and b from the top of the test, which leaves
    // one entry. d2 and d3 do not exist before their cases.
    const Case cases[] = {
        {"set m [dict merge {a 1} {b 2}]", 2},
        {"set m [dict merge {a 1}]", 1},
        {"set m [dict remove {a 1 b 2} a]", 1},
        {"set m [dict replace {a 1} c 3]", 2},
        {"set m [dict map {k v} {a 1 b 2} {}]", 2},
        {"set m [dict unset d a]", 1},
        {"set m [dict lappend d2 k x]", 1},
        {"set m [dict append d3 k x]", 1},
    };
    for (const Case& c : cases) {
        // Without this, m would still be a dictionary from the case before and the type check
        // would prove nothing. On the first pass there is no m yet, so -nocomplain keeps the
        // status 0.
        ASSERT_EQ(run("unset m -nocomplain").status, 0);
        ASSERT_EQ(run(c.script).status, 0) << c.script;
        yarelVar* m = yarelGetVar(interp(), "m", -1);
        ASSERT_NE(m, nullptr) << c.script;
        EXPECT_EQ(m->type, YAREL_VAR_DICT) << c.script;
        EXPECT_EQ(run("dict size m").result, std::to_string(c.entries)) << c.script;
    }
    // Only the bracketed result of such a command: any command in between
    // clears the pending type.
    ASSERT_EQ(run("unset m -nocomplain; set m [dict create a 1]; set m2 [dict get {a 1} a]").status, 0);
    EXPECT_EQ(yarelGetVar(interp(), "m2", -1)->type, YAREL_VAR_AUTO);
    // An empty `dict create` leaves a plain variable, unlike the non-empty results above.
    ASSERT_EQ(run("set m3 [dict create]").status, 0);
    EXPECT_EQ(yarelGetVar(interp(), "m3", -1)->type, YAREL_VAR_AUTO);
    // set on an existing dictionary empties it first.
    ASSERT_EQ(run("set d [dict create z 26]").status, 0);
    // d still held b after the `unset` case, so z alone shows that the old entries were replaced
    // and not merged.
    EXPECT_EQ(run("set d").result, "z 26");
}

TEST_F(DictPending, ListWriterAndClearRoutines) {
    // The interpreter's hook must point to this same writer.
    EXPECT_EQ(yarelHooks.dictToList, yarelDictToList);
    EXPECT_EQ(yarelDictToList(interp(), nullptr), nullptr);
    ASSERT_EQ(run("set plain 1; dict set d k {a b}").status, 0);
    EXPECT_EQ(yarelDictToList(interp(), yarelGetVar(interp(), "plain", -1)), nullptr);
    // The caller owns the returned text and has to free it. A null variable, a plain one and a
    // dictionary without entries give null instead, so a caller must test for that first.
    char* text = yarelDictToList(interp(), yarelGetVar(interp(), "d", -1));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "k {a b}");
    free(text);
    // The routine returns 1 when it emptied a dictionary and 0 for a plain variable, an empty name
    // or an unknown one. The variable outlives the clearing and then reads as empty text.
    EXPECT_EQ(yarelDictClear(interp(), "d"), 1);
    EXPECT_EQ(yarelDictToList(interp(), yarelGetVar(interp(), "d", -1)), nullptr);  // no entries
    EXPECT_EQ(run("set d").result, "");
    EXPECT_EQ(yarelDictClear(interp(), "plain"), 0);
    EXPECT_EQ(yarelDictClear(interp(), ""), 0);
    EXPECT_EQ(yarelDictClear(interp(), "nosuch"), 0);
}

TEST_F(DictPending, DictionaryInsideAProcedureAndThroughUpvar) {
    // Inside fill, d is only a link to g, so both writes must land in g: a, k and j make 3
    // entries.
    ASSERT_EQ(run("proc fill {name} {upvar $name d; dict set d k v; dict set d j w}; dict set g a 1; fill g").status, 0);
    EXPECT_EQ(run("dict size g").result, "3");
    EXPECT_EQ(run("proc local {} {dict set d x 1; return [dict size d]}; local").result, "1");
    // Neither the linked d nor the local one may appear outside its procedure.
    EXPECT_EQ(run("info exists d").result, "0");
}

// The table never grows itself below 200 buckets, so a dictionary keeps the
// 100 buckets it was made with and lists its keys in that table's order.
TEST_F(DictPending, ALargeDictionaryKeepsTheTablesOwnGrowth) {
    std::string script;
    // The newline ends each command, so this is one script of 2000 separate `dict set` calls.
    for (int i = 0; i < 2000; ++i) script += "dict set d k" + std::to_string(i) + " " + std::to_string(i) + "\n";
    ASSERT_EQ(run(script).status, 0);
    yarelVar* d = yarelGetVar(interp(), "d", -1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->table->size(), 2000);
    // 2000 entries over 100 buckets make chains of 20 on average, and the lookups below must still
    // find the right key in them.
    EXPECT_EQ(d->table->bucket_count(), 100);
    EXPECT_EQ(run("dict get [set d] k1234").result, "1234");
    EXPECT_EQ(run("dict exists d k1999").result, "1");
}

TEST_F(DictPending, ListingsPrintTheTable) {
    ASSERT_EQ(run("dict set d k v").status, 0);
    // -bare prints just the pairs, one to a line. Without it the listing also describes the table.
    ScriptOutcome walk = run("dict walk d -bare");
    EXPECT_EQ(walk.status, 0);
    EXPECT_EQ(walk.output, "k v\n");
    ScriptOutcome full = run("dict walk d");
    EXPECT_NE(full.output.find("key:'k' => 'v'"), std::string::npos);
    EXPECT_NE(full.output.find("size:100"), std::string::npos);  // the table dict makes
    EXPECT_EQ(run("dict walk nosuch").status, 1);
    EXPECT_EQ(var("::errorMsg"), "dict walk: Dictionary variable 'nosuch' not found at level 0 in root\r\n");

    ScriptOutcome debug = run("dict debug d");
    EXPECT_EQ(debug.status, 0);
    char address[64];
    // The address differs from run to run, so the expected line is built from the live variable,
    // in lower-case hex. With 16 digits it takes 36 characters and the terminator, well within the
    // 64 bytes.
    snprintf(address, sizeof address, "Dict object\t0x%" PRIxPTR " (d)\r\n",
             reinterpret_cast<uintptr_t>(yarelGetVar(interp(), "d", -1)));
    EXPECT_NE(debug.output.find(address), std::string::npos) << debug.output;
    EXPECT_NE(debug.output.find("this->val\t<dict>\r\n"), std::string::npos);
    EXPECT_NE(debug.output.find("table size:\t100\n"), std::string::npos);
    // `debug` still prints its line for an unknown name, with a zero address, whereas `info` below
    // fails with status 1 and prints nothing.
    EXPECT_NE(run("dict debug nosuch").output.find("Dict object\t0x0 (nosuch)"), std::string::npos);

    ScriptOutcome info = run("dict info d");
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.output.find("Dictionary 'd' at address 0x"), std::string::npos);
    EXPECT_NE(info.output.find(" 1 item(s)\r\n1 entries in table, 100 bucket(s)"), std::string::npos);
    ScriptOutcome none = run("dict info nosuch");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.output, "");
}

}  // namespace
