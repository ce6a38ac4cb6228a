// The queue commands, join, split, lmap and the conversions between lists
// and arrays.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "interp/array_elements.h"
#include "interp/variables.h"
#include "tests/kit/script_cases.h"

namespace {

// Pushing appends at the back and popping takes from the front. Pushing {} adds nothing, and a
// bare tab in the old list comes back as a blank, while one inside braces is kept. A count past
// the end gives the whole list, and a count of 0 still gives one element. Too few words end with
// status 6.
TEST(ListQueue, PushPopPeekTail) {
    expectScriptCases({
        {"lpush {a b} c", 0, "a b c", nullptr},
        {"lpush {a b} {c d}", 0, "a b {c d}", nullptr},
        {"lpush {} x", 0, "x", nullptr},
        {"lpush {\"a b\" {c}} d", 0, "{a b} c d", nullptr},
        {"lpush \"a\tb\" c", 0, "a b c", nullptr},
        {"lpush {a b} {}", 0, "a b", nullptr},
        {"lpush {{x\ty}} z", 0, "{x\ty} z", nullptr},
        {"lpop {a b c}", 0, "a", nullptr},
        {"lpop {}", 0, "", nullptr},
        {"lpop {a b} -n 5", 0, "a b", nullptr},
        {"lpop {a b} -n 0", 0, "a", nullptr},
        {"lpop {{a b} c d} -n 2", 0, "{a b} c", nullptr},
        {"lpeek {{a b} c}", 0, "a b", nullptr},
        {"lpeek {}", 0, "", nullptr},
        {"ltail {a b c}", 0, "b c", nullptr},
        {"ltail {a}", 0, "", nullptr},
        {"ltail {a {c d}}", 0, "{c d}", nullptr},
        {"lpush {a}", 6, "", nullptr},
        {"lpop", 6, "", nullptr},
    });
}

TEST(ListQueue, VariableForms) {
    // Each row holds the script, its status and result, then a variable and the value it must have
    // afterwards. With -var the list word names a variable: lpush stores the longer list and
    // returns nothing, lpop returns what it took and stores the rest, so {a b c} with -n 2 gives
    // "a b" and leaves "c". lpeek stores nothing, which is why it also works on a const. A popped
    // {a b} keeps its braces.
    expectVarResultCases({
        {"set x {a b}; lpush x c -var", 0, "", "x", "a b c"},
        {"set x {a b}; lpush x c other -var", 0, "", "x", "a b c"},
        // -var counts for lpush only from the fourth word on
        {"set x {a b}; lpush x -var", 0, "x -var", "x", "a b"},
        {"set x {a b c}; lpop x -n 2 -var", 0, "a b", "x", "c"},
        {"set x {a b c}; lpop x -var -n 2", 0, "a b", "x", "c"},
        {"set x {a}; lpop x -var", 0, "a", "x", ""},
        {"set x {{a b} c}; lpop x -var", 0, "{a b}", "x", "c"},
        {"set x {p q}; lpeek x -var", 0, "p", "x", "p q"},
        {"const k {a b}; lpeek k -var", 0, "a", "k", "a b"},
    });
}

TEST(ListQueue, Failures) {
    expectReport("lpop nosuch -var", 1, rootReport("lpop: Variable 'nosuch' not found"));
    expectReport("lpeek nosuch -var", 1, rootReport("lpeek: Variable 'nosuch' not found"));
    expectReport("const k {a b}; lpop k -var", 1, rootReport("lpop: Can't assign to const 'k'"));
    expectReport("const k {a b}; lpush k c -var", 1, rootReport("lpush: Can't assign to const 'k'"));
    // The report starts with the name the command was called by, here qpush, not the one it had
    // before the rename.
    expectReport("rename lpush qpush; qpush {a} b", 1, rootReport("qpush: a Syntax error"));
    YarelScript s;
    // A refused pop must leave the const whole. catch takes the error, so what is checked is the
    // value left in k.
    s.run("const k {a b}; catch {lpop k -var}");
    EXPECT_EQ(s.var("k"), "a b");
}

// An element that itself begins with a brace is opened as a list of its own: {x y} z gives the
// pieces "x y" and "z", while a b stays one piece. An empty element gives an empty piece, but an
// element holding {} gives a single blank. A missing or empty separator joins with a blank.
TEST(ListJoin, SeparatorsAndBraces) {
    expectScriptCases({
        {"join {a b c} ,", 0, "a,b,c", nullptr},
        {"join {a b c}", 0, "a b c", nullptr},
        {"join {a b} {}", 0, "a b", nullptr},
        {"join {a b} --", 0, "a--b", nullptr},
        {"join {{{x y} z} w} -", 0, "x y-z-w", nullptr},
        {"join {{a b} c} -", 0, "a b-c", nullptr},
        {"join {a {{}} b} ,", 0, "a, ,b", nullptr},
        {"join {a {} b} ,", 0, "a,,b", nullptr},
        {"join {{{{}} x}} -", 0, " -x", nullptr},
        {"join {} ,", 0, "", nullptr},
        // Plain words: runs of blanks between words, at the ends, alone.
        {"join {  a   b  c  } ,", 0, "a,b,c", nullptr},
        {"join {a b c} {, }", 0, "a, b, c", nullptr},
        {"join {   } ,", 0, "", nullptr},
        {"join {one} --", 0, "one", nullptr},
        {"join {x$ y; z} ::", 0, "x$::y;::z", nullptr},
        // One character that the element splitter reads apart.
        {"join \"a\tb  c\" ,", 0, "a,b,c", nullptr},
        {"join \"a\nb c\" ,", 0, "a,b,c", nullptr},
        {"join {a \"b c\" d} ,", 0, "a,b c,d", nullptr},
        {"join {a [b c] d} ,", 0, "a,[b c],d", nullptr},
        {"join {a\\ b c} ,", 0, "a\\ b,c", nullptr},
        {"join", 6, "", nullptr},
    });
}

// The second word is a set of characters, and each one found cuts the text, so neighbouring
// separators or one at either end leave an empty element: a::b cut by :: gives a {} b. With
// -literal the whole word is one separator and the same text gives a b. An empty set makes every
// character an element, and no set at all returns the text uncut.
TEST(ListSplit, PiecesAndCharacters) {
    expectScriptCases({
        {"split a,b,,c ,", 0, "a b {} c", nullptr},
        {"split {a b,c d,,e f} ,", 0, "{a b} {c d} {} {e f}", nullptr},
        {"split \"a\tb;c d\" {;}", 0, "{a\tb} {c d}", nullptr},
        {"split {a  b} { ,}", 0, "a {} b", nullptr},
        {"split \"x\ty z\" \"\t\"", 0, "x {y z}", nullptr},
        {"split {aXbYc,} XY,", 0, "a b c {}", nullptr},
        {"split abc", 0, "abc", nullptr},
        {"split a,b", 0, "a,b", nullptr},
        {"split abc ,", 0, "abc", nullptr},
        {"split {a b,c} ,", 0, "{a b} c", nullptr},
        {"split \"a\tb,c\" ,", 0, "{a\tb} c", nullptr},
        {"split {a,b;c} {,;}", 0, "a b c", nullptr},
        {"split ,a, ,", 0, "{} a {}", nullptr},
        {"split a::b :: -literal", 0, "a b", nullptr},
        {"split a:b::c : -literal", 0, "a b {} c", nullptr},
        {"split a::b :: ignored -literal", 0, "a b", nullptr},
        {"split a::b ::", 0, "a {} b", nullptr},
        {"split {a b} {}", 0, "a { } b", nullptr},
        {"split \"x\ty\" {}", 0, "x {\t} y", nullptr},
        {"split {} {}", 0, "", nullptr},
        // "-array" as the last word is the separator set
        {"split abc -array", 0, "{} bc", nullptr},
        {"split", 6, "", nullptr},
    });
    YarelScript s;
    // Empty text with a separator ends with status 1 and prints nothing, unlike empty text with an
    // empty set, which succeeds.
    ScriptOutcome r = s.run("split {} ,");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    // quotes and dollars are braced too
    set_var(s.interp(), "t", "a\"$\bb", 0);
    // The value was stored through set_var, so the quote, dollar and backspace reach split without
    // being written in a script.
    EXPECT_EQ(s.run("split $t {}").result, "a {\"} {$} {\b} b");
}

// Pieces are stored under indexes counted from 0, and an empty piece takes an index too: in a,,b
// the b lands in A(2). Splitting into characters returns the count, whereas splitting at
// separators leaves the previous command's result, here prev, in place.
TEST(ListSplit, IntoAnArray) {
    expectVarResultCases({
        {"split abc {} -array A", 0, "3", "A(2)", "c"},
        {"split abc -array A", 0, "3", "A(0)", "a"},
        {"set r prev; split a,b , -array A", 0, "prev", "A(1)", "b"},
        {"split a,,b , -array A; set A(2)", 0, "b", "A(0)", "a"},
        {"set r prev; split a::b :: -literal -array A", 0, "prev", "A(1)", "b"},
    });
    YarelScript s;
    ScriptOutcome r = s.run("split {} , -array A");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    // The failing status does not mean that nothing was stored: the array exists with the single
    // index 0.
    EXPECT_EQ(s.run("array names A").result, "0");
    expectReport("set A x; split a,b , -array A", 1, rootReport("split: Array variable 'A' exists"));
}

// The lambda is a parameter and a body, run once for each element, and its results are written as
// a list with braces where needed. A break yields an empty element and does not end the walk, so
// two elements still give two results.
TEST(ListMap, AppliesTheLambda) {
    expectScriptCases({
        {"lmap {x {* $x 2}} {1 2 3}", 0, "2 4 6", nullptr},
        {"lmap {x {list $x $x}} {1 2}", 0, "{1 1} {2 2}", nullptr},
        {"lmap {x {}} {a b}", 0, "{} {}", nullptr},
        {"lmap {x {break}} {a b}", 0, "{} {}", nullptr},
        {"lmap {x {set x}} {{a b} c}", 0, "{a b} c", nullptr},
    });
    YarelScript s;
    ScriptOutcome r = s.run("lmap {x {set ::called 1}} {}");
    EXPECT_EQ(r.status, 0);
    // The result for an empty list is the two characters {}, not an empty string, and the body is
    // not run.
    EXPECT_EQ(r.result, "{}");
    EXPECT_EQ(s.var("called"), "<unset>");
    r = s.run("lmap {x {set ::seen $x; error boom}} {a b}");
    EXPECT_EQ(r.status, 1);
    // An error ends the map at once: b would have replaced a in seen had the walk gone on.
    EXPECT_EQ(s.var("seen"), "a");
}

// The last word is the first index, so 5 puts two elements at 5 and 6, and a negative start counts
// as 0. The result is the number stored; an empty list gives 0 and creates no variable.
TEST(ListArrays, ListToArray) {
    expectVarResultCases({
        {"list_to_array {x y} A 5", 0, "2", "A(6)", "y"},
        {"list_to_array {x y} A 5; set A(5)", 0, "x", "A(5)", "x"},
        {"list_to_array {x {y z}} A", 0, "2", "A(1)", "y z"},
        {"list_to_array {x y} A -3", 0, "2", "A(0)", "x"},
        {"list_to_array {} A", 0, "0", "A", "<unset>"},
    });
}

// Each entry is written as a braced pair of key and value, or as the value alone with -values. A
// further word names a variable that receives the same text as the result. An array whose last
// entry was unset gives {}.
TEST(ListArrays, ArrayToList) {
    expectVarResultCases({
        {"set A(k) {v w}; array_to_list A", 0, "{k {v w}}", "A(k)", "v w"},
        {"set A(k) {v w}; array_to_list A -values", 0, "{v w}", "A(k)", "v w"},
        {"set A(k) {}; array_to_list A -values", 0, "", "A(k)", ""},
        {"set A(k) v; array_to_list A out", 0, "{k v}", "out", "{k v}"},
        {"set A(k) v; array_to_list A -values out", 0, "v", "out", "v"},
        {"set A(k) v; unset A(k); array_to_list A", 0, "{}", "A(k)", "<unset>"},
    });
    expectReport("array_to_list nosuch", 1, rootReport("array_to_list: Array 'nosuch' does not exist"));
    expectReport("set s 1; array_to_list s", 1, rootReport("array_to_list: s is not an array"));

    // The table's own order, the order array names lists.
    YarelScript s;
    ScriptOutcome r = s.run("set A(k) v; set A(j) {p q}; set A(z) 1; array names A");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> order;
    // The added blank ends the last name as well, so the loop below, which cuts at each blank,
    // does not lose it.
    std::string names = r.result + " ";
    for (size_t at = 0, next; (next = names.find(' ', at)) != std::string::npos; at = next + 1)
        order.push_back(names.substr(at, next - at));
    const std::map<std::string, std::string> written = {{"k", "v"}, {"j", "{p q}"}, {"z", "1"}};
    std::string expected, values;
    for (const std::string& key : order) {
        // The expected text follows the order just read, so the test does not depend on how the
        // table arranges its keys. For k then j it is {k v} {j {p q}}.
        expected += (expected.empty() ? "{" : " {") + key + " " + written.at(key) + "}";
        values += (values.empty() ? "" : " ") + written.at(key);
    }
    EXPECT_EQ(s.run("array_to_list A").result, expected);
    EXPECT_EQ(s.run("array_to_list A -values").result, values);

    // An array variable without a table.
    YarelScript t;
    t.run("set e 1");
    // The variable must exist before its type can be switched, and the switch falls between two
    // runs, so the report is read from ::errorMsg.
    yarelSetVarType(t.interp(), "e", 2);
    EXPECT_EQ(t.run("array_to_list e").status, 1);
    EXPECT_EQ(t.var("::errorMsg"), rootReport("array_to_list: Array 'e' is empty"));
}

}  // namespace
