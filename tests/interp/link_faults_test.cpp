// Variables reached through links (upvar, global) when what they name goes
// or changes, structure blocks owned by their records, and the smaller
// faults beside them: the ends of inrange and an empty parameter name.
// Each script is the smallest that showed the fault; the sanitizer build
// runs them too.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/kit/script_cases.h"

namespace {

TEST(LinkFaults, AStructureUnsetThroughALinkLeavesNothingPointingAtIt) {
    expectScriptCases({
        // Through upvar 0 in the same frame: the structure, its member and
        // the link go; a second unset finds nothing.
        {"struct s {x 4}; upvar 0 s a1; struct unset a1; list [info exists s] [info exists s.x] [info exists a1]",
         0, "0 0 0", nullptr},
        {"struct s {x 4}; upvar 0 s a1; struct unset a1; struct unset s -nocomplain; info exists s", 0, "0", nullptr},
        // Through global inside a procedure: the global structure goes.
        {"struct s {x 16}; proc f {} {global s; set s.x 1; struct unset s}; f; list [info exists s] [info exists s.x]",
         0, "0 0", nullptr},
        // Through upvar at the top level, then clear.
        {"struct s {x 4}; upvar s a1; clear; list [info exists s] [info exists a1]", 0, "0 0", nullptr},
        // A link left in another frame keeps neither the members nor the
        // address.
        {"struct s {x 4}; proc f {} {upvar 1 s l; struct unset ::s; list [info exists ::s] $l}; f", 0, "0 {}",
         nullptr},
    });
}

TEST(LinkFaults, TheFreedBlockOfAStructureIsNoLongerLiveMemory) {
    // memset through the old address wrote into the freed block: now it is
    // refused as an access fault.
    YarelScript script;
    ASSERT_EQ(script.run("struct s {x 16}; set addr $s; proc f {} {global s; struct unset s}; f").status, 0);
    EXPECT_EQ(script.run("memset $addr A 16").status, 1);
}

TEST(LinkFaults, AStructureBlockIsFreedFromItsRecordNotFromItsText) {
    expectScriptCases({
        {"struct pt {f0 4}; append pt 99; struct unset pt; info exists pt", 0, "0", nullptr},
        {"struct pt {f0 4}; append pt 99; unset pt; info exists pt", 0, "0", nullptr},
        {"struct pt {f0 4}; append pt 1; clear; info exists pt", 0, "0", nullptr},
        // Reads through the structure still reach its block.
        {"struct pt {f0 4}; => pt.f0 abc; append pt 7; -> pt.f0", 0, "abc", nullptr},
    });
}

// Variables of the root frame with this name.
int count_named(yarelInterp* interp, const char* name) {
    yarelCallFrame* root = interp->callframe;
    while (root && root->parent) root = root->parent;
    int n = 0;
    for (yarelVar* v = root ? root->vars : nullptr; v; v = v->next)
        if (v->name && strcmp(v->name, name) == 0) ++n;
    return n;
}

TEST(LinkFaults, NoLinkToTheVariableOfTheSameFrameAndName) {
    YarelScript script;
    // `upvar b` at the top level for a missing b made b and a link b to it.
    ASSERT_EQ(script.run("upvar b").status, 0);
    EXPECT_EQ(count_named(script.interp(), "b"), 1);
    ASSERT_EQ(script.run("global g -value 5").status, 0);
    EXPECT_EQ(count_named(script.interp(), "g"), 1);
    EXPECT_EQ(script.var("g"), "5");
    // The freed table of an unset array was released again by clear.
    EXPECT_EQ(script.run("set b(x) 1; upvar 0 b bb; unset b; clear; info exists b").status, 0);
    // An existing global at the top level still fails as before.
    EXPECT_EQ(script.run("set h 1; global h").status, 1);
}

TEST(LinkFaults, SetAndDictSetThroughALinkToADictionary) {
    expectVarCases({
        {"set D [dict create a 1 b 2]; proc f {} {upvar 1 D E; set E [dict create x 1]; dict set E q 1}; f", 0, "D",
         "<dict>"},
    });
    expectScriptCases({
        {"set D [dict create a 1 b 2]; proc f {} {upvar 1 D E; set E [dict create x 1]; dict set E q 1}; f; set D",
         0, "x 1 q 1", nullptr},
        {"set D [dict create a 1]; proc g {} {global D; set D [dict create y 2]}; g; list [dict get $D y] "
         "[dict exists $D a]",
         0, "2 0", nullptr},
    });
}

TEST(NumericEnds, InrangeWorksItsEndsOutWithoutOverflow) {
    expectScriptCases({
        // A huge percent takes in every number.
        {"inrange 5 10 1e308", 0, "1", nullptr},
        {"inrange 5 -10 1e308", 0, "1", nullptr},
        {"inrange 9223372036854775807 2147483647 1e300", 0, "1", nullptr},
        {"inrange -9223372036854775808 -2147483648 1e300", 0, "1", nullptr},
        {"inrange 95 100", 0, "1", nullptr},
        {"inrange 111 100", 0, "0", nullptr},
        {"inrange -95 -100", 0, "1", nullptr},
    });
}

TEST(InfoArgs, AnEmptyParameterIsListed) {
    expectScriptCases({
        {"proc m {a {} b} {}; info args m", 0, "a {} b", nullptr},
        {"proc m {{} {}} {}; info args m", 0, "{} {}", nullptr},
        {"proc m {} {}; info args m", 0, "", nullptr},
    });
}

}  // namespace
