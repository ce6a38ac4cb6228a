// The evaluator's value caches (borrowed words, the element index kept with
// a list value) change nothing a script can see: every script here runs
// twice, with the caches on and off, and must give the same status, result
// and output. A table of hand-made cases aims at the places where a
// borrowed word or a kept index could go stale; a few thousand random list
// and dictionary scripts cover the rest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "interp/interp_layer_state.h"
#include "interp/interp_state.h"
#include "interp/value_cache.h"
#include "interp/variables.h"
#include "support/random.h"
#include "tests/kit/script_fixture.h"

namespace {

ScriptOutcome run_with_caches(const std::string& text, bool on) {
    yarelSetValueCaches(on);
    ScriptOutcome r;
    {
        YarelScript script;
        r = script.run(text);
    }
    yarelSetValueCaches(true);
    return r;
}

// The same as a check that ends a loop of random scripts at the first
// difference (ASSERT_TRUE), with the script and what differed.
::testing::AssertionResult same_both_ways(const std::string& text) {
    ScriptOutcome on = run_with_caches(text, true);
    ScriptOutcome off = run_with_caches(text, false);
    if (on.status == off.status && on.result == off.result && on.output == off.output)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text << "\nstatus " << on.status << " / " << off.status << "\nresult <"
                                         << on.result << "> / <" << off.result << ">\noutput <" << on.output
                                         << "> / <" << off.output << ">";
}

void expect_same_both_ways(const std::string& text) {
    ScriptOutcome on = run_with_caches(text, true);
    ScriptOutcome off = run_with_caches(text, false);
    EXPECT_EQ(on.status, off.status) << text;
    EXPECT_EQ(on.result, off.result) << text;
    EXPECT_EQ(on.output, off.output) << text;
}

// expect_same_both_ways for a script that must print something, and end
// without an error when ok is asked for.
void expect_same_both_ways_and_printing(const std::string& text, bool ok) {
    expect_same_both_ways(text);
    const ScriptOutcome on = run_with_caches(text, true);
    if (ok) {
        EXPECT_EQ(on.status, 0) << text << "\n" << on.result;
    }
    EXPECT_FALSE(on.output.empty()) << text;
}

// expect_same_both_ways_and_printing for a script that must also get past
// the preprocessor (whose complaints, such as an unbalanced brace in the
// text, end a script with status 0).
void expect_same_both_ways_and_running(const std::string& text) {
    expect_same_both_ways_and_printing(text, true);
    EXPECT_EQ(run_with_caches(text, true).output.find("Error: "), std::string::npos) << text;
}

// rounds random scripts, each run both ways: head, then two passes of 30
// commands made by command, each in catch with its result printed (cut to
// its first cut + 1 bytes), then ending. Stops at the first script that
// differs.
void expect_random_scripts_same_both_ways(unsigned seed, int rounds, const std::string& head,
                                          std::string (*command)(std::mt19937&), int cut,
                                          const std::string& ending) {
    std::mt19937 rng(seed);
    for (int i = 0; i < rounds; ++i) {
        std::string text = head + "for {set pass 0} {< $pass 2} {incr pass} {\n";
        for (int n = 0; n < 30; ++n)
            text += "puts [list " + std::to_string(n) + " [catch {" + command(rng) + "} r] [string range $r 0 " +
                    std::to_string(cut) + "]]\n";
        text += "}\n" + ending;
        expect_same_both_ways(text);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(ValueCaches, TheSwitchHoldsForEveryFreshInterpreter) {
    // Making an interpreter resets the process state; the caches stay as
    // the switch left them, or the comparisons here would run one way twice.
    for (bool on : {false, true}) {
        yarelSetValueCaches(on);
        {
            YarelScript script;
            EXPECT_EQ(yarelValueCachesOn(), on);
            script.run("set l {a b c}; lindex $l 1");
            EXPECT_EQ(yarelValueCachesOn(), on);
        }
        EXPECT_EQ(yarelValueCachesOn(), on);
    }
}

TEST(ValueCaches, HandMadeCasesGiveTheSameBothWays) {
    const char* const cases[] = {
        // A variable changed by a bracketed command in a later word.
        "set l {a b c}; puts [lindex $l [set l {x y z}; list 1]]; puts $l",
        "set l {a b c}; puts [llength $l[set l {}]]",
        // Pieces appended to a borrowed word.
        "set l {a b c}; set m {d e}; puts [lindex $l$m 2]; puts [lindex \"$l $m\" 3]",
        // Changes between reads: lappend, lset, append, set, overwrite.
        "set l {a b c}; puts [lindex $l 1]; lappend l {d e}; puts [lindex $l 3]; puts [llength $l]",
        "set l {0 0 0 0}; puts [lindex $l 2]; lset l 2 9; puts [lindex $l 2]; puts [llength $l]",
        "set l {a b}; puts [llength $l]; append l { c}; puts [llength $l]; puts [lindex $l end]",
        "set l {aaaa bbbb cccc}; puts [lindex $l 1]; setl l {xx}; puts [lindex $l 0]; puts $l",
        "set l {a b c d e f g h}; puts [lindex $l 7]; set l {p q}; puts [lindex $l 1]; puts [lindex $l 7]",
        // Quotes, braces, tabs and empty elements.
        "set l {a {b c} \"d e\" {} x\ty}; for {set i 0} {< $i 6} {incr i} {puts <[lindex $l $i]>}; puts [llength $l]",
        "set l \"a \\\"b c\\\"\\r\\nd\"; catch {lindex $l 1} r; puts <$r>; puts [llength $l]",
        "set l {{a b} {c {d e}}}; puts [lindex $l 1 1]; puts [lindex $l {1 1}]; puts [lindex $l end]; puts [lindex $l end-1]",
        "set l {one}; puts [lindex $l 5]; puts [lindex $l 0]; set l {{x y}}; puts [lindex $l 0]",
        "set l {}; puts [llength $l]; puts <[lindex $l 0]>; set l {a b}; puts [lindex $l -1]; puts [lindex $l 1.5]",
        // string length reads a lent value; other subcommands get copies.
        "set l {a b c}; puts [string length $l]; puts [String LENGTH $l]; puts [string length $l[set l {x}]]; "
        "puts [string toupper $l]; puts [string length -var l]; puts $l",
        // lsort reads a lent value, or the variable the value names.
        "set l {c a b}; set a {z y}; puts [lsort $l]; puts [lsort $l -integer]; puts [lsort a]; "
        "puts [lsort $l[set l {q p}]]; puts [lsort $l]",
        // join and split read lent values; split into an array gets copies.
        "set l {a b {c d}}; puts [join $l ,]; puts [split $l { }]; puts [split $l b -literal]; "
        "catch {split $l { } -array l} r; puts $r; catch {split $l { } -array w} r; puts $r; puts $w(1); puts $l",
        // The error report writes ::errorMsg while a command reads it.
        "catch {lindex} r; puts [llength $::errorMsg]; puts [lindex $::errorMsg 0]",
        "proc on_error {args} {global l; set l {changed now}}; set l {a b c}; catch {lindex $l}; puts $l; puts [lindex $l 1]",
        // on_error defined, renamed and removed between reads of the same words.
        "set l {a b c}; catch {lindex $l}; proc on_error {args} {global l; set l {p q}}; catch {lindex $l}; puts $l; "
        "rename on_error other; set l {a b c}; catch {lindex $l}; puts $l; rename other on_error; catch {lindex $l}; "
        "puts $l; rename on_error {}; set l {x y}; catch {lindex $l}; puts $l",
        // A procedure of the same name gets its own copy.
        "proc lindex {v i} {upvar 1 l l; set l {p q r}; return $v}; set l {a b c}; puts [lindex $l 1]; puts $l",
        // Links and global variables.
        "set l {a b c}; proc p {} {global l; puts [lindex $l 2]; lappend l d; puts [llength $l]}; p; puts [lindex $l 3]",
        "proc p {name} {upvar 1 $name v; puts [lindex $v 1]; lset v 1 z; puts [lindex $v 1]}; set l {a b c}; p l; puts $l",
        // Elements read many times while the list grows.
        "set l {}; for {set i 0} {< $i 50} {incr i} {lappend l $i; incr s [lindex $l $i]}; puts $s; puts [llength $l]",
        "set l {}; for {set i 0} {< $i 40} {incr i} {lappend l 0}; for {set i 0} {< $i 40} {incr i} {lset l $i $i; incr s [lindex $l $i]}; puts $s",
    };
    // Every case again with lists long enough to be lent: each list the case
    // sets gets 150 more elements in front (loops make the texts replayed).
    const std::string grow =
        "proc grow {name} {upvar 1 $name v; set p {}; for {set k 0} {< $k 150} {incr k} {lappend p w$k}; "
        "set v \"$p $v\"}\n";
    for (const char* text : cases) {
        expect_same_both_ways(text);
        std::string long_form = text;
        for (size_t at = 0; (at = long_form.find("set l {", at)) != std::string::npos; at += 7) {
            size_t end = long_form.find(';', at);
            if (end == std::string::npos) break;
            long_form.insert(end, "; grow l");
        }
        expect_same_both_ways(grow + "for {set pass 0} {< $pass 2} {incr pass} {\n" + long_form + "\n}");
    }
}

TEST(ValueCaches, LentResultsOfLongListsGiveTheSameBothWays) {
    // A list of 2,000 elements: lappend's result is the list itself.
    const std::string big = "set l {}; for {set i 0} {< $i 2000} {incr i} {lappend l item$i}\n";
    const char* const cases[] = {
        // The result read at once, kept as a procedure's or script's result.
        "set r [lappend l x]; puts [string length $r]; puts [lindex $r end]",
        "proc p {} {global l; lappend l y}; set r [p]; puts [string length $r]; puts [lindex $r end]",
        "proc q {} {set m {}; for {set i 0} {< $i 900} {incr i} {lappend m $i}; lappend m end}; puts [string length [q]]",
        // Changes to the value while its result still stands.
        "lappend l x; lappend l y; puts [llength $l]",
        "set r [eval {lappend l x; setl l ABCD}]; puts $r; puts [string range $l 0 9]",
        "set r [eval {lappend l x; trimsuffix l x}]; puts [string length $r]; puts [string length $l]",
        "set r [eval {lappend l x; replacechar l i I}]; puts [string range $r 0 20]; puts [string range $l 0 20]",
        "set r [eval {lappend l x}]; set l {}; puts [string length $r]",
        "set r [eval {lappend l x; unset l}]; puts <$r>",
        "catch {eval {lappend l x; lindex}} r; puts [string length $r]",
        "set r [eval {lappend l x; lappend l}]; puts [string length $r]",
        // Commands that run with the result still lent: they set their own
        // result, or fail without writing the lent value.
        "set c 0; set r [eval {lappend l x; incr c}]; puts $r; puts [llength $l]",
        "set r [eval {lappend l x; < 1 2}]; puts $r; puts [lindex $l end]",
        "set r [eval {lappend l x; lset l 0 Q}]; puts [string range $r 0 9]; puts [lindex $l 0]",
        "catch {eval {lappend l x; incr l}} r; puts [string length $r]; puts [lindex $l end]",
        "catch {eval {lappend l x; decr}} r; puts [string length $r]; puts [lindex $l end]",
        "set c 0; for {set i 0} {< $i 50} {incr i} {lappend l $i; incr c}; puts [llength $l]; puts [lindex $l end]",
        // set and lappend run with it lent too: a set that sets no result
        // leaves it standing, one that reads or writes the list's variable
        // sees the list, and a second lappend gives it back as it appends.
        "set r [eval {lappend l x; set -}]; puts [string length $r]; puts [lindex $r end]",
        "set r [eval {lappend l x; set y 1}]; puts $r; puts [llength $l]",
        "set r [eval {lappend l x; set l}]; puts [string length $r]; puts [lindex $r end]",
        "set r [eval {lappend l x; set l short}]; puts $r; puts <$l>",
        "set r [eval {lappend l x; = l other}]; puts $r; set r [eval {lappend l y; variable v 2}]; puts $r",
        "set r [eval {lappend l x; lappend l y}]; puts [string length $r]; puts [lindex $r end]",
        "set r [eval {lappend l x; lappend m y}]; puts $r; puts [lindex $l end]",
        "set r [eval {lappend l x; set l}]; lappend l z; puts [lindex $r end]; puts [lindex $l end]",
        ("for {set i 0} {< $i 50} {incr i} {lappend l $i; set x $i; lappend l [* $i 2]}; puts [llength $l]; "
        "puts [lindex $l end]; puts $x"),
        "proc p {} {upvar 1 l v; lappend v u; set v}; set r [p]; puts [string length $r]; puts [lindex $r end]",
    };
    for (const char* text : cases) {
        expect_same_both_ways(big + text);
        ScriptOutcome on = run_with_caches(big + text, true);
        ScriptOutcome direct = run_with_caches(big + text + "\nset done 1", true);
        EXPECT_EQ(on.output, direct.output) << text;
    }
    // The result of the script itself is the last lappend's.
    ScriptOutcome on = run_with_caches(big + "lappend l last", true);
    ScriptOutcome off = run_with_caches(big + "lappend l last", false);
    EXPECT_EQ(on.result, off.result);
    EXPECT_EQ(on.result.substr(on.result.size() - 4), "last");
}

// set takes a bracketed command's long result as its value without a copy:
// the variable's block is the result's, which stays lent from it. Whatever
// runs next, reads or changes either, the texts are those of copies.
TEST(ValueCaches, BracketedResultsTakenBySetGiveTheSameBothWays) {
    const std::string big = "set l {}; for {set i 0} {< $i 2000} {incr i} {lappend l [% [* $i 7] 2000]}\n";
    const char* const cases[] = {
        "set m [lsort $l -integer]; puts [string length $m]; puts [lindex $m 0]; puts [lindex $m end]",
        "set m x; set m [lsort $l]; puts [llength $m]",
        "set m $l; set m [lsort $l -decreasing]; puts [lindex $m 0]",
        "set r [set m [lsort $l]]; lappend m z; puts [lindex $r end]; puts [lindex $m end]",
        "set r [eval {set m [lsort $l]}]; set m {}; puts [string length $r]",
        "set r [eval {set m [lsort $l]; unset m}]; puts <$r>",
        "set m [lsort $l]x; puts [string range $m end-3 end]",
        "set m [lsort $l][lsort $l]; puts [string length $m]",
        "set a(1) [lsort $l]; puts [string length $a(1)]",
        "set ::g [lsort $l]; puts [llength $::g]",
        "proc p {} {global l; set m [lsort $l]; return $m}; puts [string length [p]]",
        "proc p {} {global l; set m [lsort $l]}; set r [p]; puts [lindex $r end]",
        "proc p {} {upvar 1 m v; set v [lsort $::l]}; p; puts [llength $m]; puts [lindex $m 1]",
        "const c 1; catch {set c [lsort $l]} r; puts $r; puts $c",
        "catch {set m [lsort $l] {*}{a}} r; puts [string length $r]",
        "set m [lsort $l]; set n [lsort $m -integer -decreasing]; puts [lindex $n 0]; puts [lindex $m 0]",
        "set m [lsort $l]; append m tail; puts [string range $m end-5 end]",
        "set m [lsort $l]; setl m ABCD; puts [string range $m 0 9]",
        "set m [lsort $l]; lset m 0 Q; puts [lindex $m 0]; puts [llength $m]",
        "set m [string repeat ab 3000]; puts [string length $m]; set m [string repeat c 5000]; puts [string length $m]",
        "for {set i 0} {< $i 20} {incr i} {set m [lsort $l]; lappend m $i}; puts [lindex $m end]",
        "set d [dict create {*}$l]; puts [dict size d]",
    };
    for (const char* text : cases) expect_same_both_ways(big + text);
}

// split and join write their text once, give back their list or text
// itself where the result is the same text (lent from its variable when the
// word was), and take a bracketed command's long result as that word;
// string trim reads a lent word without writing it.
TEST(ValueCaches, SplitJoinAndTrimSharingTheirTextGiveTheSameBothWays) {
    const std::string big = "set t w0; for {set i 1} {< $i 2000} {incr i} {append t \" w$i\"}\n";
    const char* const cases[] = {
        "set c [join [split $t \" \"] ,]; puts [string length $c]; puts [string range $c 0 20]",
        "set c [join [split $t \" \"] ,]; set u [join [split $c ,] \" \"]; puts [string equal $u $t]",
        "set s [split $t \" \"]; lappend s x; puts [lindex $s end]; puts [lindex $t end]",
        "set r [eval {split $t \" \"}]; set t {}; puts [string length $r]",
        "set r [eval {join $t}]; append t z; puts [string range $r end-3 end]; puts [string range $t end-3 end]",
        "set j [join $t \" \"]; setl t ABCD; puts [string range $j 0 5]; puts [string range $t 0 5]",
        "puts [string length [join \"  a  b  $t  \" -]]",
        "puts [string length [join \"$t \" \" \"]]; puts [string length [join \" $t\"]]",
        "puts [string length [split [string repeat {a,,b,} 1000] ,]]",
        "puts [string length [split [string repeat \"a\\tb \" 1000] \" \"]]",
        "puts [string length [split \"$t  x\" \" \"]]; puts [string length [split $t ,]]",
        "puts [llength [split $t \" \"]]; puts [lindex [split $t \" \"] 5]",
        "set n 0; foreach w [split $t \" \"] {incr n}; puts $n",
        "set n 0; foreach w [split $t \" \"] {set t {}; incr n}; puts $n",
        "proc p {} {global t; return [split $t \" \"]}; puts [string length [p]]",
        "puts [string length [split [join $t ,] ,]]; puts [string length [join [lsort $t] +]]",
        "set x [join [lsort $t]]; puts [lindex $x 0]; puts [string length $x]",
        "puts [string length [join [split $t \" \"] [string repeat - 3]]]",
        "set l {}; for {set i 0} {< $i 900} {incr i} {lappend l $i}; puts [string length [join [lappend l x] :]]",
        "set errorMsg $t; catch {lindex [split $errorMsg \" \"] bad} r; puts [string length $r]",
        "set u \"  $t \\t \"; puts [string length [string trim $u]]; puts [string length $u]",
        "set u \"  $t  \"; puts [string length [string trimleft $u]]; puts [string length [string trimright $u]]",
        "puts [string length [string trim $t w0123456789]]; puts [string length [string trimleft $t {}]]",
        "set u [string repeat { } 3000]; puts <[string trim $u]>; puts [string length $u]",
        "set v $t; puts [string length [string trim v -var]]; puts [string length $v]",
        "set r [split [join $t ,] , -array parts]; puts $r; puts $parts(0); puts $parts(1999)",
    };
    for (const char* text : cases) expect_same_both_ways(big + text);
}

// foreach walks a list lent from its variable where it is, pinned: a body
// that changes the variable, in place or by a new value, frees it or runs a
// command that could, must leave the walk going over the list as it was.
TEST(ValueCaches, ForeachOverPinnedListsGivesTheSameBothWays) {
    const std::string big = "set l {}; for {set i 0} {< $i 2000} {incr i} {lappend l e$i}\n";
    const char* const cases[] = {
        "set n 0; foreach x $l {incr n; if {== $n 5} {set l {}}}; puts $n; puts <$l>",
        "foreach x $l {lappend l $x}; puts [llength $l]; puts [lindex $l end]",
        "set n 0; foreach x $l {catch {unset l}; incr n}; puts $n",
        "foreach l $l {}; puts $l",
        "foreach {a b} $l {set l $a}; puts $l",
        "foreach x $l {lset l 0 $x}; puts [lindex $l 0]; puts [lindex $l 1]",
        "catch {foreach x $l {incr l}} r; puts $r",
        "set n 0; foreach x $l {foreach y $l {set l {}; incr n; break}}; puts $n",
        "proc p {v} {upvar 1 $v w; set w {}}; set n 0; foreach x $l {p l; incr n}; puts $n",
        "set body \"[string repeat { } 300]incr n\"; set n 0; foreach x $l $body; puts $n",
        "foreach x $l {append l y}; puts [string length $l]",
        "set c 0; foreach x $l {incr c [string length $x]; set l [* 2 3]}; puts $c; puts $l",
        "set c 0; foreach x $l y $l {incr c; set l {}}; puts $c",
        "set c 0; foreach x $l {set l [lsort $l]; incr c}; puts $c; puts [lindex $l 0]",
        "set c {}; foreach x $l {if {== [llength $c] 3} break; lappend c $x; setl l ZZZZ}; puts $c; puts $l",
        "set m $l; set c 0; foreach x $m {incr c}; puts $c",
    };
    for (const char* text : cases) expect_same_both_ways(big + text);
}

// The marks made as the command libraries are installed hold for every
// interpreter made after them: the process reset between keeps them.
TEST(ValueCaches, MarksOfTheCommandsOutlastTheProcessReset) {
    YarelScript script;
    char set[] = "set", name[] = "m", value[] = "v";
    char* argv[] = {set, name, value, nullptr};
    EXPECT_TRUE(yarelCommandTakesResult(yarelCommandSet, 3, argv, 2));
    EXPECT_FALSE(yarelCommandTakesResult(yarelCommandSet, 3, argv, 1));
    EXPECT_FALSE(yarelCommandTakesResult(yarelCommandSet, 2, argv, 1));
}

// The result routines remember the usable size of the result block. Lending
// a value as the result frees the old block, and a block the copy of a lent
// result is made in may sit where that one was: the size remembered must
// not outlive the block, or a later result would be written past the new
// block's end.
TEST(ValueCaches, ResultBlockSizeIsForgottenWhenTheBlockGoes) {
    yarelSetValueCaches(true);
    YarelScript script;
    yarelInterp* interp = script.interp();
    const std::string big(65536, 'x');
    yarelSetResult(interp, big.c_str(), int(big.size()));
    yarelSetResult(interp, big.c_str(), 20000);  // written into the same block, whose size is now known
    const char* old_block = yarelResultText(interp);
    ASSERT_EQ(yarelInterpLayer.sized_block, old_block);

    char* value = static_cast<char*>(malloc(5001));
    memset(value, 'v', 5000);
    value[5000] = '\0';
    ASSERT_TRUE(yarelLendResult(interp, value, 5000));
    EXPECT_EQ(yarelInterpLayer.sized_block, nullptr);
    yarelKeepLentResult();  // the lent result becomes a copy of its own
    EXPECT_NE(yarelResultText(interp), value);
    EXPECT_EQ(yarelInterpLayer.sized_block, nullptr);
    yarelSetResult(interp, big.c_str(), 20000);
    EXPECT_EQ(std::string(yarelResultText(interp)), big.substr(0, 20000));
    free(value);
}

TEST(ValueCaches, ListsEditedInPlaceGiveTheSameBothWays) {
    // lset on a variable of canonical list text writes the element where it
    // stands and keeps the places of the elements with the value; each case
    // runs on a short list and again with 300 more elements in front (so the
    // result is lent and the edits land in a long text).
    const char* const cases[] = {
        // Runs of edits forward, backward and at random places, read back.
        "for {set i 0} {< $i 6} {incr i} {lset l $i $i$i}; puts $l; puts [llength $l]",
        "for {set i 5} {>= $i 0} {incr i -1} {lset l $i [string repeat x $i]}; puts $l",
        "foreach i {3 0 5 1 1 4 2 0} {lset l $i <$i>; puts [lindex $l $i]}; puts $l",
        "lset l end E; lset l end-1 D; lset l end-5 A; puts $l; catch {lset l end-6 Z} r; puts <$r>; puts $l",
        "catch {lset l 6 x} r; puts <$r>; catch {lset l -1 x} r; puts <$r>; lset l 1.5 q; lset l 02 w; puts $l",
        "catch {lset l endx 1} r; puts <$r>; catch {lset l end--1 1} r; puts <$r>; puts $l",
        // Elements that need braces, quotes and backslashes, and empty ones.
        "lset l 1 {x y}; lset l 2 {}; lset l 3 \\{x; lset l 0 \"q; puts $l; puts [llength $l]; lset l 4 z; puts $l",
        "lset l 1 a\\\\b; lset l 2 \"t\\tu\"; lset l 3 \"n\\nm\"; lset l 4 x\\}; puts $l; lset l 5 v; puts $l",
        "lset l 2 {{a b} c}; lset l 3 { lead}; lset l 4 {trail }; puts $l; lset l 0 k; puts $l; puts [llength $l]",
        // Nested lists: a path of indexes goes the general way between edits.
        "lset l 1 {x {y z}}; lset l 1 1 0 Q; puts $l; lset l 1 w; lset l 2 1 R; puts $l; puts [lindex $l 2]",
        // Texts that are not canonical: blanks, tabs, newlines and quotes.
        "set l {a  b   c}; lset l 1 x; puts $l; lset l 2 y; puts $l",
        "set l \"a\\tb c\\nd\"; lset l 0 x; puts $l; lset l 3 y; puts $l",
        "set l {a \"b c\" {d e}}; lset l 0 x; puts $l; lset l 2 y; puts $l",
        "set l { a b }; lset l 0 x; puts <$l>; lset l 1 y; puts <$l>",
        // The value shared: copies, results, and the list read while edited.
        "set m $l; lset l 0 x; set n $l; lset l 1 y; puts $m; puts $n; puts $l",
        "set r [lset l 2 z]; lset l 3 w; puts $r; puts $l; set r2 [lset l 0 v]; puts [string length $r2]",
        "lset l 0 [lindex $l 5]; lset l 5 [llength $l]; puts $l; lset l 1 $l; puts [llength $l]; lset l 2 x; puts $l",
        "puts [lindex $l 3]; lset l 3 Z; puts [lindex $l 3]; lset l 3 YY; puts [lindex $l 3] [llength $l]",
        // Other commands changing the value between edits.
        "lset l 0 a; lappend l new; lset l end last; puts $l; append l { more}; lset l 1 b; puts $l",
        "for {set i 0} {< $i 8} {incr i} {lappend l $i x$i; lset l end-1 [lindex $l end]; lset l 0 $i}; puts $l",
        "lset l 2 long; lappend l {a b} c; lset l end C; lset l end-1 AB; puts $l; lappend l \\$x \\[y\\]; lset l end Y; puts $l",
        "lset l end grown; lappend l; lappend l {} q; lset l end Q; puts $l; lappend l \"t\\tu\" v; lset l end V; puts $l",
        "lset l 0 aa; replacechar l a b; lset l 1 cc; puts $l; setl l {p q r}; lset l 1 Q; puts $l",
        "lset l 0 a; set l {m n o}; lset l 2 z; puts $l; unset l; lset l 0 x; puts <$l>",
        "lset l 1 x; set l [string toupper $l]; lset l 0 y; puts $l",
        // Links: upvar, global and a link to an array element.
        "proc p {n} {upvar 1 $n v; lset v 0 z; puts $v; lset v 1 zz}; lset l 2 y; p l; puts $l; lset l 3 w; puts $l",
        "proc g {} {global l; lset l 4 G; return $l}; lset l 0 a; puts [g]; lset l 1 b; puts $l; puts [g]",
        "proc h {} {upvar 1 l v; return [lset v 0 H]}; puts [h]; lset l 0 I; puts $l; puts [h]; puts $l",
        "set a(k) $l; proc e {} {upvar 1 a(k) v; lset v 1 E}; e; puts $a(k); lset l 1 L; puts $l; puts $a(k)",
        // Traces and watches see the same.
        "trace add lset; lset l 0 T; lset l 1 U; trace remove lset; puts $l",
        "watch add l; lset l 2 W; watch remove l; lset l 3 V; puts $l",
    };
    const std::string longer =
        "set p {}; for {set k 0} {< $k 300} {incr k} {lappend p w$k}; set l \"$p $l\"\n";
    // 1,500 more elements: a text long enough to keep a gap at the edit.
    const std::string longest =
        "set p {}; for {set k 0} {< $k 1500} {incr k} {lappend p w$k}; set l \"$p $l\"\n";
    for (const char* text : cases) {
        const std::string start = "set l {a b c d e f}\n";
        expect_same_both_ways(start + text);
        expect_same_both_ways(start + longer + text);
        expect_same_both_ways(start + longest + text);
    }
}

TEST(ValueCaches, ListsEditedWithAGapGiveTheSameBothWays) {
    // A list of 2,000 elements edited by lset in loops, so that the gap kept
    // at the last edit stands while other commands run; each case reads the
    // value or the lent result in another way before the gap would close.
    const std::string big = "set l {}; for {set i 0} {< $i 2000} {incr i} {lappend l 0}\n";
    const char* const cases[] = {
        // The loops whose bodies keep the gap, and their results.
        "for {set i 0} {< $i 2000} {incr i} {lset l $i $i}; puts [string length $l]; puts [lindex $l 1999]",
        "set i 0; while {< $i 500} {lset l $i x$i; incr i}; puts [string range $l 0 40]; puts [llength $l]",
        "set r [for {set i 0} {< $i 9} {incr i} {lset l $i $i$i$i; if {== $i 5} break}]; puts <$r>; puts [lindex $l 5]",
        "for {set i 0} {< $i 9} {incr i} {lset l $i [string repeat y $i]}; puts [string range $l 0 60]",
        "for {set i 1999} {>= $i 1990} {incr i -1} {lset l $i back$i}; puts [string range $l end-60 end]",
        "for {set i 0} {< $i 40} {incr i 7} {lset l $i {}; lset l [+ $i 1] {a b}}; puts [string range $l 0 80]",
        "for {set i 0} {< $i 3000} {incr i 13} {catch {lset l $i long_element_$i} r}; puts [string length $l]",
        // Results read as a word, kept as a procedure's result or by eval.
        "for {set i 0} {< $i 5} {incr i} {set r [lset l $i q]}; puts [string length $r]; puts [string range $r 0 9]",
        "proc p {} {global l; for {set i 0} {< $i 3} {incr i} {lset l $i P}}; p; puts [string range $l 0 9]",
        "proc q {} {set m {}; for {set i 0} {< $i 1000} {incr i} {lappend m 0}; for {set i 0} {< $i 1000} {incr i} "
        "{lset m $i $i}}; puts [string length [q]]",
        "proc q2 {} {set m {}; for {set i 0} {< $i 1000} {incr i} {lappend m 0}; for {set i 0} {< $i 9} {incr i} "
        "{lset m $i $i}; return $m}; puts [string range [q2] 0 30]",
        "set r [eval {for {set i 0} {< $i 4} {incr i} {lset l $i E}; lset l 9 N}]; puts [string range $r 0 30]",
        "if {1} {for {set i 0} {< $i 4} {incr i} {lset l $i F}}; puts [string range $l 0 20]",
        "catch {for {set i 0} {< $i 4} {incr i} {lset l $i C; if {== $i 2} {error stop}}} r; puts $r; puts [string range $l 0 20]",
        // The value read by the evaluator and other commands while the gap stands.
        "for {set i 0} {< $i 30} {incr i} {lset l $i v$i; incr s [string length [lindex $l $i]]}; puts $s",
        "for {set i 0} {< $i 30} {incr i} {lset l $i w; incr n [llength $l]}; puts $n",
        "for {set i 0} {< $i 20} {incr i} {lset l $i $i; set k $l}; puts [string range $k 0 50]",
        "for {set i 0} {< $i 20} {incr i} {lset l $i $i}; append l { tail}; puts [string range $l end-20 end]",
        "for {set i 0} {< $i 20} {incr i} {lset l $i $i}; lappend l more; puts [lrange $l 0 24]; puts [lindex $l end]",
        "for {set i 0} {< $i 20} {incr i} {lset l $i $i}; lset l 5 6 x; puts [string range $l 0 50]",
        "for {set i 0} {< $i 20} {incr i} {lset l $i $i}; unset l; puts [info exists l]",
        "for {set i 0} {< $i 20} {incr i} {lset l $i $i}; set l short; lset l 0 x; puts $l",
        "for {set i 0} {< $i 20} {incr i} {lset l $i $i}; proc u {} {upvar 1 l v; lset v 0 U; return [lindex $v 1]}; "
        "puts [u]; lset l 2 Z; puts [string range $l 0 20]",
        "for {set i 0} {< $i 20} {incr i} {lset l $i $i}; set a(x) $l; puts [string range $a(x) 0 20]",
        "for {set i 0} {< $i 20} {incr i} {lset l $i $i}; incr l; puts [string range $l 0 10]",
        "for {set i 0} {< $i 20} {incr i} {lset l $i $i}; puts [string length [lsort $l]]",
        "for {set i 0} {< $i 1000} {incr i} {lset l $i {}}; for {set i 0} {< $i 1000} {incr i} {lset l $i x}; "
        "puts [string length $l]",
        "for {set i 0} {< $i 1900} {incr i} {lset l $i {}}; puts [string length $l]; lset l 0 s; puts [string length $l]",
        // Traced commands print their results.
        "trace add lset; for {set i 0} {< $i 2} {incr i} {lset l $i T}; trace remove lset; puts [string range $l 0 9]",
    };
    for (const char* text : cases) {
        expect_same_both_ways(big + text);
        // The script's own result is the last command's.
        ScriptOutcome on = run_with_caches(big + text + "\nlset l 3 R", true);
        ScriptOutcome off = run_with_caches(big + text + "\nlset l 3 R", false);
        EXPECT_EQ(on.result, off.result) << text;
    }
}

TEST(ValueCaches, NestedListsEditedInPlaceGiveTheSameBothWays) {
    // lset with an index path rewrites the element at its first index where
    // it stands in canonical list text, and `list` runs while a gap stands.
    // Each case runs on a short list of pairs, a long one (which keeps a gap
    // at its edits) and a long one of plain words.
    const char* const cases[] = {
        "for {set i 0} {< $i [llength $l]} {incr i} {lset l $i 1 q$i}; puts [string range $l 0 80]; puts [lindex $l end]",
        "for {set i 0} {< $i [llength $l]} {incr i 3} {lset l $i 0 [list x $i]}; puts [string range $l 0 80]",
        "for {set i 0} {< $i 20} {incr i} {lset l $i [list b $i]; lset l $i 0 c}; puts [string range $l 0 120]",
        "for {set i 0} {< $i 20} {incr i} {lset l $i [list b [list c $i]]; lset l $i 1 1 d$i}; puts [lindex $l 3]",
        "lset l 2 1 {}; puts [string range $l 0 40]; lset l 2 0 {p q}; puts [lindex $l 2]; puts [llength $l]",
        "lset l 1 {1} z; puts [lindex $l 1]; lset l {3 0} y; puts [lindex $l 3]; lset l 4 0.5 w; puts [lindex $l 4]",
        "lset l 0 \"a\\\"b\"; puts [lindex $l 0]; lset l 0 1 {x{y}; puts [string range $l 0 40]",
        "lset l 0 1 \\{; puts [string range $l 0 30]; lset l 1 0 \"\\t\"; puts [string range $l 0 30]",
        // Errors and the general way: beyond the list, inside an element,
        // end, negative, a path deeper than the element.
        "puts [catch {lset l 5000 0 x} r]<$r>; puts [catch {lset l 0 9 x} r]<$r>; puts [catch {lset l end 0 x} r]<$r>",
        "puts [catch {lset l -1 0 x} r]<$r>; puts [catch {lset l 0 0 0 0 x} r]<$r>; puts [catch {lset l 0 -1 x} r]<$r>",
        "puts [catch {lset l 0 end x} r]<$r>; puts [catch {lset l end-1 1 x} r]<$r>; puts [string range $l 0 30]",
        // The value read between the edits, and its result.
        "for {set i 0} {< $i 30} {incr i} {set r [lset l $i 0 v]; incr s [llength $r]; incr t [string length [lindex $l $i]]}; "
        "puts $s/$t",
        "for {set i 0} {< $i 30} {incr i} {lset l $i 1 w; set k $l}; puts [string range $k 0 60]",
        "for {set i 0} {< $i 30} {incr i} {lset l $i 1 w}; lappend l {m n}; puts [lindex $l end]; lset l end 0 e; "
        "puts [lindex $l end]",
        "for {set i 0} {< $i 30} {incr i} {lset l $i 0 [list $i]}; foreach x $l {incr c}; puts $c; puts [lrange $l 0 3]",
        "proc p {} {upvar 1 l v; lset v 0 1 P; lindex $v 0}; puts [p]; lset l 1 1 Q; puts [lindex $l 1]",
        "set m $l; lset l 0 1 M; puts [lindex $m 0]; puts [lindex $l 0]",
    };
    const char* const lists[] = {
        "set l {}; for {set k 0} {< $k 7} {incr k} {lappend l [list a $k]}\n",
        "set l {}; for {set k 0} {< $k 700} {incr k} {lappend l [list a $k]}\n",
        "set l {}; for {set k 0} {< $k 1000} {incr k} {lappend l w$k}\n",
    };
    for (const char* list : lists)
        for (const char* text : cases) expect_same_both_ways(std::string(list) + text);
}

TEST(ValueCaches, LongCanonicalListsReadAStretchAtATimeGiveTheSameBothWays) {
    // A long list's places are worked out a stretch of some 32 KB at a
    // time, cut at a blank outside braces; a list that is not canonical
    // further on (a double blank, a piece written otherwise) takes the
    // general way. Edits before and after the cuts, single and nested.
    const char* const lists[] = {
        "set l {}; for {set k 0} {< $k 6000} {incr k} {lappend l [list a [list b $k]]}",
        "set l {}; for {set k 0} {< $k 9000} {incr k} {lappend l [list x$k {} y]}",
        "set l {}; for {set k 0} {< $k 6000} {incr k} {lappend l [list a $k]}; append l {  {z w}}",
        "set l {}; for {set k 0} {< $k 6000} {incr k} {lappend l [list a $k]}; append l { \"q r\"}",
        "set l {}; for {set k 0} {< $k 6000} {incr k} {lappend l [list a $k]}; lappend l \\{ \\}",
    };
    const char* const edits =
        "\nforeach i {0 1 2999 3000 4500 5999} {lset l $i 0 E$i; puts [lindex $l $i]}\n"
        "foreach i {5 3500 5998} {lset l $i Q$i; puts [lindex $l $i]}\n"
        "foreach i {7 4000} {catch {lset l $i 1 0 D} r; puts <[string range $r 0 30]>}\n"
        "puts [string length $l]; puts [llength $l]; puts [lindex $l end]; puts [string range $l end-40 end]\n";
    for (const char* list : lists) expect_same_both_ways(std::string(list) + edits);
}

TEST(ValueCaches, ElementsKeptAsPlacesOrCopiesGiveTheSameBothWays) {
    // The index keeps an element that is one run of the list text as its
    // place there, and copies the rest: elements around the longest kept
    // run, tabs dropped from inside, line ends, quotes and braces, read from
    // lists long enough to be lent.
    const std::string front = "set p {}; for {set k 0} {< $k 200} {incr k} {lappend p w$k}\n";
    // Each case with the status its script ends with: a quote closed just
    // before a line end is lindex's error.
    struct Case {
        const char* text;
        int status;
    };
    // Runs the body twice in a loop (its texts replayed), both ways.
    auto check = [](const std::string& setup, const std::string& body, int status) {
        const std::string text = setup + "for {set pass 0} {< $pass 2} {incr pass} {\n" + body + "\n}";
        expect_same_both_ways(text);
        EXPECT_EQ(run_with_caches(text, true).status, status) << text;
    };
    const Case tails[] = {
        {"[string repeat a 254] [string repeat b 255] [string repeat c 300] {[string repeat {d } 100]}", YAREL_OK},
        {"{a\tb} x\ty \\\"q\tr\\\" {s {t\tu}} [string repeat e 250]\tf", YAREL_OK},
        {"a\nb c\r\nd {h\ni} \\\"e f\\\" g", YAREL_OK},
        {"a\nb c\r\nd \\\"e f\\\"\r\ng", YAREL_ERROR},
        {"\\\"\\\" {} \\\"{x}\\\" {{}} z\\\\ \\\\{ \\\"a\\\\\\\"b\\\"", YAREL_OK},
    };
    for (const Case& c : tails)
        check(front,
              std::string("set l \"$p ") + c.text + "\"\n" +
                  "puts [llength $l]\n"
                  "for {set i 195} {< $i [llength $l]} {incr i} {puts <[lindex $l $i]>}\n"
                  "puts <[lindex $l end]>; puts <[lindex $l end-1]>",
              c.status);
    // Dictionary keys and values of the same kinds, read from the text.
    const std::string dict = "for {set i 0} {< $i 200} {incr i} {dict set d k$i v$i}\n"
                             "dict set d [string repeat k 300] long; dict set d {a b} spaced\n"
                             "dict set d \"x\ty\" tabbed; dict set d {[q]} bracketed; dict set d {\\n} slashed\n";
    // The key in brackets is read back from the text as another element
    // than the one written: that read fails, the same way both ways.
    const Case reads[] = {
        {"puts [dict get $d [string repeat k 300]]; puts [dict get $d {a b}]", YAREL_OK},
        {"puts [dict get $d \"x\ty\"]", YAREL_OK},
        {"puts [dict get $d {[q]}]", YAREL_ERROR},
        {"puts [dict get $d k199]; catch {dict get $d xy} r; puts $r", YAREL_OK},
    };
    for (const Case& c : reads) check(dict, c.text, c.status);
}

TEST(ValueCaches, PlainListsBuiltByLappendGiveTheSameBothWays) {
    // A list that lappend builds of plain words keeps its count: llength
    // reads it, and lindex with one index finds the element in the text,
    // also in a copy of the text (a list word is copied when a bracketed
    // command comes after it, and a short one always). Each case reads
    // such a list after its change; it runs on lists of 7, 400 and 2,000
    // elements.
    const char* const cases[] = {
        // Every element, the count, and indexes out of range or odd; the
        // index of a long list is built when a word is the list itself.
        "for {set i 0} {< $i [llength $l]} {incr i} {puts <[lindex $l [set i]]>}",
        "for {set i 0} {< $i [llength $l]} {incr i} {puts <[lindex $l $i]>}; puts [lindex $l end]; puts [lindex $l end-3]",
        "set n [llength $l]; foreach i [list -1 $n [+ $n 1] 1.5 02 +1 { 1} {} a {1 0} {0 {}}] "
        "{catch {lindex $l $i} r; puts <$r>; catch {lindex $l [set i]} r; puts <$r>}",
        "puts [lindex $l [- [llength $l] 1]]; puts [lindex $l end]; puts [lindex $l [list 0] 0]; puts [llength $l]",
        // Appends that keep the list plain, and ones that do not.
        "lappend l q r s; puts [llength $l]; puts [lindex $l [- [llength $l] 2]]",
        "lappend l [string repeat x 300] y; puts [llength $l]; puts [string length [lindex $l [- [llength $l] 2]]]",
        "lappend l {a b} c; puts [llength $l]; puts [lindex $l [- [llength $l] 2]]; lappend l d; puts [llength $l]",
        "foreach w {{} \\$x \\[y\\] \\\" {\\} \"t\tu\" \"n\nm\" \"r\r\"} "
        "{set m $l; lappend m $w; lappend m z; puts [llength $m]; puts <[lindex $m [- [llength $m] 2]]>}",
        "lappend l {;} #h a,b @; puts [llength $l]; puts [lindex $l [- [llength $l] 4]]",
        "lappend l a b c d e; for {set i [- [llength $l] 7]} {< $i [llength $l]} {incr i} {puts <[lindex $l [set i]]>}",
        "lappend l a b [string repeat c 254] [string repeat d 255] e; puts [lindex $l end-1]; puts [lindex $l end-4]; "
        "puts [lindex $l end-2]; puts [lindex $l 1]",
        // Other commands changing the list between the appends and the reads.
        "append l z; puts [llength $l]; puts [lindex $l [- [llength $l] 1]]",
        "append l { t  u}; puts [llength $l]; puts [lindex $l [- [llength $l] 1]]; lappend l v; puts [llength $l]",
        "lset l 1 {Q R}; puts [llength $l]; puts [lindex $l [list 1]]; lappend l v; puts [lindex $l [list 1]]",
        "replacechar l w W; puts [lindex $l [list 2]]; setl l {p q r}; puts [llength $l]; puts [lindex $l [list 1]]",
        // (the same length, and the same ends unless the list is short)
        "replacechar l 5 { }; puts [llength $l]; puts [lindex $l [list 6]]; puts [lindex $l [- [llength $l] 2]]",
        "trimsuffix l 5; puts [llength $l]; set l [string toupper $l]; puts [lindex $l [list 3]]",
        "unset l; lappend l a; puts [llength $l]; set l {}; lappend l b c; puts [lindex $l [list 1]]; puts [llength $l]",
        "incr l; puts <$l>; lappend l e; puts [llength $l]",
        // The list changed by a bracketed command after the word was copied.
        "puts [lindex $l [lappend l zz; llength $l]]; puts [lindex $l [- [llength $l] 1]]",
        "puts [lindex $l [set l [string map {w W} $l]; list 2]]; puts [lindex $l [list 2]]",
        "puts [llength $l[lappend l x; list]]; puts [llength $l]",
        // Copies of the text in other variables and results.
        "set m $l; lappend l x; puts [llength $m]; puts [lindex $m [list 1]]; puts [lindex $m [- [llength $m] 1]]",
        "set r [lappend l x]; puts [llength $r]; puts [lindex $r [- [llength $r] 1]]",
        "lappend m a b; lappend l c; puts [llength $m]; puts [lindex $m [list 1]]; puts [lindex $l [list 1]]",
        // Links: upvar, global and an array element.
        "proc p {} {upvar 1 l v; lappend v u1 u2; return [lindex $v [list 1]]}; puts [p]; puts [llength $l]",
        "proc g {} {global l; lappend l g; llength $l}; puts [g]; puts [lindex $l [- [llength $l] 1]]",
        "set a(k) $l; proc e {} {upvar 1 a(k) v; lappend v E}; e; puts [llength $a(k)]; puts [lindex $a(k) [list 1]]",
    };
    for (int n : {7, 400, 2000}) {
        const std::string start = "set l {}; for {set k 0} {< $k " + std::to_string(n) + "} {incr k} {lappend l w$k}\n";
        for (const char* text : cases) expect_same_both_ways(start + text);
    }
}

TEST(ValueCaches, ListsOfAnyTextExtendedByLappendGiveTheSameBothWays) {
    // The element index of a list read as a whole goes on with the elements
    // lappend writes after it, unless the old text's end could join them.
    // Every start text is read (which builds the index of a value long
    // enough to be lent to llength), extended, and read again element by
    // element, twice over; each start is also the end of a long list.
    const char* const starts[] = {
        "{a b c}", "{a {b c}}", "{a \"b c\"}", "{x}", "{a {}}", "{}", "{a b }",
        "[format {a %cb c} 34]",      // a quote never closed
        "[format {a %cb c} 123]",     // a brace never closed
        "[format {a %cb c%c d} 123 125]",
        "[format {a b%c} 10]", "[format {a b%c%c} 10 10]", "[format {a b%c} 13]", "[format {a b%c%c} 13 10]",
        "[format {a b%c} 9]", "[format {a b%c} 92]",
        "[format {%ca%c%cb} 34 34 10]",  // a closing quote before a line end
        "[format {a %cb%c} 34 34]",
    };
    const char* const appended[] = {
        "d", "{x y}", "{}", "[format %c 34]", "[format %c 123]", "[format %c 125]", "[format a%cb 9]",
        "[format a%cb 10]", "[format %c 13]", "[format %c 92]", "d {e f} g", "{ x}", "[format {%ca b%c} 34 34]",
    };
    for (const char* before : {"set l {}", "set l {}; for {set k 0} {< $k 100} {incr k} {lappend l w$k}"}) {
        for (const char* start : starts) {
            for (const char* more : appended) {
                std::string text = std::string(before) + "\nappend l { } " + start + "\nputs [llength $l]\n";
                for (int round = 0; round < 2; ++round) {
                    text += std::string("lappend l ") + more + "\nputs [llength $l]\n"
                            "for {set i 0} {< $i [llength $l]} {incr i} {puts [catch {lindex $l $i} r]<$r>}\n"
                            "puts [catch {lindex $l end} r]<$r>\n";
                }
                text += "foreach x $l {puts ($x)}\nlappend l z; puts [llength $l]; puts [lindex $l end]\n";
                expect_same_both_ways(text);
            }
        }
    }
}

TEST(ValueCaches, ListSearchesOnLentListsGiveTheSameBothWays) {
    // lsearch, in, ni and lrand read a lent list through the index kept with
    // it; with the caches off, or for -sort, the list is split afresh.
    const std::string big =
        "for {set k 0} {< $k 40} {incr k} {lappend l item$k}\n"
        "set l \"$l {} {a b} \\\"q r\\\" {} Item3 {x\ty} {{}} item3 \\{ end\"\n"
        "set short {a {} b}\n";
    const char* const cases[] = {
        "puts [lsearch $l item3]; puts [lsearch -exact $l item3]; puts [lsearch -nocase -exact $l ITEM3]",
        "puts [lsearch $l item3*]; puts [lsearch -glob $l *3]; puts [lsearch -nocase $l i*M3]",
        "puts [lsearch -all $l item3*]; puts [lsearch -all -inline $l item3*]; puts [lsearch -inline $l a*]",
        "puts [lsearch -all -inline $l {}]; puts [lsearch -exact $l {}]; puts [lsearch -all -exact $l {}]",
        "puts [lsearch -not $l item*]; puts [lsearch -not -all -inline $l item*]; puts [lsearch -inline -not $l item*]",
        "puts [lsearch -start 5 $l item*]; puts [lsearch -start 500 $l *]; puts [lsearch -start 500 -all $l *]",
        "puts [lsearch -exact $l {a b}]; puts [lsearch -exact $l {q r}]; puts [lsearch -exact $l \"x\ty\"]",
        "puts [lsearch -sort -all -inline $l item1*]; puts [lsearch -sort -decreasing -inline $l item*]",
        "puts [lsearch $l nothing]; puts [lsearch -all $l nothing]; puts [lsearch -inline $l nothing]",
        "puts [in $l item7]; puts [ni $l item7]; puts [in $l ITEM7 -nocase]; puts [in $l item7* -glob]",
        "puts [in $short b]; puts [lsearch $short {}]; puts [catch {lsearch -start -1 $l a} r]$r",
        "for {set i 0} {< $i 45} {incr i 4} {puts [lsearch -exact $l item$i]; lappend l item$i; puts [llength $l]}",
        "for {set i 0} {< $i 3} {incr i} {puts [lsearch -exact $l item3]; lset l 3 changed; puts [lsearch $l ch*]}",
        "for {set i 0} {< $i 20} {incr i} {puts [lrand $l]; puts [lrand $l -norepeat]}",
    };
    for (const char* text : cases) {
        mt_seed(7);
        ScriptOutcome on = run_with_caches(big + text, true);
        mt_seed(7);
        ScriptOutcome off = run_with_caches(big + text, false);
        EXPECT_EQ(on.status, off.status) << text;
        EXPECT_EQ(on.result, off.result) << text;
        EXPECT_EQ(on.output, off.output) << text;
        EXPECT_FALSE(on.output.empty()) << text;
    }
}

namespace {

// Lists long enough to be lent (256 bytes or more), each beginning with the
// 60 plain words of l: s, simple but with blanks before, between and after
// its elements; tab and odd, which are not simple; long, whose element of
// 300 bytes is kept apart from the text; c, simple and written with single
// blanks; and e, empty.
std::string simple_and_other_lists() {
    return "for {set k 0} {< $k 60} {incr k} {lappend l item$k}\n"
           "set s \"  $l [string map [list X [format %c 93]] {  a  $b cX d;e  f }]\"\n"
           "set t [format %c 9]; set tab \"$l a${t}b c d\"\n"
           "set odd \"$l [list a {b c} {d e}] {\\[x y\\]} \\\\z {} w\"\n"
           "set long \"x [string repeat y 300] z\"\n"
           "set c \"$l p q\"\n"
           "set e {}\n";
}

}  // namespace

TEST(ValueCaches, RangesOfLentListsGiveTheSameBothWays) {
    // lrange reads a lent list through its index while the list's text holds
    // no quote, brace, bracket, backslash, tab or line end (every splitter
    // then gives the same elements); any other list, and every list with the
    // caches off, is split afresh. Values shorter than 256 bytes are never
    // lent, so each list here begins with 60 plain words.
    const std::string lists = simple_and_other_lists();
    const char* const cases[] = {
        "puts [lrange $l 0 3]; puts [lrange $l 58 end]; puts [lrange $l end-2 end]; puts [lrange $l 5 end-50]",
        "for {set i 0} {< $i 60} {incr i 7} {puts [lrange $l $i $i]; puts [lrange $l $i [+ $i 2]]}",
        "puts [catch {lrange $l 0 60} r]$r; puts [catch {lrange $l -1 2} r]$r; puts [lrange $l 0 End]",
        "puts [lindex $l 0]; lrange $l 3 1; puts [lrange $l end-99 end-58]",
        "puts [lrange $s 0 end]; puts [lrange $s 60 61]; puts [lrange $s end-1 end]; puts [lrange $s 63 63]",
        "puts [lrange $tab 59 end]; puts [lrange $tab 60 60]; puts [lrange $tab end end]",
        "puts [lrange $odd 59 end]; puts [lrange $odd 61 63]; puts [lrange $odd 64 end]",
        "puts [lrange $long 1 1]; puts [lrange $long 0 end]; puts [string length [lrange $long 1 2]]",
        "puts [lrange $e 0 5]<; puts [lrange {} 0 0]; puts [catch {lrange $s 0 69} r]$r",
        "for {set i 0} {< $i 5} {incr i} {puts [lrange $l 0 2]; lset l $i X$i; lappend l new$i}",
        "for {set i 0} {< $i 5} {incr i} {set l [lrange $l 1 end]; puts [lrange $l 0 1]; puts [llength $l]}",
        "for {set i 0} {< $i 3} {incr i} {puts [lrange $s 0 1]; set s \"$s {g h}\"; puts [lrange $s end end]}",
        ("proc r {} {global l; lrange $l 2 4}; proc u {n} {upvar $n v; lrange $v end-1 end}; "
        "puts [r]; puts [u l]; lappend l tail; puts [r]; puts [u l]; puts [u odd]"),
    };
    for (const char* text : cases) expect_same_both_ways_and_running(lists + text);
}

TEST(ValueCaches, ReplacedRangesOfListsGiveTheSameBothWays) {
    // lreplace reads a simple list through the index kept with it, or, when
    // the list is written with single blanks, as the runs of its text; any
    // other list, and every list with the caches off, is split afresh.
    const std::string lists = simple_and_other_lists();
    const char* const cases[] = {
        "puts [lreplace $l 0 0]; puts [lreplace $l 59 59 X]; puts [lreplace $l 2 4 A {B C} {} D]",
        "puts [lreplace $l end-1 end]; puts [lreplace $l 58 end new]; puts [lreplace $l 0 -1 first {a b}]",
        "puts [lreplace $l -1 3 X]; puts [lreplace $l 55 99]; puts [lreplace $l 70 80 tail]; puts [lreplace $l 0 end]<",
        "puts [catch {lreplace $l 5 2} r]$r; puts [catch {lreplace {} 1 1 x} r]$r; puts [lreplace {} 0 0 a b]",
        "puts [lreplace $l 3 3 {}]; puts [lreplace $l 3 3 {} {}]; puts [lreplace $l 0 0 {}]",
        "puts [lreplace $s 0 1]; puts [lreplace $s 60 60 Z]; puts [lreplace $s end end]; puts [lreplace $s 0 -1 N]",
        "puts [lreplace $tab 60 60 T]; puts [lreplace $tab 0 58]; puts [lreplace $odd 60 62 O]; puts [lreplace $odd 0 59]",
        "puts [lreplace $c 60 60 r]; puts [lreplace $c 0 0]; puts [lreplace $c end-1 end {1 2}]",
        "puts [lindex $l 3]; puts [lreplace $l 3 3 kept]; puts [lindex $s 60]; puts [lreplace $s 59 60 K]",
        "for {set i 0} {< $i 60} {incr i 3} {set l [lreplace $l $i $i x$i]}; puts $l; puts [llength $l]",
        "for {set i 0} {< $i 10} {incr i} {set l [lreplace $l 0 1 {a b}]}; puts $l; puts [lreplace $l 0 0]",
        "for {set i 0} {< $i 10} {incr i} {set c [lreplace $c end end e$i f]}; puts $c",
        ("proc r {} {global l; lreplace $l 1 58 mid}; proc u {n} {upvar $n v; lreplace $v 0 57}; "
        "puts [r]; puts [u l]; lappend l tail; puts [r]; puts [u l]; puts [u odd]"),
    };
    for (const char* text : cases) expect_same_both_ways_and_running(lists + text);
}

TEST(ValueCaches, IndexPathsIntoLentListsGiveTheSameBothWays) {
    // lindex with a path of indexes takes its first step from what is known
    // of the list (its index, or a plain list's text) and the rest from the
    // element reached.
    const std::string big =
        "for {set k 0} {< $k 50} {incr k} {lappend l [list $k x$k {y z}]; lappend p w$k}\n"
        "set m \"$l {} {a {b c}} \\\"q {r s}\\\" {{}} {x\ty} \\{ {{a b} {c d}} end\"\n";
    const char* const cases[] = {
        "puts [lindex $l 3 0]; puts [lindex $l 3 1]; puts [lindex $l 3 2 1]; puts [lindex $l {3 2} 0]",
        "puts [lindex $l 3 5]; puts [lindex $l 70 0]; puts [lindex $l -1 0]; puts [lindex $l 3 -1]",
        "puts [lindex $p 3 0]; puts [lindex $p 3 1]; puts [lindex $p 49 0 0]; puts [lindex $p 50 0]",
        "puts [lindex $m 50 0]; puts [lindex $m 51 1 0]; puts [lindex $m 52 1]; puts [lindex $m 53 0]",
        "puts [lindex $m 54 0]; puts [lindex $m 55 1]; puts [lindex $m 56 1 1]; puts [lindex $m 57 0]",
        "puts [lindex $m {51 1 1}]; puts [lindex $m 51 {1 1}]; puts [lindex $m 2 {}]; puts [lindex $m {} 2]",
        "for {set i 0} {< $i 50} {incr i 7} {puts [lindex $l $i 1]; lset l $i 1 new$i; puts [lindex $l $i 1]}",
        "for {set i 0} {< $i 50} {incr i 9} {puts [lindex $p $i 0]; lappend p {u v}; puts [lindex $p end 1]}",
        "puts [catch {lindex $l 3 x} r]$r; puts [catch {lindex $l x 3} r]$r",
    };
    for (const char* text : cases) expect_same_both_ways(big + text);
}

TEST(ValueCaches, ListsHandedToEveryCallOfAProcedureGiveTheSameBothWays) {
    // A parameter's record and value block are kept for the next call; a
    // call given the same text keeps the block, with the elements found in
    // it, and any other text is written over it.
    const std::string big =
        "for {set k 0} {< $k 80} {incr k} {lappend l e$k; lappend m [list $k {f g}]}\n"
        "proc get {lst i} {lindex $lst $i}\n"
        "proc get2 {a b i} {list [lindex $a $i] [lindex $b $i] [llength $a] [llength $b]}\n"
        "proc change {lst i} {lset lst $i new; lindex $lst $i}\n"
        "proc grow {lst} {lappend lst z; list [llength $lst] [lindex $lst end]}\n"
        "proc replace {lst} {set lst {p q}; lindex $lst 1}\n";
    const char* const cases[] = {
        "for {set i 0} {< $i 80} {incr i 9} {puts [get $l $i]; puts [get $m $i]}",
        "for {set i 0} {< $i 80} {incr i 9} {puts [get2 $l $m $i]; puts [get2 $m $l $i]}",
        "for {set i 0} {< $i 6} {incr i} {puts [change $l $i]; puts [get $l $i]; puts [grow $l]; puts [get $l end]}",
        "for {set i 0} {< $i 6} {incr i} {puts [replace $l]; puts [get $l 1]; puts [get [lrange $l 1 end] 0]}",
        "for {set i 0} {< $i 6} {incr i} {puts [get $l 5]; lset l 5 v$i; puts [get $l 5]; lappend l w$i}",
        "for {set i 0} {< $i 6} {incr i} {puts [get $l $i]; set l [lreplace $l 0 0]; puts [get $l 0]}",
        "for {set i 0} {< $i 4} {incr i} {puts [get $l 3]; puts [get \"$l \" 3]; puts [get \" $l\" 3]}",
        "proc rec {lst n} {if {> $n 0} {return [rec $lst [- $n 1]]}; lindex $lst 7}; puts [rec $l 5]; puts [rec $m 3]",
    };
    for (const char* text : cases) expect_same_both_ways(big + text);
}

TEST(ValueCaches, ListsEditedThroughLinksGiveTheSameBothWays) {
    // lset through a link whose value is its target's: the target is edited
    // in place and the link copies the new text; a link holding another
    // text (the target changed since it was last read or written), a link
    // to an array element or a chain of links take the general way.
    const std::string big =
        "for {set k 0} {< $k 300} {incr k} {lappend l $k; lappend m [list $k {f g}]}\n"
        "proc x_put {i x} {global l; lset l $i $x; lindex $l $i}\n"
        "proc x_putv {name i x} {upvar 1 $name v; lset v $i $x}\n"
        "proc x_putv2 {name i j x} {upvar 1 $name v; lset v $i $j $x}\n"
        "proc x_twice {name i} {upvar 1 $name v; lset v $i a; lset v $i b; set v}\n"
        "proc x_stale {i} {global l; uplevel 1 {lset l 0 other}; lset l $i x$i; list [lindex $l 0] [lindex $::l 0]}\n"
        "proc x_chain {name i} {upvar 1 $name w; x_inner w $i}\n"
        "proc x_inner {name i} {upvar 1 $name v; lset v $i deep; lindex $v $i}\n";
    const char* const cases[] = {
        "for {set i 0} {< $i 300} {incr i 37} {puts [x_put $i n$i]; puts [lindex $l $i]}; puts [string length $l]",
        "for {set i 0} {< $i 300} {incr i 41} {x_putv l $i {a b}; puts [lindex $l $i]}; puts [llength $l]",
        "for {set i 0} {< $i 300} {incr i 43} {x_putv2 m $i 1 z; puts [lindex $m $i]}; puts [string length $m]",
        "x_putv l end last; x_putv l end-1 before; puts [lrange $l 297 299]",
        "puts [catch {x_putv l 300 x} r]$r; puts [catch {x_putv l -1 x} r]$r; puts [catch {x_putv l x y} r]$r",
        "puts [string length [x_twice l 5]]; puts [lindex $l 5]; puts [x_twice m 7]",
        "puts [x_stale 3]; puts [lindex $l 3]; puts [lindex $l 0]",
        "puts [x_chain l 9]; puts [lindex $l 9]; puts [x_chain m 2]; puts [lindex $m 2]",
        "set a(x) $l; proc x_ap {} {upvar 1 a(x) v; lset v 4 arr; lindex $v 4}; puts [x_ap]; puts [lindex $a(x) 4]",
        "proc x_kept {} {global l; lset l 2 q; set r [lindex $l 2]; set ::l {p q r}; list $r $l $::l}; puts [x_kept]; puts $l",
        "for {set i 0} {< $i 3} {incr i} {puts [x_putv l $i {}]; puts [lindex $l $i]}",
    };
    for (const char* text : cases) expect_same_both_ways_and_printing(big + text, true);
}

TEST(ValueCaches, ListsReadThroughLinksGiveTheSameBothWays) {
    // A link's own text is lent to a command that only reads it, as a plain
    // variable's is; a plain list's copy found equal to it is known by its
    // block until the block changes; a list's index comes with its second
    // read.
    const std::string big =
        "for {set k 0} {< $k 200} {incr k} {lappend l $k; lappend m [list $k {f g}]}\n"
        "proc y_sum {} {global l; set s 0; for {set i 0} {< $i [llength $l]} {incr i} {incr s [lindex $l $i]}; set s}\n"
        "proc y_get {name i} {upvar 1 $name v; list [llength $v] [lindex $v $i] [lindex $v $i 1]}\n"
        "proc y_walk {name} {upvar 1 $name v; set n 0; foreach x $v {incr n; if {== $n 3} {set v {a b}}}; list $n $v}\n"
        "proc y_stale {} {global l; set a [lindex $l 5]; uplevel 1 {lset l 5 new}; list $a [lindex $l 5] "
        "[lindex $::l 5] [llength $l]}\n"
        "proc y_up {} {global l; uplevel 1 {y_inner}}\n"
        "proc y_inner {} {global l; list [lindex $l 7] [llength $l]}\n"
        "proc y_change {} {global l; list [lindex $l [lset l 2 two; + 0 2]] [lindex $l 2] [llength $l]}\n";
    const char* const cases[] = {
        "puts [y_sum]; lappend l 200; puts [y_sum]; lset l 0 5; puts [y_sum]",
        "for {set i 0} {< $i 200} {incr i 23} {puts [y_get l $i]; puts [y_get m $i]}",
        "puts [y_walk l]; puts [llength $l]; puts [y_walk m]",
        "puts [y_stale]; puts [lindex $l 5]",
        "puts [y_up]; set l [lrange $l 1 end]; puts [y_up]",
        "puts [y_change]; puts [lindex $l 2]",
        "set c $l; for {set i 0} {< $i 3} {incr i} {puts [llength $c]; puts [lindex $c 9]; lappend c x$i}",
        "set c $l; puts [llength $c]; lappend l z; puts [llength $c]; puts [llength $l]; puts [lindex $c end]",
        "set c $l; puts [llength $c]; lset c 3 {p q}; puts [llength $c]; puts [lindex $c 3]; puts [lindex $c 3 1]",
        "proc y_p {x} {llength $x}; set c $l; puts [y_p $c]; append c { 1 2}; puts [y_p $c]; puts [y_p $l]",
        // Nested lists read through a link use the index of the target's
        // block while both hold the same text.
        ("proc y_m {i} {global m; list [lindex $m $i 1] [llength $m]}; for {set i 0} {< $i 200} {incr i 31} "
        "{puts [y_m $i]; lset m $i {x y}; puts [y_m $i]}"),
        "proc y_f {} {global m; lindex $m [set ::m {a b}; + 0 1]}; puts [y_f]; puts $m",
        "proc y_g {} {global m; lindex $m [lappend ::m z; + 0 199]}; puts [y_g]; puts [llength $m]",
        "proc y_h {} {global m; set m [lrange $m 1 end]; list [lindex $m 0] [lindex $::m 0]}; puts [y_h]; puts [y_h]",
    };
    for (const char* text : cases) expect_same_both_ways_and_printing(big + text, true);
}

TEST(ValueCaches, DictionariesReadInProceduresGiveTheSameBothWays) {
    // A dictionary's text handed to a procedure is read through a key index
    // kept with the parameter's value; a link sharing a dictionary's table
    // reads the text kept with its target.
    const std::string big =
        "for {set k 0} {< $k 200} {incr k} {dict set d k$k v$k}\n"
        "set t \"k1 {a b} k2 {} k1 dup {x y} {z} k3 \\{\"\n"
        "proc z_get {dd key} {dict get $dd $key}\n"
        "proc z_glob {key} {global d; dict get $d $key}\n"
        "proc z_up {name key} {upvar 1 $name v; list [dict get $v $key] [dict size v]}\n"
        "proc z_set {key val} {global d; dict set d $key $val; dict get $d $key}\n"
        "proc z_change {dd} {set dd {k1 new}; dict get $dd k1}\n";
    const char* const cases[] = {
        "for {set i 0} {< $i 200} {incr i 17} {puts [z_get $d k$i]; puts [z_glob k$i]; puts [z_up d k$i]}",
        "for {set i 0} {< $i 4} {incr i} {puts [z_set k$i n$i]; puts [z_glob k$i]; puts [z_get $d k$i]}",
        ("for {set i 0} {< $i 3} {incr i} {puts [z_change $d]; puts [z_get $d k1]; dict unset d k1; "
        "puts [catch {z_get $d k1} r]$r}"),
        "puts [z_get $t k1]; puts [z_get $t k2]; puts [z_get $t {x y}]; puts [catch {z_get $t k3} r]$r",
        "puts [catch {z_get $t nokey} r]$r; puts [catch {z_get {a b c} a} r]$r; puts [z_get $t k1]",
        "for {set i 0} {< $i 3} {incr i} {puts [z_get $d k5]; dict set d k5 w$i; puts [z_glob k5]}",
        "set e $d; for {set i 0} {< $i 3} {incr i} {puts [z_get $e k7]; set e [list k7 e$i]; puts [z_get $e k7]}",
    };
    for (const char* text : cases) expect_same_both_ways_and_printing(big + text, false);
}

TEST(ValueCaches, WordsPinnedWhileABracketedCommandRunsGiveTheSameBothWays) {
    // A word made of a long value stays that value while a bracketed
    // command later among the same words runs; a command there that changes
    // or removes the value, in place or not, has the word copied first.
    const std::string big = "for {set k 0} {< $k 60} {incr k} {lappend l e$k; lappend m {f g}; dict set d k$k v$k}\n";
    const char* const cases[] = {
        "puts [lindex $l [% 7 5]]; puts [lsearch -exact $l [+ e 1]]; puts [in $l [lindex $m [+ 0 1]]]",
        "puts [lindex $l [set l {x y z}; + 0 1]]; puts $l",
        "puts [lindex $l [unset l; + 0 2]]; puts [info exists l]",
        "puts [lindex $l [lappend l q; + 0 0]]; puts [llength $l]; puts [lindex $l end]",
        "puts [lindex $l [lset l 0 changed; + 0 0]]; puts [lindex $l 0]",
        "puts [lindex $l [lset l 1 changed; lset l 2 more; + 0 1]]; puts [lrange $l 0 3]",
        "puts [lindex $l [append l zz; + 0 59]]; puts [lindex $l 59]",
        "puts [lindex $l [string length [set l a]]]; puts $l",
        "puts [lsearch $l [lindex $l [+ 0 5]]]; puts [lindex $l [lindex $l [+ 0 0]]]",
        "puts [dict get $d [dict set d k1 new; set k k1]]; puts [dict get $d k1]",
        "puts [dict get $d [dict unset d k2; set k k3]]; puts [catch {dict get $d k2} r]",
        "puts [dict get $d [dict set d k1 new; string length $d; set k k1]]; puts [dict get $d k1]",
        // The text kept for the dictionary replaced while the word is pinned on it.
        "puts [dict get $d [set d {k1 z k2 y}; set e $d; set k k1]]; puts [dict get $d k1]",
        "puts [dict get $d [unset d; set k k4]]; puts [info exists d]",
        "proc ch {} {upvar l x; set x {p q}; return 1}; puts [lindex $l [ch]]; puts $l",
        "proc ap {} {upvar l x; lappend x tail; return 0}; puts [lindex $l [ap]]; puts [lindex $l end]",
        "proc rd {} {global l; return [llength $l]}; puts [lindex $l [- [rd] 1]]",
        "catch {lindex $l [error boom]} r; puts $r; puts [lindex $l 3]",
        "foreach x {1 2} {puts [lindex $l [break]]}; puts [lindex $l 2]",
        "puts [lindex [string repeat {a b } 200] [+ 0 3]]; puts [lindex $l [lindex [string repeat {7 } 300] 0]]",
        "set i 0; while {< $i 3} {puts [lindex $l [incr i]]; puts [lindex $m [set l [lrange $l 1 end]; + 0 0]]}",
        "puts [lindex $l [set l [lrange $l 2 end]; + 0 0]]; puts [lindex $l 0]",
        "puts [lindex $m [set m {}; + 0 0]]; puts [llength $m]",
        // expr in the bracket: what it runs goes through the evaluator.
        "set k 23; puts [lindex $l [expr {$k % 7}]]; puts [lsearch -exact $l [expr {$k - 20}]]",
        "puts [lindex $l [expr {[llength [lappend l q]] - 1}]]; puts [llength $l]; puts [lindex $l end]",
        "puts [lindex $l [expr {[string length [set l {x y}]] - 2}]]; puts $l",
        "puts [lindex $l [expr {[lset l 0 changed; set q 0] + 0}]]; puts [lindex $l 0]",
        "puts [dict get $d k[expr {[llength [dict set d k1 new]] * 0 + 1}]]; puts [dict get $d k1]",
        "catch {lindex $l [expr {1 +}]} r; puts $r; puts [lindex $l [expr 2]]",
    };
    for (const char* text : cases) expect_same_both_ways(big + text);
}

TEST(ValueCaches, DictionaryTextKeptWhileTheTableStaysGivesTheSameBothWays) {
    // A dictionary of 300 keys: its text is long enough to be lent.
    const std::string big = "for {set i 0} {< $i 300} {incr i} {dict set d k$i v$i}\n";
    const char* const cases[] = {
        "for {set i 0} {< $i 300} {incr i 7} {puts [dict get $d k$i]}",
        "for {set p 0} {< $p 3} {incr p} {puts [dict get $d k5]; dict set d k5 new$p; puts [dict get $d k5]}",
        "for {set p 0} {< $p 3} {incr p} {catch {dict get $d nokey} r; puts $r; dict unset d k$p; puts [string length $d]}",
        "for {set p 0} {< $p 2} {incr p} {puts [dict get $d k1 x]; dict set d k1 {x 1 y 2}; puts [dict get $d k1 y]}",
        "for {set p 0} {< $p 2} {incr p} {puts [dict get $d [dict set d k9 z$p; list k9]]}",
        "for {set p 0} {< $p 2} {incr p} {set e $d; puts [dict get $e k3]; set d {a 1}; puts [dict get $d a]}",
        "proc p {} {for {set i 0} {< $i 2} {incr i} {dict set x k$i $i}; return [dict get $x k1]}; puts [p]; puts [p]",
        "for {set p 0} {< $p 2} {incr p} {puts [DICT GET $d k2]; puts [dict Get $d k2]; puts [string length $d]}",
    };
    for (const char* text : cases) expect_same_both_ways(big + text);
}

TEST(ValueCaches, DictionaryTextAnsweredByItsTableGivesTheSameBothWays) {
    // One awkward key or value in a long dictionary: where the text splits
    // back to the table's own keys and values, dict get on the text asks
    // the table; where one element would split otherwise, the text itself.
    const std::string big = "set bs [format %c 92]; set ob [format %c 123]\n"
                            "for {set i 0} {< $i 300} {incr i} {dict set d k$i v$i}\n";
    const char* const entries[] = {
        "dict set d e {}",         "dict set d {} empty",      "dict set d {a b} {c d}",
        "dict set d \"x\ty\" tab", "dict set d Ab upper",      "dict set d s {{}}",
        "dict set d {{x}} braced", "dict set d q {\"q\"}",      "dict set d $bs slash",
        "dict set d {[b]} br",     "dict set d nl \"a\nb\"",    "dict set d cr \"a\r\nb\"",
        "dict set d x[set ob]y mid",    "dict set d n {p {q r} s}", "dict set d m {p 1 q {r 2}}",
        "dict set d e2 a${bs}",
    };
    const std::string reads =
        "\nforeach k [list e {} {a b} \"x\ty\" Ab ab s {{x}} x q $bs {[b]} nl cr n m e2 k7 k299 nokey] {"
        "puts <[catch {dict get $d $k} r]:$r>}\n"
        "puts <[catch {dict get $d x[set ob]y} r]:$r>\n"
        "puts [catch {dict get $d m q r} r]:$r; puts [catch {dict get $d m p z} r]:$r\n"
        "dict unset d k7; puts [catch {dict get $d k7} r]:$r; dict set d k8 new; puts [catch {dict get $d k8} r]:$r; puts done\n";
    for (const char* entry : entries) {
        const std::string text = big + entry + reads;
        expect_same_both_ways(text);
        // The reads ran to the end.
        EXPECT_NE(run_with_caches(text, true).output.find("done"), std::string::npos) << text;
    }
}

// A random element: plain words, numbers, and the characters that change how
// list text splits.
std::string random_element(std::mt19937& rng) {
    static const char* const pieces[] = {"a", "bc", "0", "17", "-3", "x y", "{p q}", "{}", "\\{", "\\}", "\"",
                                         "\\\"", "z\tw", "end", "1.5", "{a {b c}}", "[x]", "$", ";"};
    std::string e = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    if (rng() % 4 == 0) e += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    return e;
}

std::string braced(const std::string& s) {
    int depth = 0;
    for (char c : s) {
        if (c == '{') depth++;
        if (c == '}' && --depth < 0) return "\"" + s + "\"";
    }
    return depth == 0 ? "{" + s + "}" : "\"" + s + "\"";
}

std::string random_index(std::mt19937& rng) {
    switch (rng() % 6) {
        case 0: return "end";
        case 1: return "end-" + std::to_string(rng() % 4);
        case 2: return "-1";
        default: return std::to_string(rng() % 8);
    }
}

// One random script of list and dictionary commands, each inside catch so
// that a failing step lets the rest run; every result is printed.
std::string random_script(std::mt19937& rng) {
    std::string s;
    for (int n = 0; n < 25; ++n) {
        std::string cmd;
        const char* var = rng() % 3 == 0 ? "m" : "l";
        switch (rng() % 14) {
            case 0: {
                std::string text;
                for (unsigned k = rng() % 6; k > 0; --k) text += random_element(rng) + " ";
                cmd = std::string("set ") + var + " " + braced(text);
                break;
            }
            case 1: cmd = std::string("lappend ") + var + " " + braced(random_element(rng)); break;
            case 2: cmd = std::string("lindex $") + var + " " + random_index(rng); break;
            case 3: cmd = std::string("llength $") + var; break;
            case 4: cmd = std::string("lset ") + var + " " + std::to_string(rng() % 6) + " " + braced(random_element(rng)); break;
            case 5: cmd = std::string("lindex $") + var + " " + std::to_string(rng() % 4) + " " + std::to_string(rng() % 3); break;
            case 6: cmd = std::string("append ") + var + " " + braced(random_element(rng)); break;
            case 7:
                if (rng() % 2) cmd = std::string("set ") + var + " [lrange $" + var + " 1 end]";
                else cmd = std::string("lrange $") + var + " " + random_index(rng) + " " + random_index(rng);
                break;
            case 8: cmd = std::string("dict set d ") + braced(random_element(rng)) + " " + braced(random_element(rng)); break;
            case 9: cmd = "dict get $d " + braced(random_element(rng)); break;
            case 10: cmd = std::string("lindex $") + var + " [llength $" + var + "]"; break;
            case 11: cmd = std::string("set ") + (var[0] == 'l' ? "m" : "l") + " $" + var; break;
            case 12: cmd = std::string("lindex $") + var + "$" + (var[0] == 'l' ? "m" : "l") + " " + random_index(rng); break;
            default:
                if (rng() % 2) {
                    cmd = std::string("lreplace $") + var + " 0 0 " + braced(random_element(rng));
                } else {
                    cmd = std::string("set ") + var + " [lreplace $" + var + " " + random_index(rng) + " " +
                          random_index(rng) + " " + braced(random_element(rng)) + "]";
                }
                break;
        }
        s += "puts [list " + std::to_string(n) + " [catch {" + cmd + "} r] $r]\n";
    }
    s += "puts [list $l $m]\n";
    return s;
}

TEST(ValueCaches, RandomListAndDictionaryScriptsGiveTheSameBothWays) {
    std::mt19937 rng(20261217);
    for (int i = 0; i < 2000; ++i) {
        // Three passes: texts evaluated again take the evaluator's quick
        // paths, where words are borrowed.
        // Lists long enough to be lent to the commands that read them.
        const std::string text =
            "set l {}; set m {}; for {set k 0} {< $k 60} {incr k} {lappend l e$k; lappend m {f g}}\n"
            "for {set pass 0} {< $pass 3} {incr pass} {\n" +
                                 random_script(rng) + "}\n";
        ASSERT_TRUE(same_both_ways(text));
    }
}

// One random script on a dictionary whose text is long enough to be lent:
// keys and values of every kind set, removed and read back, also along key
// paths and through a copy of the text.
std::string random_dictionary_script(std::mt19937& rng) {
    std::string s;
    for (int n = 0; n < 25; ++n) {
        std::string cmd;
        const std::string key = rng() % 2 ? "key" + std::to_string(rng() % 45) : braced(random_element(rng));
        switch (rng() % 9) {
            case 0: cmd = "dict set d " + key + " " + braced(random_element(rng)); break;
            case 1: cmd = "dict set d " + key + " {p 1 q {r 2}}"; break;
            case 2: cmd = "dict unset d " + key; break;
            case 3: cmd = "dict get $d " + key + " " + braced(random_element(rng)); break;
            case 4: cmd = "set c $d; dict get $c " + key; break;
            case 5: cmd = "dict set d " + key + " " + braced(random_element(rng)) + " " + braced(random_element(rng)); break;
            default: cmd = "dict get $d " + key; break;
        }
        s += "puts [list " + std::to_string(n) + " [catch {" + cmd + "} r] $r]\n";
    }
    s += "puts [list [dict size d] [string length $d]]\n";
    return s;
}

TEST(ValueCaches, RandomScriptsOnLongDictionariesGiveTheSameBothWays) {
    std::mt19937 rng(20261219);
    for (int i = 0; i < 300; ++i) {
        const std::string text = "for {set k 0} {< $k 40} {incr k} {dict set d key$k value$k}\n"
                                 "for {set pass 0} {< $pass 3} {incr pass} {\n" +
                                 random_dictionary_script(rng) + "}\n";
        ASSERT_TRUE(same_both_ways(text));
    }
}

// One random script whose bracketed commands begin with a command that
// leaves pinned words uncopied and then change, read or remove the list or
// dictionary the words before them were made of.
std::string random_pinned_script(std::mt19937& rng) {
    static const char* const changes[] = {
        "set l {a b c}", "lappend l z",  "lset l 0 w",        "set d {k1 z k2 y}", "dict set d k3 n",
        "unset l",       "set e $d",     "set f $l",          "unset d",           "set l [lrange $l 1 end]",
        "append l x",    "set q 0",      "set l [list p $l]", "set d [dict create k1 q]",
    };
    static const char* const starts[] = {"set q 1", "incr q", "+ 0 0", "lappend g x", "expr {$q + 1}",
                                         "expr {[llength [lappend l y]] * 0}"};
    std::string s;
    for (int n = 0; n < 12; ++n) {
        std::string inner = std::string(starts[rng() % std::size(starts)]);
        for (unsigned k = rng() % 3; k > 0; --k) inner += std::string("; ") + changes[rng() % std::size(changes)];
        std::string cmd;
        switch (rng() % 4) {
            case 0: cmd = "lindex $l [" + inner + "; + 0 " + std::to_string(rng() % 5) + "]"; break;
            case 1: cmd = "dict get $d [" + inner + "; set k k" + std::to_string(rng() % 4) + "]"; break;
            case 2: cmd = "lsearch -exact $l [" + inner + "; set x e" + std::to_string(rng() % 4) + "]"; break;
            default: cmd = "llength [" + inner + "; set l]"; break;
        }
        s += "puts [list " + std::to_string(n) + " [catch {" + cmd + "} r] $r]\n";
        if (rng() % 3 == 0) s += "fill\n";
    }
    return s;
}

TEST(ValueCaches, RandomScriptsWithWordsPinnedOverBracketsGiveTheSameBothWays) {
    std::mt19937 rng(20261220);
    int reads = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string text =
            "proc fill {} {uplevel {catch {unset l}; catch {unset d}\n"
            "for {set k 0} {< $k 60} {incr k} {lappend l e$k; dict set d k$k v$k}}}\n"
            "fill\nfor {set pass 0} {< $pass 2} {incr pass} {\n" + random_pinned_script(rng) + "}\n";
        ASSERT_TRUE(same_both_ways(text));
        const std::string out = run_with_caches(text, true).output;
        if (out.find(" 0 e") != std::string::npos || out.find(" 0 v") != std::string::npos) reads++;
    }
    // The lists and dictionaries were there to be read: in most scripts
    // some read gave an element or a value of theirs.
    EXPECT_GT(reads, 150);
}

TEST(ValueCaches, RandomScriptsOnListsEditedWithAGapGiveTheSameBothWays) {
    std::mt19937 rng(20261218);
    for (int i = 0; i < 150; ++i) {
        // Lists long enough to keep a gap, and runs of lset in loops between
        // the random commands, so that the gap stands when they run.
        std::string text =
            "set l {}; set m {}; for {set k 0} {< $k 1200} {incr k} {lappend l e$k; lappend m {f g}}\n"
            "for {set pass 0} {< $pass 2} {incr pass} {\n";
        const std::string script = random_script(rng);
        for (size_t at = 0, end; (end = script.find('\n', at)) != std::string::npos; at = end + 1) {
            if (rng() % 3 == 0) {
                const unsigned first = rng() % 8;
                text += "for {set j " + std::to_string(first) + "} {< $j " + std::to_string(first + 1 + rng() % 5) +
                        "} {incr j} {lset " + (rng() % 2 ? "l" : "m") + " $j " + braced(random_element(rng)) +
                        "}\n";
            }
            text += script.substr(at, end - at + 1);
        }
        text += "}\n";
        ASSERT_TRUE(same_both_ways(text));
    }
}

// A command that hands a long result on as a word (to set, join, split),
// walks a long list with foreach while the body changes it, or trims it.
std::string random_long_command(std::mt19937& rng) {
    const std::string var = rng() % 3 == 0 ? "m" : "l";
    const std::string other = var == "l" ? "m" : "l";
    switch (rng() % 11) {
        case 0: return "set " + var + " [lsort $" + var + "]";
        case 1: return "set " + other + " [lrange $" + var + " " + std::to_string(rng() % 3) + " end]";
        case 2: return "set " + var + " [join [split $" + var + " \" \"] \" \"]";
        case 3: return "set " + other + " [split [join $" + var + " ,] ,]";
        case 4: return "string length [join $" + var + " " + (rng() % 2 ? "-" : "\" \"") + "]";
        case 5: return "set c 0; foreach x $" + var + " {incr c; if {== $c 3} {set " + var + " [lrange $" + var +
                       " 1 end]}}; set c";
        case 6: return "set c 0; foreach x $" + var + " {lappend " + other + " $x; if {== [incr c] 4} break}; llength $" +
                       other;
        case 7: return "foreach x $" + var + " {lset " + var + " 0 $x; break}; lindex $" + var + " 0";
        case 8: return "set " + var + " [string trim $" + var + "]";
        case 9: return "set r [set " + other + " [lsort -decreasing $" + var + "]]; lappend " + other +
                       " z; string length $r";
        default: return "set c 0; foreach x $" + var + " y $" + other + " {incr c; if {== $c 2} {unset " + var +
                        "}}; set c";
    }
}

TEST(ValueCaches, RandomScriptsOnLongResultsAndWalksGiveTheSameBothWays) {
    std::mt19937 rng(20261219);
    for (int i = 0; i < 150; ++i) {
        // Lists long enough for a bracketed command's result to be handed on
        // as a word (4,096 bytes and more), with the random commands.
        std::string text =
            "set l {}; set m {}; for {set k 0} {< $k 1200} {incr k} {lappend l e$k; lappend m {f g}}\n"
            "for {set pass 0} {< $pass 2} {incr pass} {\n";
        const std::string script = random_script(rng);
        int n = 0;
        for (size_t at = 0, end; (end = script.find('\n', at)) != std::string::npos; at = end + 1) {
            if (rng() % 2 == 0)
                text += "puts [list L" + std::to_string(n++) + " [catch {" + random_long_command(rng) + "} r] $r]\n";
            text += script.substr(at, end - at + 1);
        }
        text += "}\n";
        ASSERT_TRUE(same_both_ways(text));
    }
}

// A command that changes a variable through a procedure (upvar, uplevel,
// global, a chain of upvars) or in place, to be run inside a bracket or a
// loop body while the variable's value stands lent as a word or is walked.
// An element for those commands: words, groups and escapes that keep the
// braces and quotes of the script around them balanced.
std::string reaching_element(std::mt19937& rng) {
    static const char* const elements[] = {"a",  "e1", "{x y}", "\"q r\"", "{}", "z\\ w",
                                           "{{n}}", "7", "-1",    "end",      "k1", "k2"};
    return elements[rng() % (sizeof elements / sizeof elements[0])];
}

std::string random_reaching_change(std::mt19937& rng, const std::string& var) {
    const std::string e = reaching_element(rng);
    switch (rng() % 11) {
        case 0: return "setv " + var + " " + e;
        case 1: return "llength [appv " + var + " " + e + "]";
        case 2: return "string length [getv " + var + "]";
        case 3: return "glob_set " + e;
        case 4: return "killv " + var;
        case 5: return "up_set " + var;
        case 6: return "deep " + var + " " + std::to_string(rng() % 4);
        case 7: return "set " + var + " [lrange $" + var + " 1 end]";
        case 8: return "dict set d " + e + " " + reaching_element(rng);
        case 9: return "set " + var + " [string repeat {ab } " + std::to_string(rng() % 2000) + "]";
        default: return "list 1";
    }
}

// A command that reads a variable's value as a word, walks it or hands it on,
// with a change reaching the variable in the middle.
std::string random_reaching_command(std::mt19937& rng) {
    static const char* const names[] = {"l", "m", "l", "m", "s", "d"};
    const std::string v = names[rng() % 6], w = names[rng() % 6];
    const std::string change = random_reaching_change(rng, names[rng() % 6]);
    switch (rng() % 16) {
        case 0: return "lindex $" + v + " [" + change + "]";
        case 1: return "llength $" + v + "[" + change + "]";
        case 2: return "join $" + v + " [" + change + "]";
        case 3: return "string range $" + v + " 0 [" + change + "]";
        case 4: return "set c 0; foreach x $" + v + " {" + change + "; if {> [incr c] 3} break}; set c";
        case 5: return "foreach x $" + v + " y $" + w + " {" + change + "; break}";
        case 6: return "dict get $d [" + change + "]";
        case 7: return "lreplace $" + v + " 0 [" + change + "] " + reaching_element(rng);
        case 8: return "list $" + v + " [" + change + "] $" + v;
        case 9: return "set " + w + " $" + v + "; " + change + "; string length $" + w;
        case 10: return "proc_walk " + v;
        case 11: return "set r [set " + w + " [lsort $" + v + "]]; " + change + "; string length $r";
        case 12: return "uplevel 0 {" + change + "}";
        case 13: return "list {*}$" + v + " [" + change + "]";
        case 14: return "set a(1) $" + v + "; " + change + "; string length $a(1)";
        default: return "set " + w + " [lindex $" + v + " end][" + change + "]";
    }
}

TEST(ValueCaches, RandomScriptsWithProceduresReachingLentValuesGiveTheSameBothWays) {
    const std::string procedures =
        "proc setv {name val} {upvar 1 $name v; set v $val}\n"
        "proc appv {name val} {upvar 1 $name v; lappend v $val}\n"
        "proc getv {name} {upvar 1 $name v; return $v}\n"
        "proc glob_set {val} {global l; set l $val}\n"
        "proc killv {name} {upvar 1 $name v; catch {unset v}; list 0}\n"
        "proc up_set {name} {uplevel 1 [list set $name {u v w}]}\n"
        "proc deep {name n} {upvar 1 $name v; if {> $n 0} {deep v [- $n 1]} else {set v [lrange $v 1 end]}; "
        "llength $v}\n"
        "proc proc_walk {name} {upvar 1 $name v; set n 0; foreach x $v {lappend v $x; if {> [incr n] 2} break}; "
        "llength $v}\n";
    // Lists long enough to be lent and to hand long results on.
    expect_random_scripts_same_both_ways(
        20261220, 150,
        procedures + "set c 0; set s {a b c}; set d {}\n"
                     "set l {}; set m {}; for {set k 0} {< $k 900} {incr k} {lappend l e$k; lappend m {f g}}\n",
        random_reaching_command, 200, "puts [list [string length $l] [string length $m] $s [string length $d]]\n");
}

// A call of a procedure that reads a list or a dictionary handed to it, or
// reached through global or upvar, or a change of one of them between the
// calls.
std::string random_parameter_command(std::mt19937& rng) {
    const std::string i = std::to_string(rng() % 90), j = std::to_string(rng() % 3);
    const std::string v = rng() % 2 ? "l" : "m";
    switch (rng() % 18) {
        case 0: return "rp_get $" + v + " " + i;
        case 1: return "rp_len $" + v;
        case 2: return "rp_dget $t k" + i;
        case 3: return "rp_glob " + i;
        case 4: return "rp_gdict k" + i;
        case 5: return "rp_up " + v + " " + i;
        case 6: return "rp_lset " + v + " " + i + " n" + i;
        case 7: return "rp_gset " + i + " g" + i;
        case 8: return "rp_app " + v + " a" + i;
        case 9: return "lappend " + v + " x" + i;
        case 10: return "lset " + v + " " + i + " {y " + j + "}";
        case 11: return "set " + v + " [lrange $" + v + " 1 end]";
        case 12: return "set c $" + v + "; list [llength $c] [lindex $c " + i + "] [lindex $c " + i + " " + j + "]";
        case 13: return "dict set d k" + i + " w" + i;
        case 14: return "dict unset d k" + i;
        case 15: return "set t [list k" + i + " t" + i + " k1 one]";
        case 16: return "rp_loop";
        default: return "rp_path $m " + i + " " + j;
    }
}

TEST(ValueCaches, RandomScriptsReadingThroughParametersAndLinksGiveTheSameBothWays) {
    const std::string procedures =
        "proc rp_get {lst i} {lindex $lst $i}\n"
        "proc rp_len {lst} {llength $lst}\n"
        "proc rp_dget {dd key} {dict get $dd $key}\n"
        "proc rp_glob {i} {global l; list [lindex $l $i] [llength $l]}\n"
        "proc rp_gdict {key} {global d; dict get $d $key}\n"
        "proc rp_up {name i} {upvar 1 $name v; list [lindex $v $i] [llength $v]}\n"
        "proc rp_lset {name i x} {upvar 1 $name v; lset v $i $x; lindex $v $i}\n"
        "proc rp_gset {i x} {global l; lset l $i $x}\n"
        "proc rp_app {name x} {upvar 1 $name v; lappend v $x; llength $v}\n"
        "proc rp_loop {} {global l; set n 0; for {set i 0} {< $i [llength $l]} {incr i} {append n [lindex $l $i]}; "
        "string length $n}\n"
        "proc rp_path {lst i j} {lindex $lst $i $j}\n";
    expect_random_scripts_same_both_ways(
        20261218, 120,
        procedures + "for {set k 0} {< $k 90} {incr k} {lappend l e$k; lappend m [list $k {f g} h$k]; "
                     "dict set d k$k v$k}\n"
                     "set t $d\n",
        random_parameter_command, 120,
        "puts [list [string length $l] [string length $m] [dict size d] [string length $t]]\n");
}

}  // namespace
