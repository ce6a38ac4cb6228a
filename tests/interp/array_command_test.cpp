// The array command, dim and array_set, run as scripts.
#include <gtest/gtest.h>

#include <string>

#include "interp/commands/array_command.h"
#include "interp/hooks.h"
#include "interp/options.h"
#include "interp/interp_state.h"
#include "interp/variables.h"
#include "support/hash_table.h"
#include "support/heap_strings.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

namespace {

// For the tests that need one interpreter across several run() calls, or its variables from C++.
// The table rows in the TEST cases each start from an empty interpreter instead, so an array made
// constant in one row can be set again in the next.
class ArrayCommandTest : public ScriptTest {};

// Each row holds the script, its status, its result and the printed text, nullptr where no text is
// given. A refused command can leave the earlier result standing: after set p 1, the refused dim p
// 5 still shows 1. Status 6 marks too few words and comes before an unknown name is turned down:
// array frobnicate a gives 6, with one word more it gives 1.
TEST(ArrayCommand, CreateSetExistsAndErrors) {
    expectScriptCases({
        // create forwards to dim; a size below 1 is refused; a second create
        // is the already-exists error of dim.
        {"array create a; array size a", 0, "0", nullptr},
        {"array create a 0", 1, "", nullptr},
        {"array create a; array create a", 1, "", nullptr},
        {"dim d 5; is_array d", 0, "1", nullptr},
        {"set p 1; dim p 5", 1, "1", nullptr},
        // set: a list, or words in pairs; the count of pairs is the result.
        {"array set a {x 1 y 2}", 0, "2", nullptr},
        {"array set a x 1 y 2", 0, "2", nullptr},
        {"array_set a x 1 y 2 z 3", 0, "3", nullptr},
        {"array set a {x 1 y}", 1, "", nullptr},
        {"array set a x 1 -const; array set a y 2", 1, "1", nullptr},
        {"array set a x 1 -nocase; array exists a(X)", 0, "1", nullptr},
        // exists of a name, of an element, of a missing variable.
        {"array set a {x 1}; array exists a(x)", 0, "1", nullptr},
        {"array set a {x 1}; array exists a(z)", 0, "0", nullptr},
        {"array exists q", 0, "0", nullptr},
        {"array set a {x 1}; array EXISTS a", 0, "1", nullptr},
        {"array set a {x 1}; array is_set a(x)", 0, "1", nullptr},
        {"array set a {x 1}; array exists a()", 1, "0", nullptr},
    });
    // Arity and unknown subcommands.
    expectStatuses({{"array size", 6}, {"array item a", 6}, {"array frobnicate a", 6}, {"array frobnicate a b", 1},
                    {"dim d", 6}, {"array_set a", 6}});
}

// Each script is paired with the exact text it leaves in errorMsg. The subcommand appears as it
// was typed (array SORT), but a second create reports as dim, to which it forwards. The numbers
// can be traced: {x 1 y} has 3 words and so no whole pairs, and in array setint p {a b} the list
// is arg 3 when array itself counts as 0.
TEST(ArrayCommand, ErrorReportsNameTheCommandTheSubcommandAndTheWord) {
    // Verbose output is on in a fresh interpreter, so the reports that
    // depend on it are made too.
    expectErrorMessages({
        {"array get nothing", "array get: No array variable 'nothing' at level 0 in root\r\n"},
        {"array names nothing", "array names: No such array variable 'nothing' at level 0 in root\r\n"},
        {"array SORT nothing", "array SORT: No such array variable 'nothing' at level 0 in root\r\n"},
        {"array statistics nothing", "array statistics: No such array 'nothing' at level 0 in root\r\n"},
        {"array unset nothing", "array unset: No such array 'nothing' at level 0 in root\r\n"},
        {"array create a 0", "array create: size <=0 (try: array set) at level 0 in root\r\n"},
        {"array create a; array create a", "dim: Array 'a' already exists at level 0 in root\r\n"},
        {"array exists a()", "array exists: Syntax error 'a()' at level 0 in root\r\n"},
        {"array trim nothing", "array trim: Invalid array at level 0 in root\r\n"},
        {"array set a {x 1}; set w \"a(x\"; array unset $w", "array unset: a(x Syntax error at level 0 in root\r\n"},
        {"array set a {x 1} -const; array unset a", "array: Can't unset a const 'a' at level 0 in root\r\n"},
        {"array set a {x 1}; array swap a x", "array swap: Syntax error\r\n"},
        {"array set a {x 1}; array swap a x q", "array swap: Subscript 'x' not found in a at level 0 in root\r\n"},
        {"array walk nothing", "array walk: Variable 'nothing' not found at level 0 in root\r\n"},
        {"array item nothing x", "array item: Array 'nothing' not found (Use -nocomplain) at level 0 in root\r\n"},
        {"set p 1; array item p x", "array item: Empty variable at level 0 in root\r\n"},
        {"array find nothing x", "array find: Array 'nothing' not found at level 0 in root\r\n"},
        {"array set a {x 1 y}", "array set: Bad list pair count (3) for 'a' at level 0 in root\r\n"},
        {"array set a {x 1} -const; array set a y 2", "array set: Can't assign to const 'a' at level 0 in root\r\n"},
        {"array setint v {}", "array setint: Requires at least 1 list item at level 0 in root\r\n"},
        {"set p 1; array setint p {a b}",
         "array setint: Error setting 'p' using 'a b'... (arg 3) at level 0 in root\r\n"},
        {"array frobnicate a b", "array frobnicate: Not implemented at level 0 in root\r\n"},
    });
    // The worker's own reports (the command adds its own after them).
    YarelScript worker;
    EXPECT_EQ(worker.run("set p 1").status, 0);
    // Called straight from C++, the worker leaves its own report in errorMsg. Through the script
    // command the last report would be the command's, the one with Error setting 'p' in the table
    // above.
    EXPECT_EQ(yarelArraySetInt(worker.interp(), "p", "a", nullptr, 0, 0, 0), 1);
    EXPECT_EQ(worker.var("errorMsg"), "array setint: 'p' exists and is not an array at level 0 in root\r\n");
    EXPECT_EQ(worker.run("array setint c {a} -const").status, 0);
    EXPECT_EQ(yarelArraySetInt(worker.interp(), "c", "b", nullptr, 0, 0, 0), 1);
    EXPECT_EQ(worker.var("errorMsg"), "array setint: Can't assign to const 'c' at level 0 in root\r\n");
}

TEST_F(ArrayCommandTest, GetAndNamesFollowListingOrderAndPatterns) {
    ASSERT_EQ(run("array set a {alpha 1 beta {two words} apple 3}").status, 0);
    // The listing order of the table, whatever it is, is the order of both.
    hash_table* table = yarelGetVar(interp(), "a", -1)->table;
    char** keys = nullptr;
    char** values = nullptr;
    // The two lists run in parallel, so keys[i] belongs to values[i], and both are released with
    // argv_free and the same count n.
    int n = table->keys_and_values(&keys, &values);
    std::string expected_names, expected_get, expected_pairs;
    for (int i = 0; i < n; ++i) {
        std::string k = keys[i], v = values[i];
        // A value with a blank is braced so that the result stays a list: beta is followed by {two
        // words}, alpha by a bare 1.
        std::string shown = v.find(' ') != std::string::npos ? "{" + v + "}" : v;
        expected_names += (i ? " " : "") + k;
        expected_get += (i ? " " : "") + k + " " + shown;
        // The -pair form ends each pair with a space, the last one included, while the two plain
        // forms put a space between entries only.
        expected_pairs += "{" + k + " " + shown + "} ";
    }
    argv_free(&keys, n);
    argv_free(&values, n);
    EXPECT_EQ(run("array names a").result, expected_names);
    EXPECT_EQ(run("array get a").result, expected_get);
    EXPECT_EQ(run("array get a -pair").result, expected_pairs);

    ScriptOutcome r = run("array names a a*");
    EXPECT_TRUE(r.result == "alpha apple" || r.result == "apple alpha") << r.result;
    EXPECT_EQ(run("array names a B* -nocase").result, "beta");
    EXPECT_EQ(run("array names a b* -pair").result, "{beta} ");
    EXPECT_EQ(run("array names a zz*").result, "");
    EXPECT_EQ(run("array get a beta").result, "beta {two words}");
    EXPECT_EQ(run("array get nothing").status, 1);
    EXPECT_EQ(run("array names nothing").status, 1);
    EXPECT_EQ(run("array create e; array names e").result, "");
}

TEST_F(ArrayCommandTest, ExactNamesAndValueSearchOptions) {
    // -exact and -all are option words: the pattern is the first other word.
    ASSERT_EQ(run("array set a {ab 1 ac 2}").status, 0);
    EXPECT_EQ(run("array names a -exact ab").result, "ab");
    EXPECT_EQ(run("array get a -all ac -exact").result, "ac 2");

    ASSERT_EQ(run("array set f {p Apple q bpricot}").status, 0);
    // A search that finds nothing gives an empty result with status 0. -length 2 compares the
    // first two characters, so bpxx finds bpricot, and a number after the value picks the
    // occurrence: 1 gives q, 2 gives nothing because Apple under p doesn't match.
    struct Case {
        const char* script;
        const char* result;
    } cases[] = {
        {"array find f apple", ""},
        {"array find f apple -nocase", "p"},
        {"array find f bpxx", ""},
        {"array find f bpxx -length 2", "q"},
        {"array find f BPXX -length 2 -nocase", "q"},
        {"array find f bpxx 1 -length 2", "q"},
        {"array find f bpxx 2 -length 2", ""},
        {"array find f bpricot -length 0", "q"},
    };
    for (const Case& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }
}

TEST_F(ArrayCommandTest, MissingArrayReportsFollowVerboseOutputAndNocomplain) {
    struct Case {
        const char* script;
        int status;
        bool verbose;
        bool reported;
    } cases[] = {
        // Reported only while verbose output (or debugging) is on.
        {"array names nothing", 1, true, true},
        {"array names nothing", 1, false, false},
        {"array statistics nothing", 1, false, false},
        {"array sort nothing", 1, false, false},
        {"array item nothing x", 1, false, false},
        {"rename nothing x", 1, false, false},
        // Without verbose output a missing array is passed over by unset.
        {"array unset nothing", 0, false, false},
        // Reported whenever -nocomplain is absent.
        {"array get nothing", 1, false, true},
        {"array get nothing -nocomplain", 1, true, false},
        {"array names nothing -nocomplain", 1, true, false},
        {"array sort nothing -nocomplain", 1, true, false},
        {"array statistics nothing -nocomplain", 1, true, false},
    };
    for (const Case& c : cases) {
        // A fresh interpreter for each row, then errorMsg is set to a known word: if it still
        // reads before afterwards, nothing was reported. opt_verbose is set after restart()
        // because a fresh interpreter has verbose output on.
        restart();
        ASSERT_EQ(run("set ::errorMsg before").status, 0);
        opt_verbose = c.verbose ? 1 : 0;
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(var("errorMsg") != "before", c.reported) << c.script << ": " << var("errorMsg");
    }
    // Debugging stands in for verbose output.
    restart();
    ASSERT_EQ(run("set ::errorMsg before").status, 0);
    opt_verbose = 0;
    // debug_on is put back to 0 right after the run, and that run is checked with EXPECT, which
    // doesn't leave the function, so a failed check can't keep the flag on for what follows.
    debug_on = 1;
    EXPECT_EQ(run("array names nothing").status, 1);
    debug_on = 0;
    EXPECT_EQ(var("errorMsg"), "array names: No such array variable 'nothing' at level 0 in root\r\n");
}

// Sorting goes by value unless -names asks for the subscripts. Without -numeric the values are
// compared as text, which puts 10 and 100 before 9; with it -3, 9 and 10 come in number order. A
// value with a blank keeps its braces in the resulting list.
TEST(ArrayCommand, SortAndList) {
    expectScriptCases({
        {"array set a {x b y A z c}; array sort a", 0, "A b c", nullptr},
        {"array set a {x b y A z c}; array sort a -reverse", 0, "c b A", nullptr},
        {"array set a {x b y A z c}; array sort a -names", 0, "x y z", nullptr},
        {"array set a {p 10 q 9 r -3}; array sort a -numeric", 0, "-3 9 10", nullptr},
        {"array set a {p 10 q 9 r 100}; array sort a", 0, "10 100 9", nullptr},
        // Four plain words: the list goes into a variable, the count is the result.
        {"array set a {x b y a}; array sort a v; set v", 0, "a b", nullptr},
        {"array set a {x b y a}; array sort a v", 0, "2", nullptr},
        {"array set a {x {b c} y a}; array sort a", 0, "a {b c}", nullptr},
        {"array set a {x 1}; array list a", 0, "1", nullptr},
        {"array sort missing", 1, "", nullptr},
    });
}

TEST_F(ArrayCommandTest, SortIntoTargetArrayAndNumericWithoutTheHook) {
    // With the list sorter's comparison not installed the local one gives
    // the same ascending integer order.
    auto saved = yarelHooks.compareIntegers;
    // The hook table is shared with other tests in the same process, so the saved pointer is put
    // back once the sorts are done.
    yarelHooks.compareIntegers = nullptr;
    // 4294967296 is 2 to the power 32: a comparison cut to 32 bits would take it for 0 and place
    // it between -30 and 9.
    ASSERT_EQ(run("array set a {p 10 q 9 r -30 s 4294967296}").status, 0);
    EXPECT_EQ(run("array sort a -numeric").result, "-30 9 10 4294967296");
    // With -array the sorted values go into b under 0, 1, 2 and 3 and the result is their count,
    // so item 0 is the smallest and item 3 the largest.
    EXPECT_EQ(run("array sort a -numeric -array b").result, "4");
    yarelHooks.compareIntegers = saved;
    EXPECT_EQ(run("array item b 0").result, "-30");
    EXPECT_EQ(run("array item b 3").result, "4294967296");
}

// The word after the subscript is a default: it stands in for a missing element and, with
// -nocomplain, for a missing array as well. swap exchanges the two values and gives 1, or 0 with
// status 1 when a subscript is absent.
TEST(ArrayCommand, ItemFindSwapTrim) {
    // trim strips blanks from both ends unless -left or -right names one, and an extra word says
    // what to strip instead: xxvxx trimmed of x on the right becomes xxv.
    expectScriptCases({
        {"array set a {x 1}; array item a z dflt", 0, "dflt", nullptr},
        {"array set a {x 1}; array item a x dflt", 0, "1", nullptr},
        {"array set a {Key 1}; array item a KEY -nocase", 0, "1", nullptr},
        {"array item q z", 1, "", nullptr},
        {"array item q z dflt -nocomplain", 0, "dflt", nullptr},
        {"set p 1; array item p z", 1, "", nullptr},
        {"array set a {x 1 y 2}; array find a 2", 0, "y", nullptr},
        {"array set a {x 1 y 2}; array find a 5", 0, "", nullptr},
        {"array find q 2", 1, "", nullptr},
        {"array set a {x 1 y 2}; array swap a x y; setresult \"[array item a x] [array item a y]\"", 0, "2 1", nullptr},
        {"array set a {x 1 y 2}; array swap a x y", 0, "1", nullptr},
        {"array set a {x 1 y 2}; array swap a x q", 1, "0", nullptr},
        {"array set a {x 1 y 2}; array swap a x", 1, "", nullptr},
        {"array set a {x {  v  }}; array trim a; array item a x", 0, "v", nullptr},
        {"array set a {x {  v  }}; array trim a -left; array item a x", 0, "v  ", nullptr},
        {"array set a {x xxvxx}; array trim a x -right; array item a x", 0, "xxv", nullptr},
        {"array trim q", 1, "", nullptr},
    });
}

TEST_F(ArrayCommandTest, FindCountsOccurrences) {
    ASSERT_EQ(run("array set a {p 2 q 2 r 3}").status, 0);
    std::string first = run("array find a 2").result;
    std::string second = run("array find a 2 2").result;
    // p and q both hold 2 and either may be listed first, so the two searches must give both names
    // in some order. Asking for a third occurrence finds nothing, as r holds 3.
    EXPECT_TRUE((first == "p" && second == "q") || (first == "q" && second == "p")) << first << " " << second;
    EXPECT_EQ(run("array find a 2 3").result, "");
}

// setint numbers the words of its lists in one run, from 0 or from -base: {a b} {c} -base 5 fills
// 5, 6 and 7. append continues after the last element, gives the new size (2 + 3 = 5), takes a
// count as a limit, and copies just what was there at the start, so appending v to itself turns a
// into aa.
TEST(ArrayCommand, VectorsSetintAppendBlank) {
    // blank a 3 x -start 2 makes elements 2, 3 and 4. Without a value the elements exist but are
    // empty, so item returns the empty text and not its default none.
    expectScriptCases({
        {"array setint v {a b c}; array_to_string v -join ,", 0, "a,b,c", nullptr},
        {"array setint v {a b} {c} -base 5; setresult \"[array item v 5][array item v 6][array item v 7][array size v]\"",
         0, "abc3", nullptr},
        {"array setint v {a b} {c d} {e}; array_to_string v -join .", 0, "a.b.c.d.e", nullptr},
        // A constant target takes every list before it becomes constant.
        {"array setint v {a b} {c} -const; setresult \"[array size v] [is_const v]\"", 0, "3 1", nullptr},
        {"array setint v {a b}; array setint s {c d e}; array append v s", 0, "5", nullptr},
        {"array setint v {a b}; array setint s {c d e}; array append v s; array_to_string v", 0, "abcde", nullptr},
        {"array setint s {c d e}; array append v s 2; array_to_string v -join ,", 0, "c,d", nullptr},
        {"array setint v {a}; array append v v; array_to_string v", 0, "aa", nullptr},
        {"array blank a 3 x -start 2; setresult \"[array item a 2][array item a 4][array size a]\"", 0, "xx3", nullptr},
        {"array blank a 3 -start 2; setresult \"[array exists a(3)]<[array item a 3 none]>\"", 0, "1<>", nullptr},
        {"array blank a 0", 0, "0", nullptr},
    });
    expectStatuses({{"array setint v {a} -const; array setint v {b}", 1},
                    {"set v 1; array setint v {a}", 1},
                    {"array setint v {}", 1}});
}

// The result counts what was removed, so two arrays give 2. Removing an element keeps the array
// and its other elements. A constant goes when -const is repeated on the unset. A missing name
// fails here because a fresh interpreter has verbose output on; with it off the same script
// succeeds.
TEST(ArrayCommand, UnsetWholeArraysAndElements) {
    expectScriptCases({
        {"array set a {x 1}; array unset a; is_set a", 0, "0", nullptr},
        {"array set a {x 1}; array unset a", 0, "1", nullptr},
        {"array set a {x 1 y 2}; array unset a(x); setresult \"[array size a] [array exists a(x)]\"", 0, "1 0", nullptr},
        {"array set a {x 1} -const; array unset a", 1, "0", nullptr},
        {"array set a {x 1} -const; array unset a -const; is_set a", 0, "0", nullptr},
        {"array unset nothing", 1, "0", nullptr},
        {"array unset nothing -nocomplain", 0, "0", nullptr},
        {"array set a {x 1}; array set b {y 1}; array unset a b", 0, "2", nullptr},
        {"array set a {x 1}; array unset a(", 1, "0", nullptr},
    });
}

TEST_F(ArrayCommandTest, UnsetThroughALinkLeavesTheOwnerSound) {
    // A procedure links an array of the caller and removes it through the
    // link: the caller's array is emptied, never left with a freed table.
    ASSERT_EQ(run("array set g {x 1 y 2}; proc drop {} {upvar g l; array unset l}; drop").status, 0);
    yarelVar* g = yarelGetVar(interp(), "g", -1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(yarelCountLinksTo(g), 0);
    // Either no table or an empty one is accepted; what matters is that g stays usable, which the
    // last line proves by filling it again.
    if (g->table) {
        EXPECT_EQ(g->table->size(), 0);
    }
    EXPECT_EQ(run("array size g").status, 0);
    EXPECT_EQ(run("array set g {z 3}; array item g z").result, "3");
}

TEST_F(ArrayCommandTest, UnsetOfAnOwnerDetachesItsLinks) {
    // ::g names the owner while the local l still links to it. is_array l is asked inside the same
    // call, so a link left pointing at the removed table would show up here.
    ASSERT_EQ(run("array set g {x 1}; proc p {} {upvar g l; array unset ::g -nocomplain; is_array l}").status, 0);
    ScriptOutcome r = run("p");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "0");
    EXPECT_EQ(run("is_set g").result, "0");
}

TEST_F(ArrayCommandTest, ForeachSurvivesABodyThatRemovesOrRefillsTheArray) {
    // The whole array goes while the walk runs: the walk stops.
    ASSERT_EQ(run("array set a {x 1 y 2 z 3}").status, 0);
    // The body appends one x per visit and removes a on the first. A single x therefore means that
    // the two remaining elements were not visited.
    ScriptOutcome gone = run("set n {}; array foreach a v {append n x; array unset a}; set n");
    EXPECT_EQ(gone.status, 0) << gone.output;
    EXPECT_EQ(gone.result, "x");
    EXPECT_EQ(run("is_set a").result, "0");
    // Every element is rewritten by the body (growing the table): each
    // visit sees the current value.
    ASSERT_EQ(run("array set b {x 1 y 1 z 1}").status, 0);
    // The first visit appends 1, then the body sets the three elements to 2 and adds 300 more from
    // subscript 10. The later visits must read 2, giving 122; values copied before the walk would
    // give 111. A length of 3 also shows that the added elements are not visited.
    ScriptOutcome refill = run("set n {}; array foreach b v k {append n $v; array set b x 2 y 2 z 2; "
                               "array blank b 300 w -start 10}; set n");
    EXPECT_EQ(refill.status, 0) << refill.output;
    EXPECT_EQ(refill.result.size(), 3u);
    EXPECT_EQ(refill.result.substr(1), "22");
}

TEST(ArrayCommand, SizeListAndStatistics) {
    expectScriptCases({
        {"array set a {x 1 y 2}; array size a", 0, "2", nullptr},
        // A missing array leaves the result as it was.
        {"setresult keep; array size nothing", 0, "keep", nullptr},
        {"array set a {x 1}; array list a -names", 0, "x", nullptr},
        {"array set a {x {1 2}}; array list a v; set v", 0, "{1 2}", nullptr},
        {"array list nothing", 1, "", nullptr},
        {"array statistics nothing", 1, "", nullptr},
    });
    YarelScript script;
    ScriptOutcome r = script.run("array set a {x 1 y 2}; array statistics a");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.output.empty());
}

// The number after the array name limits the elements printed, not the heading: walk v 2 prints
// elements 0 and 1 under a heading that still says 3. The listing is printed text, and the result
// stays empty.
TEST(ArrayCommand, WalkPrintsTheIntegerListing) {
    expectScriptCases({
        {"array setint v {a b c}; array walk v -integer", 0, "", "ARRAY WALK: v (3 elements)\r\n\r\n0:\t'a'\r\n1:\t'b'\r\n2:\t'c'\r\n"},
        {"array setint v {a b c}; array walk v 2 -integer", 0, "", "ARRAY WALK: v (3 elements)\r\n\r\n0:\t'a'\r\n1:\t'b'\r\n"},
        {"array walk q -integer", 1, "", nullptr},
    });
}

}  // namespace
