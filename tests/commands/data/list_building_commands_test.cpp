// The list building and editing commands: their splitters and element
// rules, the "end" forms, nested lset, the messages and the variables left
// unchanged after a failure.
#include <gtest/gtest.h>

#include <string>

#include "tests/kit/script_cases.h"

namespace {

TEST(ListBuild, ListAndArgsUseTheCanonicalRule) {
    // An empty element is written as {}, one with a blank or a tab in braces, and {d} loses the
    // pair it does not need. An element that itself opens with a brace gets no second pair: the
    // value {x} y is written unchanged, so it reads back as two elements.
    expectScriptCases({
        {"list a {b c} {} {d}", 0, "a {b c} {} d", nullptr},
        {"list", 0, "", nullptr},
        {"args", 0, "", nullptr},
        {"args x {y z}", 0, "x {y z}", nullptr},
        {"list {{x} y}", 0, "{x} y", nullptr},
        {"list \"a\tb\"", 0, "{a\tb}", nullptr},
    });
}

TEST(ListAppend, EscapedRule) {
    // Here dollar signs, square brackets, braces and backslashes get a backslash, and a blank adds
    // an outer pair of braces. Both can meet: the value {p q} becomes {\{p q\}}. The text already
    // in the variable is kept as it is, so appending r to p q gives three elements. Each row
    // checks the command's result and then the named variable.
    expectVarResultCases({
        {"lappend x {a b}", 0, "{a b}", "x", "{a b}"},
        {"lappend x {a b}; lappend x {$y}", 0, "{a b} \\$y", "x", "{a b} \\$y"},
        {"lappend x a; lappend x {}", 0, "a {}", "x", "a {}"},
        {"lappend x {}", 0, "{}", "x", "{}"},
        {"lappend x a b c", 0, "a b c", "x", "a b c"},
        {"set x {p q}; lappend x r", 0, "p q r", "x", "p q r"},
        {"set x {}; lappend x r", 0, "r", "x", "r"},
        {"lappend x {[cmd]}", 0, "\\[cmd\\]", "x", "\\[cmd\\]"},
        {"lappend x {a\\b}", 0, "a\\\\b", "x", "a\\\\b"},
        {"lappend x {{p q}}", 0, "{\\{p q\\}}", "x", "{\\{p q\\}}"},
        // a tab does not lead to braces
        {"lappend x \"a\tb\"", 0, "a\tb", "x", "a\tb"},
        // nor do quotes and line ends; other marks are written as they are
        {"lappend x [format a%cb 34] [format %c 34]", 0, "a\"b \"", "x", "a\"b \""},
        {"lappend x \"p\r\nq\"", 0, "p\r\nq", "x", "p\r\nq"},
        {"lappend x {;} #y @%^&*() a,b", 0, "; #y @%^&*() a,b", "x", "; #y @%^&*() a,b"},
    }, VarRead::Plain);
}

TEST(ListAppend, VariablesAndLinks) {
    // An append through an upvar link must reach the variable behind it, also when that variable
    // does not exist yet, as in the second row. In the third row A must still be an array, and the
    // new value of its element is seen in the result of the closing set.
    expectVarResultCases({
        {"proc p {} {upvar x y; lappend y c}; set x {a b}; p", 0, "a b c", "x", "a b c"},
        {"proc p {} {upvar x y; lappend y c; lappend y d}; p; set x", 0, "c d", "x", "c d"},
        {"set A(k) v; proc q {} {upvar A(k) e; lappend e w}; q; set A(k)", 0, "v w", "A", "<array>"},
    }, VarRead::Plain);
    expectReport("set A(1) v; lappend A x", 1, rootReport("lappend: Can't lappend to existing var type in A"));
    YarelScript s;
    // catch lets the script go on after the refused append, so the element can be read back
    // unchanged.
    EXPECT_EQ(s.run("set A(1) v; catch {lappend A x}; set A(1)").result, "v");
}

TEST(ListAppend, ManyAppendsKeepEveryElement) {
    YarelScript s;
    // Each round appends two elements, so 3000 rounds must give 6000.
    ScriptOutcome r = s.run("for {set i 0} {< $i 3000} {incr i} {lappend l $i {x y}}; llength $l");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.result, "6000");
    std::string expected;
    // The full text is compared as well, since a count alone would not show an element damaged or
    // misplaced while the value grows.
    for (int i = 0; i < 3000; i++) expected += (i ? " " : "") + std::to_string(i) + " {x y}";
    EXPECT_EQ(s.var("l"), expected);
}

TEST(ListAssign, ElementsThenBraces) {
    // A variable left without an element gets the text {}, while one whose element is empty gets
    // an empty value. Elements left over become the result, written as a list. In the first row
    // the list runs out before the variables do, and the result of the earlier command stays.
    expectVarResultCases({
        {"set r prev; lassign {1 2} a b c", 0, "prev", "c", "{}"},
        {"lassign {1 2} a b c", 0, "", "b", "2"},
        {"lassign {1 2 3} a", 0, "2 3", "a", "1"},
        {"lassign {1 {} {x y}} a", 0, "{} {x y}", "a", "1"},
        {"lassign {{} b} a b", 0, "", "a", ""},
        {"lassign {\"p q\" r} a", 0, "r", "a", "p q"},
        {"lassign {} a", 0, "", "a", "{}"},
    }, VarRead::Plain);
}

TEST(ListSet, PathsAndEndForms) {
    // Each index leads one level down, and on the way back the levels are written into each other:
    // in {a {b {c d}}} the path 1 1 0 reaches c, and X gives {a {b {X d}}}. end-2 of three
    // elements is 0. With an empty index word, or with no index, the whole value is replaced and
    // the result is empty, not the new value.
    expectVarResultCases({
        {"set l {a b c}; lset l 1 X", 0, "a X c", "l", "a X c"},
        {"set l {a {b c} d}; lset l 1 0 X", 0, "a {X c} d", "l", "a {X c} d"},
        {"set l {a {b c} d}; lset l {1 0} X", 0, "a {X c} d", "l", "a {X c} d"},
        {"set l {a {b {c d}}}; lset l 1 1 0 X", 0, "a {b {X d}}", "l", "a {b {X d}}"},
        {"set l {a b c}; lset l end Y", 0, "a b Y", "l", "a b Y"},
        {"set l {a b c}; lset l end-1 Y", 0, "a Y c", "l", "a Y c"},
        {"set l {a b c}; lset l end-2 Y", 0, "Y b c", "l", "Y b c"},
        {"set l {a b c}; lset l 1 {}", 0, "a {} c", "l", "a {} c"},
        {"set l {a b c}; lset l 1 {p q}", 0, "a {p q} c", "l", "a {p q} c"},
        // the element of a single-word value is the value itself
        {"set l {a b}; lset l 0 0 0 X", 0, "X b", "l", "X b"},
        // words written back by the canonical rule: a braced element stays
        {"set l {{a b} c}; lset l 1 X", 0, "{a b} X", "l", "{a b} X"},
        {"set l {  a b  }; lset l 0 X", 0, "X b", "l", "X b"},
        {"set l {a b c}; lset l {} Z", 0, "", "l", "Z"},
        {"set l {a b c}; lset l Z", 0, "", "l", "Z"},
        {"set l {a b c}; lset l {} Z extra", 0, "", "l", "Z"},
    }, VarRead::Plain);
}

TEST(ListSet, FailuresKeepTheValue) {
    struct Row {
        const char* script;
        const char* report;
    };
    // An index too large gives one message when it is the last of the path and another when more
    // follow, as 5 and 5 0 show. -1 is reported like an index that is too large. end-3 of three
    // elements works out to -1 and is refused, as are end--1 and endx, which lindex would accept
    // in its own way. A word of blanks is an error, although an empty one replaces the whole
    // value.
    const Row rows[] = {
        {"set l {a b c}; lset l 5 X", "lset: Element index value >= list element count"},
        {"set l {a b c}; lset l -1 X", "lset: Element index value >= list element count"},
        {"set l {a b c}; lset l 5 0 X", "lset: Element index > total list count"},
        {"set l {a b c}; lset l 0 5 X", "lset: Element index value >= list element count"},
        {"set l {a b c}; lset l end-3 X", "lset: Invalid end argument"},
        {"set l {a b c}; lset l end--1 X", "lset: Invalid end argument"},
        {"set l {a b c}; lset l endx X", "lset: Invalid end argument"},
        {"set l {a b c}; lset l {  } X", "lset: Invalid index into element list"},
    };
    for (const Row& row : rows) {
        // Each row gets its own interpreter, so neither the value nor ::errorMsg can come from the
        // row before.
        YarelScript s;
        ScriptOutcome r = s.run(row.script);
        EXPECT_EQ(r.status, 1) << row.script;
        EXPECT_EQ(s.var("::errorMsg"), rootReport(row.report)) << row.script;
        EXPECT_EQ(s.var("l"), "a b c") << row.script;
    }
    // On an empty list "end" is reported as index 0, not as -1.
    expectReport("set l {}; lset l end X", 1, rootReport("lset: Invalid index value 0"));
    expectReport("set A(1) v; lset A 0 X", 1, rootReport("lset: Variable 'A', object type array not handled"));
    // End is no end form for lset: it reads as index 0
    expectVarResultCases({{"set l {a b}; lset l End X", 0, "X b", "l", "X b"}}, VarRead::Plain);
    // a missing variable is created empty first
    YarelScript s;
    // The command fails because an empty list has no element 0, but the variable it created stays
    // behind.
    EXPECT_EQ(s.run("lset m 0 X").status, 1);
    EXPECT_EQ(s.var("m"), "");
}

TEST(ListSet, LongIndexPath) {
    std::string script = "set l {a b}; lset l";
    // The first 0 chooses a, and each later 0 chooses a again, since a single word is its own
    // first element. A walk that called itself once for each index could run out of stack on such
    // a path.
    for (int i = 0; i < 100000; i++) script += " 0";
    script += " X";
    YarelScript s;
    ScriptOutcome r = s.run(script);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.var("l"), "X b");
}

TEST(ListRemove, BlankOrTabRuleAndTrailingBlank) {
    // Without -all only the first match goes. A kept element is followed by a blank unless it was
    // the last of the source, so removing the last one leaves that blank: {a b a} without any a is
    // b and a blank. A tab separates elements here and comes back as a blank. An element such as
    // {x} y keeps its outer braces, unlike in list.
    expectScriptCases({
        {"lremove {a b a} a", 0, "b a", nullptr},
        {"lremove {a b a} a -all", 0, "b ", nullptr},
        {"lremove {a B} b -nocase", 0, "a ", nullptr},
        {"lremove {a B} b", 0, "a B", nullptr},
        {"lremove {A b a} a -nocase -all", 0, "b ", nullptr},
        {"lremove {a b} z", 0, "a b", nullptr},
        {"lremove {} a", 0, "", nullptr},
        {"lremove {{a b} c} c", 0, "{a b} ", nullptr},
        {"lremove {{{x} y} c} c", 0, "{{x} y} ", nullptr},
        {"lremove \"a b\tc d\" b", 0, "a c d", nullptr},
        {"lremove {a} a", 0, "", nullptr},
    });
    // With -var the shortened list is both stored and given as the result. A missing variable is
    // not created, and the earlier result is replaced by an empty one. The <unset> for A(1) comes
    // from reading it with VarRead::Plain; the same script read the default way below shows x.
    expectVarResultCases({
        {"set v {x y x}; lremove v x -var", 0, "y x", "v", "y x"},
        {"set v {x y x}; lremove v x -all -var", 0, "y ", "v", "y "},
        {"set v {x}; lremove v x -var", 0, "", "v", ""},
        {"set r prev; lremove nosuch x -var", 0, "", "nosuch", "<unset>"},
        {"set A(1) x; lremove A x -var", 0, "", "A(1)", "<unset>"},
    }, VarRead::Plain);
    // An array is no list variable: lremove gives "" and leaves its elements
    // as they are.
    expectVarResultCases({{"set A(1) x; lremove A x -var", 0, "", "A(1)", "x"}});
}

TEST(ListReplace, ReplaceInsertAndEnds) {
    // A last index of -1 inserts before the first element, even when the start index is 1. Other
    // indexes below zero are raised to 0, so end-9 replaces a. Indexes past the end are lowered to
    // the element count: 5 7 on two elements both become 2, and X is added behind. end- and endx
    // read as 0 here, whereas lindex takes endless as the last element.
    expectScriptCases({
        {"lreplace {a b c d} 1 2 X", 0, "a X d", nullptr},
        {"lreplace {a b c} 0 0", 0, "b c", nullptr},
        {"lreplace {a b c} 1 1", 0, "a c", nullptr},
        {"lreplace {a b c} 2 2", 0, "a b", nullptr},
        {"lreplace {a b} 0 -1 X", 0, "X a b", nullptr},
        {"lreplace {a b} 1 -1 X Y", 0, "X Y a b", nullptr},
        {"lreplace {a {b c}} 0 -1", 0, "a {b c}", nullptr},
        {"lreplace {a b c} -1 0 X", 0, "X b c", nullptr},
        {"lreplace {a b c} end end X", 0, "a b X", nullptr},
        {"lreplace {a b c} END END X", 0, "a b X", nullptr},
        {"lreplace {a b c} end-1 end Z", 0, "a Z", nullptr},
        {"lreplace {a b c} end-9 end-9 Z", 0, "Z b c", nullptr},
        {"lreplace {a b c} end- end- Y", 0, "Y b c", nullptr},
        {"lreplace {a b c} endx endx Y", 0, "Y b c", nullptr},
        {"lreplace {a b c} 1 end", 0, "a", nullptr},
        {"lreplace {a {b c} d} 0 0 {x y}", 0, "{x y} {b c} d", nullptr},
        // before the start the canonical rule, after last the blank-or-tab rule
        {"lreplace {{{x} y} b c} 2 2", 0, "{x} y b", nullptr},
        {"lreplace {a {{x} y} c} 0 0", 0, "{{x} y} c", nullptr},
        {"lreplace {a {} c} 2 2", 0, "a {}", nullptr},
        {"lreplace {} 0 0 X {y z}", 0, "X {y z}", nullptr},
        {"lreplace {} end end", 0, "", nullptr},
        {"lreplace {} 0 -1 X", 0, "X", nullptr},
        // indexes past the end count as the element count
        {"lreplace {a b} 5 7 X", 0, "a b X", nullptr},
        {"lreplace {a b} 1 9 X", 0, "a X", nullptr},
        {"lreplace {a b} 2 2", 0, "a b", nullptr},
        {"lreplace {a b} 0", 6, "", nullptr},
    });
}

TEST(ListReplace, Errors) {
    // A start after the end is refused unless the end is -1. The test uses the indexes as given: 5
    // and 3 on two elements would both be lowered to 2, yet they are refused and quoted unchanged.
    expectReport("lreplace {a b} 2 1", 1, rootReport("lreplace: Error, start index (2) > end index (1)"));
    expectReport("lreplace {a b} 5 3 X", 1, rootReport("lreplace: Error, start index (5) > end index (3)"));
    // An empty list takes index 0 but not 1. A list word of one blank is not the same as an empty
    // one and fails even at 0.
    expectReport("lreplace {} 1 1 X", 1, rootReport("lreplace: List doesn't contain element 1"));
    expectReport("lreplace { } 0 0 X", 1, rootReport("lreplace: Failed to process arguments"));
}

TEST(ListReverse, Elements) {
    // An empty element is lost, so {a {} b} gives two elements. One whose text is {} leaves three
    // blanks between its neighbours instead of braces. Thus reversing twice need not give the
    // first list back.
    expectScriptCases({
        {"lreverse {a {b c} d}", 0, "d {b c} a", nullptr},
        {"lreverse {}", 0, "", nullptr},
        {"lreverse {a {} b}", 0, "b a", nullptr},
        {"lreverse {a {{}} b}", 0, "b   a", nullptr},
        {"lreverse {{{x} y} z}", 0, "z {{x} y}", nullptr},
        {"lreverse", 6, "", nullptr},
    });
}

}  // namespace
