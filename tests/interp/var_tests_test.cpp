// Variable tests and inspection commands, run as scripts.
#include <gtest/gtest.h>

#include <string>

#include "interp/variables.h"
#include "tests/kit/script_fixture.h"

namespace {

// Adds nothing to ScriptTest. Its run calls share one interpreter, so a procedure defined by one
// call can be used by the next.
class VarTestsTest : public ScriptTest {};

// Each row gives a script, its status and its result. Rows reuse names such as `c` and `a` for
// different kinds of variable, so they depend on nothing being carried over from the row before.
// Note the uneven answers for missing things: is_empty gives 1 for an unknown name but 0 for an
// unknown element of an existing array.
TEST(VarTests, TruthTests) {
    expectScriptCases({
        // is_empty: names, elements, empty compounds.
        {"is_empty nothing", 0, "1", nullptr},
        {"is_empty {}", 0, "1", nullptr},
        {"set x 5; is_empty x", 0, "0", nullptr},
        {"set x {}; is_empty x", 0, "1", nullptr},
        {"array create a; is_empty a", 0, "1", nullptr},
        {"array set a {x 1}; is_empty a", 0, "0", nullptr},
        {"array set a {x {}}; is_empty a(x)", 0, "1", nullptr},
        {"array set a {x 1}; is_empty a(z)", 0, "0", nullptr},
        // is_set joins its words into one name.
        {"set ab 1; is_set a b", 0, "1", nullptr},
        {"is_set nothing", 0, "0", nullptr},
        {"array set a {Key 1} -nocase; is_set a(KEY) -nocase", 0, "1", nullptr},
        {"array set a {Key 1}; is_set a(KEY)", 0, "0", nullptr},
        // is_numeric: number characters with at most one point.
        {"is_numeric 1,5 -comma", 0, "1", nullptr},
        {"is_numeric 1,5", 0, "0", nullptr},
        {"is_numeric 1.2.3", 0, "0", nullptr},
        {"is_numeric -12.5", 0, "1", nullptr},
        {"is_numeric {}", 0, "0", nullptr},
        {"is_null {}", 0, "1", nullptr},
        {"is_null x", 0, "0", nullptr},
        {"const c 1; is_const c", 0, "1", nullptr},
        {"set c 1; is_const c", 0, "0", nullptr},
        {"is_const", 0, "0", nullptr},
        {"is_pointer", 0, "0", nullptr},
        {"set p 1; is_pointer p", 0, "0", nullptr},
        {"array create a; is_array a", 0, "1", nullptr},
        {"set a 1; is_array a", 0, "0", nullptr},
        {"proc p {} {}; is_proc p", 0, "1", nullptr},
        {"is_proc set", 0, "0", nullptr},
        {"is_static x", 0, "0", nullptr},
        {"setresult hello", 0, "hello", nullptr},
    });
}

// item falls back to its default when the variable is missing, not when the value is `{}`, which
// comes back as an empty string. With -literal the word itself is the value, so an empty word
// takes the default. type judges a word that names no variable by its own text, hence `type 12` is
// an integer. chain follows values as names: a holds b, b holds c, and c names nothing, so the
// answer is c; -depth 1 stops at b.
TEST(VarTests, ItemTypeChainVarname) {
    expectScriptCases({
        {"item x dflt", 0, "dflt", nullptr},
        {"item x", 0, "", nullptr},
        {"set x 7; item x dflt", 0, "7", nullptr},
        {"set x {{}}; item x dflt", 0, "", nullptr},
        {"item {} dflt -literal", 0, "dflt", nullptr},
        {"item abc dflt -literal", 0, "abc", nullptr},
        {"item {} -literal", 0, "", nullptr},
        {"array set x {a 1}; type x", 0, "array", nullptr},
        {"array set x {a 1} -const; type x", 0, "const array", nullptr},
        {"set x 12; type x", 0, "integer", nullptr},
        {"const x 12; type x", 0, "const", nullptr},
        {"type hello", 0, "string", nullptr},
        {"type 12", 0, "integer", nullptr},
        {"type 1.5", 0, "float", nullptr},
        {"set x 12; type x -var", 0, "undefined", nullptr},
        {"set a b; set b c; chain a", 0, "c", nullptr},
        {"set a b; set b c; chain a {} -depth 1", 0, "b", nullptr},
        {"chain nothing dflt", 0, "dflt", nullptr},
        // Names that lead back to themselves end the walk.
        {"set a b; set b a; chain a", 0, "a", nullptr},
        {"set a a; chain a", 0, "a", nullptr},
        {"varname ::a(3)", 0, "a", nullptr},
        {"varname abc", 0, "abc", nullptr},
        {"varname {}", 0, "", nullptr},
    });
    YarelScript script;
    // Without a default to fall back on, the same missing name is a failure with an empty result.
    ScriptOutcome r = script.run("chain nothing");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.result, "");
    // Called without words these commands give status 6, unlike is_const and is_pointer, which
    // answer 0 with status 0 in the table above.
    for (const char* s : {"is_empty", "is_set", "is_numeric", "item", "type", "chain", "varname", "inspect",
                          "setresult"})
        EXPECT_EQ(script.run(s).status, 6) << s;
}

// A named but missing variable is an error here, whereas is_pointer with no word at all just
// answers 0. The search covers part of the message, so text after it does not matter.
TEST_F(VarTestsTest, IsPointerOfAMissingVariableFails) {
    ScriptOutcome r = run("is_pointer nothing");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(var("errorMsg").find("is_pointer: Variable 'nothing' not found"), std::string::npos);
}

TEST_F(VarTestsTest, StaticVariablesAreSeen) {
    // is_static has to run inside the procedure, where the static is visible; as the last command,
    // its answer becomes the result of p.
    ASSERT_EQ(run("proc p {} {static s 1; is_static s}").status, 0);
    ScriptOutcome r = run("p");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1");
}

// The listings run inside procedures so that they cover the frame of the call and not whatever the
// root frame holds. Names come newest first: alpha, beta, gamma are listed as `gamma beta alpha`.
TEST_F(VarTestsTest, VarsListsAndCounts) {
    ASSERT_EQ(run("proc p {} {set alpha 1; set beta 2; const gamma 3; vars -list -all}").status, 0);
    EXPECT_EQ(run("p").result, "gamma beta alpha");
    // A name with a blank is braced, so the result can still be read as a list.
    ASSERT_EQ(run("proc q {} {set alpha 1; set {two words} 2; vars -list}").status, 0);
    EXPECT_EQ(run("q").result, "{two words} alpha");
    // The pattern ignores case: `A*` finds alpha and leaves beta out.
    ASSERT_EQ(run("proc r {} {set alpha 1; set beta 2; vars -list A*}").status, 0);
    EXPECT_EQ(run("r").result, "alpha");
    ASSERT_EQ(run("proc s {} {set alpha 1; vars -const}").status, 0);
    // With no match the count is 0, and the printed hint repeats the options that were given.
    ScriptOutcome none = run("s");
    EXPECT_EQ(none.result, "0");
    EXPECT_NE(none.output.find("<no matches found> (try: vars -const)\r\n"), std::string::npos) << none.output;
    ASSERT_EQ(run("proc t {} {set alpha 12; vars}").status, 0);
    // Without -list the names are printed and the result is the number of variables, here 1. The
    // procedure called from the root runs at level 1.
    ScriptOutcome listing = run("t");
    EXPECT_EQ(listing.result, "1");
    EXPECT_NE(listing.output.find("Defined variables at level 1\r\n"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("integer   alpha                12"), std::string::npos) << listing.output;
    EXPECT_EQ(run("proc u {} {set alpha 1; vars -quiet}; u").output, "");
    // top exists in the root frame alone, so finding it from inside w proves that -level 0 changed
    // the frame.
    EXPECT_EQ(run("set top 1; proc w {} {vars -list top -level 0}; w").result, "top");
}

TEST_F(VarTestsTest, ListingOptionsChooseTheFrameAndTheNameWidth) {
    // This run defines the procedures and sets one root variable; the listings come from the calls
    // below.
    ASSERT_EQ(run("set a_really_long_global_name 1; "
                  "proc p {} {set a_really_long_local_name 3; const c 2; walk -level 0}; "
                  "proc q {} {set a_really_long_local_name 3; const c 2; vars -wide}; "
                  "proc r {} {set a_really_long_local_name 3; vars}; "
                  "proc s {} {set k 1; const c 2; setresult [vars -list -auto]|[vars -list -const]|[vars -list -all]}; "
                  "proc t {} {set a_really_long_global_name local; type ::a_really_long_global_name}")
                  .status,
              0);
    // -level 0 walks the root frame from inside a procedure.
    ScriptOutcome walked = run("p");
    EXPECT_NE(walked.output.find("walk: Level 0\r\n"), std::string::npos) << walked.output;
    // walk keeps 20 characters of a long name and adds three dots, filling a 23-character column.
    EXPECT_NE(walked.output.find("a_really_long_global...'1'\r\n"), std::string::npos) << walked.output;
    EXPECT_EQ(walked.output.find("a_really_long_local"), std::string::npos) << walked.output;
    // -wide prints a long name in full, the default cuts it after 19 characters.
    EXPECT_NE(run("q").output.find("a_really_long_local_name 3"), std::string::npos);
    // Here 19 characters and two dots make 21, the width to which short names such as alpha are
    // padded.
    EXPECT_NE(run("r").output.find("a_really_long_local..3"), std::string::npos);
    // The three listings are joined by bars: -auto finds k, -const finds c, and -all gives both,
    // newest first.
    EXPECT_EQ(run("s").result, "k|c|c k");
    // A "::" name is looked up in the root frame only.
    EXPECT_EQ(run("t").result, "integer");
}

TEST_F(VarTestsTest, InspectAndWalkPrintTheRecords) {
    // A missing variable is not an error for inspect: the status stays 0 and the result 0 tells
    // the caller.
    ScriptOutcome missing = run("inspect nothing");
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.result, "0");
    // The value ends in an unprintable byte, which the listing must show as a dot. The word after
    // the name comes back in parentheses on the heading line.
    ScriptOutcome r = run("set x hello\x01; inspect x note");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1");
    // The match stops at `0x` because the address differs from run to run.
    EXPECT_NE(r.output.find("INSPECT Var 'x' at 0x"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" (note)\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("Name:           'x'\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("Value:          'hello.'\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("Type:            0 (auto)\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("Subscript:      '<NULL>'...\r\n"), std::string::npos);
    EXPECT_EQ(run("array set a {k 1}; inspect a(k)").result, "1");

    ASSERT_EQ(run("proc p {} {set first 1; const second 2; set a_very_long_variable_name_here 3; walk}").status, 0);
    ScriptOutcome w = run("p");
    EXPECT_EQ(w.status, 0);
    EXPECT_NE(w.output.find("walk: Level 1\r\n\r\n    Type Address   Name"), std::string::npos) << w.output;
    EXPECT_NE(w.output.find("   const 0x"), std::string::npos);
    EXPECT_NE(w.output.find("a_very_long_variable..."), std::string::npos);
    EXPECT_NE(w.output.find("first                  '1'\r\n"), std::string::npos);
    // The number limits how many records are printed. The newest comes first, so `walk 1` shows
    // second and not first.
    ASSERT_EQ(run("proc q {} {set first 1; set second 2; walk 1}").status, 0);
    ScriptOutcome one = run("q");
    EXPECT_EQ(one.output.find("first"), std::string::npos) << one.output;
    EXPECT_NE(one.output.find("second"), std::string::npos);
}

}  // namespace
