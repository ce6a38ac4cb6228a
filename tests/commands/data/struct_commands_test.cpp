// Structures: creating them from field lists, their members through ->,
// =>, $s.m, incr and $a(i).member, new, copy, clear, elements and unset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "commands/data/struct_commands.h"
#include "interp/options.h"
#include "tests/kit/script_cases.h"

namespace {

// Runs the structure commands as script text and checks status, result, errorMsg and, in places,
// the interpreter's variable records. Table rows reuse names such as p, so each row needs a state
// without the previous row's variables; tests that hold one YarelScript run their lines against
// shared state, and their order matters. A structure is a variable holding its block's address in
// decimal, with a further variable for each member's address. The helper below turns such text
// into an integer for offset sums and gives 0 when no number is found.
uint64_t number(const std::string& text) { return strtoull(text.c_str(), nullptr, 10); }

}  // namespace

TEST(StructCommands, CreateGivesTheBlockAndPacksTheMembers) {
    YarelScript script;
    ScriptOutcome r = script.run("struct point {x 4 y 4}");
    ASSERT_EQ(r.status, 0);
    const uint64_t block = number(r.result);
    EXPECT_NE(block, 0u);
    // The variable holds the same address text that the command returned, so the structure's value
    // can be passed on as a number.
    EXPECT_EQ(script.var("point"), r.result);
    EXPECT_EQ(script.run("struct size point").result, "8");
    EXPECT_EQ(script.run("struct elements point").result, "point.x point.y ");
    // This option does not print the declared widths: it gives 8 for both members, although the
    // record of point.y below has size 4.
    EXPECT_EQ(script.run("struct elements point -size").result, "8 8 ");
    // With 4-byte x at offset 0, y follows directly at offset 4. The listing ends with a blank
    // after the last entry, so the expected text needs it too.
    EXPECT_EQ(script.run("struct elements point -value").result,
              std::to_string(block) + " " + std::to_string(block + 4) + " ");
    yarelVar* s = yarelGetVar(script.interp(), "point", -1);
    yarelVar* y = yarelGetVar(script.interp(), "point.y", -1);
    // The asserts stop the test here, because the checks below read through both pointers.
    ASSERT_NE(s, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(s->type, YAREL_VAR_STRUCT);
    EXPECT_EQ(s->size, 8);
    EXPECT_EQ(y->type, YAREL_VAR_FIELD);
    EXPECT_EQ(y->size, 4);
    EXPECT_EQ(y->is_pointer, 1);
    // A member's own value is the decimal address of its bytes, not their content; is_pointer
    // marks that reading must go through it.
    EXPECT_EQ(number(y->val), block + 4);
    // A new structure is zeroed.
    EXPECT_EQ(script.run("-> point.x").result, "");

    // An explicit size may exceed the sum of the fields: a and b take 8 of the 16 bytes, and the
    // layout still starts at the block's first byte.
    ScriptOutcome rec = script.run("struct create rec 16 {a 4 b 4}");
    ASSERT_EQ(rec.status, 0);
    EXPECT_EQ(script.run("struct size rec").result, "16");
    EXPECT_EQ(number(script.var("rec.a")), number(rec.result));
    EXPECT_EQ(number(script.var("rec.b")), number(rec.result) + 4);
}

TEST(StructCommands, FieldListsAndTheirMessages) {
    // Fields may stand on one line or on a line each, and blanks, tabs and newlines all separate
    // them. An explicit size is a lower bound check: 3 holds a 2-byte field, while 4 cannot hold 4
    // + 4. Status 6 marks too few words, status 1 a command that ran and failed.
    expectScriptCases({
        {"struct p {a 1 b 2 c 3}; struct size p", 0, "6", nullptr},
        {"struct p {\n  a 1\n  b 2\n}; struct elements p", 0, "p.a p.b ", nullptr},
        {"struct p {a\t3}; struct size p", 0, "3", nullptr},
        {"struct p {a 4 b}; struct elements p", 0, "p.a ", nullptr},  // an odd line is one definition
        {"struct create p 3 {a 2}; struct size p", 0, "3", nullptr},
        {"struct create p 4 {a 4 b 4}", 1, "", nullptr},
        {"struct create rec", 6, "", nullptr},
        {"struct rec", 6, "", nullptr},
    });
    // In the first row the brace after b already closes the field list, so 4} arrives as a word of
    // its own and is the field named in the message. A size of 0 and a size that is no number end
    // in the same syntax error.
    expectErrorMessages({
        {"struct p {a 4 b} 4}", "struct create 'p': field '4}' contains illegal {, } or \" at level 0 in root\r\n"},
        {"struct p {x}", "struct create 'p': field 'x' missing arg at level 0 in root\r\n"},
        {"struct p {x 0}", "struct create: Syntax error in struct 'p' field => 'x 0' at level 0 in root\r\n"},
        {"struct p {x abc}", "struct create: Syntax error in struct 'p' field => 'x abc' at level 0 in root\r\n"},
        {"struct p {}", "struct: Failed to parse struct field(s) at level 0 in root\r\n"},
        {"struct create p 4 {a 4 b 4}", "Combined struct fields '8' exceed struct size '4' at level 0 in root\r\n"},
        {"set v 1; struct v {x 4}", "struct: Variable 'v' already exists at level 0 in root\r\n"},
        {"struct p {x 4 x 4}", "struct create: Member variable 'x 4' already exists at level 0 in root\r\n"},
    });
    // Messages that only verbose output reports.
    YarelScript script;
    // The value is set from C++ so that the lone quote reaches the field list without passing
    // through the script parser first.
    ASSERT_EQ(yarelSetOrGetVar(script.interp(), "f", "x\" 4", 1), 0);
    EXPECT_EQ(script.run("struct p $f").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "struct create 'p': field 'x\" 4' contains illegal {, } or \" at level 0 in root\r\n");
    // Four words make two definitions: a 4 is accepted, and the message names only the second
    // pair, b} 4.
    ASSERT_EQ(yarelSetOrGetVar(script.interp(), "f", "a 4 b} 4", 1), 0);
    EXPECT_EQ(script.run("struct p $f").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "struct create 'p': field 'b} 4' contains illegal {, } or \" at level 0 in root\r\n");
    // Without this the text of the previous failure would still be in errorMsg, and the checks for
    // an unset variable below could not tell whether anything was written.
    script.run("unset errorMsg");
    // opt_verbose is global, not part of the script object, so it stays 0 until it is set again
    // below. The checks in between are EXPECTs, which continue after a mismatch and so reach that
    // line.
    opt_verbose = 0;
    EXPECT_EQ(script.run("set v 1; struct v {x 4}").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "<unset>");
    EXPECT_EQ(script.run("struct create p 4 {a 4 b 4}").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "<unset>");
    // A failed structure leaves nothing behind.
    opt_verbose = 1;
    // The first x is valid and only the second one fails, so both q and the q.x already defined
    // have to be gone afterwards.
    EXPECT_EQ(script.run("struct q {x 4 x 4}").status, 1);
    EXPECT_EQ(script.var("q"), "<unset>");
    EXPECT_EQ(script.var("q.x"), "<unset>");
}

TEST(StructCommands, InitTextGoesIntoEveryMember) {
    // The init text is not spread over the block: each member takes it from its first character,
    // cut to the member's width. So abcdef gives abc in 3 bytes, and xy fills a and b alike.
    expectScriptCases({
        {"struct s {n 3} -init abcdef; -> s.n", 0, "abc", nullptr},
        {"struct s {a 2 b 2} -init xy; set r \"[-> s.a] [-> s.b]\"", 0, "xy xy", nullptr},
        {"struct s {a 4 b 4} -init x; set r \"[-> s.a] [-> s.b]\"", 0, "x x", nullptr},
        {"struct create s 8 {a 2} -init hello; -> s.a", 0, "he", nullptr},
    });
}

TEST(StructCommands, MembersAreWrittenAndRead) {
    YarelScript script;
    ASSERT_EQ(script.run("struct point {x 4 y 4}").status, 0);
    // Reading the variable itself gives the member's address, while $point.x and -> in a script
    // give the content. The address is kept to show that => returns it.
    const std::string x_address = script.var("point.x");
    // Five characters go into a 4-byte member: hell is stored with no room for a terminator, so a
    // read has to stop at the member's width.
    ScriptOutcome w = script.run("=> point.x hello");
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.result, x_address);
    EXPECT_EQ(script.run("-> point.x").result, "hell");
    EXPECT_EQ(script.run("set r $point.x").result, "hell");
    // The shorter value must not leave the ll of hell behind it.
    EXPECT_EQ(script.run("=> point.x hi; -> point.x").result, "hi");
    EXPECT_EQ(script.run("=> point.x abc 1; -> point.x").result, "a");
    // A length above the value's copies only the value; the rest is zero.
    EXPECT_EQ(script.run("=> point.x ab 4; binary memcpy v $point 4; binary tohex v -var").result, "61620000");
    EXPECT_EQ(script.run("struct set point.y yy; struct item point.y").result, "yy");
    // With no value given, struct set reads the member instead of writing it.
    EXPECT_EQ(script.run("struct set point.y").result, "yy");
    // incr and decr work on the number stored as text in the member, not on its address: 5 becomes
    // 6, and 6 less 10 gives -4.
    EXPECT_EQ(script.run("=> point.y 5; incr point.y").result, "6");
    EXPECT_EQ(script.run("-> point.y").result, "6");
    EXPECT_EQ(script.run("decr point.y 10").result, "-4");
    EXPECT_EQ(script.run("set r \"<$point.y>\"").result, "<-4>");
    // The member still holds a, b and two zero bytes from the write above. With the low byte first
    // that is 97 + 98 * 256 = 25185.
    EXPECT_EQ(script.run("struct ofaddressb point.x").result, "25185");  // "ab" read as an integer

    // The prefix tells which step refused: a name without a dot is reported under the command's
    // own name, a failed lookup under struct item when reading and struct put when writing.
    expectErrorMessages({
        {"-> point", "struct ->: Member field 'point' is invalid (Requires .) at level 0 in root\r\n"},
        {"struct point {x 4}; -> point.z", "struct item: struct member 'z' not found at level 0 in root\r\n"},
        {"-> nosuch.x", "struct item: struct variable 'nosuch' not found at level 0 in root\r\n"},
        {"=> point 1", "struct =>: Member field 'point' is invalid (Requires .) at level 0 in root\r\n"},
        {"struct point {x 4}; => point.x abc 0",
         "struct =>: Invalid struct member length '0' at level 0 in root\r\n"},
        {"=> nosuch.x 1", "struct put: Struct variable 'nosuch' not found at level 0 in root\r\n"},
        {"set v 1; => v.x 1", "=> v.x: Unexpected error at level 0 in root\r\n"},
        {"struct point {x 4}; => point.z 1", "struct put: Struct member 'point.z' not found at level 0 in root\r\n"},
        {"struct point {x 4}; struct set point", "struct set: Member field 'point' is invalid (Requires .) at level 0 in root\r\n"},
    });
    // A single member cannot be unset; members go away only with their structure, as the unset
    // test below shows.
    expectStatuses({{"=> point.x", 6}, {"->", 6}, {"struct point {x 4}; unset point.x", 1}});
}

TEST(StructCommands, StructuresInProceduresArraysAndTheRootFrame) {
    // A structure made in a procedure ends with that procedure, while the :: prefix reaches the
    // root frame from inside one. In the last row a(1) holds the name point, so $a(1).y is read as
    // point.y and gives 42.
    expectScriptCases({
        {"proc f {} { struct s {x 4}; => s.x ab; return [-> s.x] }; f", 0, "ab", nullptr},
        {"proc f {} { struct s {x 4} }; f; info exists s", 0, "0", nullptr},
        {"struct ::g {x 4}; proc f {} { => ::g.x hi; return $::g.x }; f", 0, "hi", nullptr},
        {"struct ::g {x 4}; => ::g.x yo; proc f {} { return [-> ::g.x] }; f", 0, "yo", nullptr},
        {"struct point {x 4 y 4}; => point.y 42; set a(1) point; set r $a(1).y", 0, "42", nullptr},
    });
}

TEST(StructCommands, NewMakesAnEmptyStructureOfTheSameShape) {
    YarelScript script;
    ASSERT_EQ(script.run("struct point {x 4 y 4}; => point.x abc").status, 0);
    // The result of the set before it survives, which shows that new leaves the interpreter's
    // result alone.
    ScriptOutcome r = script.run("set keep same; new point copy1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "same");
    EXPECT_EQ(script.run("struct elements copy1").result, "copy1.x copy1.y ");
    EXPECT_EQ(script.run("struct size copy1").result, "8");
    // Only the layout is taken over: point.x holds abc, but the new block starts empty.
    EXPECT_EQ(script.run("-> copy1.x").result, "");
    EXPECT_EQ(script.run("new point copy1").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "new: Variable 'copy1' already exists at level 0 in root\r\n");
    EXPECT_EQ(script.run("new ::point copy2; struct elements copy2").result, "copy2.x copy2.y ");

    // struct copy: the whole block.
    ScriptOutcome c = script.run("struct copy copy1 point");
    EXPECT_EQ(c.status, 0);
    // The result is the number of bytes copied, the full block of 4 + 4.
    EXPECT_EQ(c.result, "8");
    EXPECT_EQ(script.run("-> copy1.x").result, "abc");

    expectErrorMessages({
        {"new nosuch c", "new: Source template 'nosuch' not found at level 0 in root\r\n"},
        {"set t 1; new t c", "new: Source template 't' not found at level 0 in root\r\n"},
        {"const k 1; struct p {x 4}; new p k", "new: Constant 'k' already exists at level 0 in root\r\n"},
    });
    expectStatuses({{"new point", 6}});
}

TEST(StructCommands, CopyAndClear) {
    YarelScript script;
    ASSERT_EQ(script.run("struct a {x 4 y 4}; struct b {x 4 y 4}; struct c {x 4}").status, 0);
    // The source may be a bare address. The variable's text has eight characters and a terminator,
    // enough for the eight bytes that a takes.
    EXPECT_EQ(script.run("set src abcdefgh; struct copy a [addressofb src]").result, "8");
    EXPECT_EQ(script.run("set r \"[-> a.x] [-> a.y]\"").result, "abcd efgh");
    // $a expands to the block's address, so this copies by number where a plain a would copy by
    // name.
    EXPECT_EQ(script.run("struct copy b $a; -> b.y").result, "efgh");
    ScriptOutcome cleared = script.run("set keep k; struct clear a");
    EXPECT_EQ(cleared.status, 0);
    EXPECT_EQ(cleared.result, "k");
    EXPECT_EQ(script.run("set r \"[-> a.x]|[-> a.y]\"").result, "|");

    // The target is checked before the source: t is refused although x does not exist either.
    // Between two structures the sizes must be equal, so 4 bytes into 8 is an error and not a
    // partial copy.
    expectErrorMessages({
        {"struct copy nosuch x", "struct copy: Target struct 'nosuch' does not exist at level 0 in root\r\n"},
        {"set t 1; struct copy t x", "struct copy: Invalid target struct 't' at level 0 in root\r\n"},
        {"struct a {x 4}; set v 1; struct copy a v", "struct copy: Invalid source struct 'v' at level 0 in root\r\n"},
        {"struct a {x 4}; struct copy a 0", "struct copy: Invalid source struct '0' at level 0 in root\r\n"},
        {"struct a {x 8}; struct c {x 4}; struct copy a c",
         "struct copy: Source struct (4) differs from target (8) at level 0 in root\r\n"},
        {"struct clear nosuch", "struct clear: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"struct size nosuch", "struct size: 'nosuch' not found at level 0 in root\r\n"},
        {"set v 1; struct elements v", "elements: Struct 'v' not found or not a struct at level 0 in root\r\n"},
    });
    expectStatuses({{"struct copy a", 6}, {"struct setb a.x", 6}});
}

TEST(StructCommands, CopyAndClearRefuseMemoryOutsideLiveBlocks) {
    YarelScript script;
    ASSERT_EQ(script.run("struct a {x 4 y 4}; => a.x keep").status, 0);
    // A number given as an address counts only if enough bytes of a live block stand behind it;
    // otherwise the command must fail before it touches memory.
    const char* refused[] = {
        "struct copy a 12345",
        "set p [malloc 4]; struct copy a $p",         // five bytes, not eight
        "set s abc; struct copy a [addressofb s]",    // four readable bytes
        "set p [malloc 8]; free $p; struct copy a $p",  // released
        "set n 12345678; struct clear n",             // a plain variable's number
    };
    for (const char* text : refused) {
        ScriptOutcome r = script.run(text);
        EXPECT_EQ(r.status, 1) << text;
        // The interpreter is shared by the whole loop, so a refused copy that wrote even part of
        // the block would show here.
        EXPECT_EQ(script.run("-> a.x").result, "keep") << text;
    }
    // The refusal is an ordinary script error: catch takes it and the script goes on.
    EXPECT_EQ(script.run("catch {struct copy a 12345}; set after ran").result, "ran");
}

TEST(StructCommands, UnsetRemovesStructuresWithTheirMembers) {
    YarelScript script;
    ASSERT_EQ(script.run("struct point {x 4 y 4}").status, 0);
    EXPECT_EQ(script.run("struct unset point").status, 0);
    EXPECT_EQ(script.var("point"), "<unset>");
    // Members are variables of their own, so removing the structure has to remove them as well.
    EXPECT_EQ(script.var("point.x"), "<unset>");
    EXPECT_EQ(script.var("point.y"), "<unset>");
    EXPECT_EQ(script.run("struct unset nosuch").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "struct unset: Error unsetting 'nosuch' at level 0 in root\r\n");
    EXPECT_EQ(script.run("struct unset nosuch -nocomplain").status, 0);

    ASSERT_EQ(script.run("struct p1 {x 4}; struct p2 {x 4}; struct q {x 4}; set plain 1").status, 0);
    // The pattern p* also fits the variable plain, but only structures are taken; the last check
    // on plain relies on this.
    EXPECT_EQ(script.run("struct unset p* -glob").status, 0);
    EXPECT_EQ(script.var("p1"), "<unset>");
    EXPECT_EQ(script.var("p2.x"), "<unset>");
    EXPECT_NE(script.var("q"), "<unset>");
    EXPECT_EQ(script.run("struct unset Q -glob -nocase").status, 0);
    EXPECT_EQ(script.var("q"), "<unset>");
    EXPECT_EQ(script.var("plain"), "1");

    // clear takes structures away through struct unset.
    ASSERT_EQ(script.run("struct r {x 4}").status, 0);
    EXPECT_EQ(script.run("clear").status, 0);
    EXPECT_EQ(script.var("r"), "<unset>");
    EXPECT_EQ(script.var("r.x"), "<unset>");
}

TEST(StructCommands, DereferenceRunsTheMemberText) {
    // The member's text is run as a command with the remaining words appended. A braced word stays
    // one argument, so show gets x and y z. An empty member runs nothing and succeeds, and an
    // error inside the command comes back as status 1.
    expectScriptCases({
        {"proc show {a b} { return \"$a|$b\" }; struct obj {cmd 16}; => obj.cmd show; =>> obj.cmd x {y z}", 0,
         "x|y z", nullptr},
        {"struct obj {cmd 16}; =>> obj.cmd a b", 0, "", nullptr},
        {"struct obj {cmd 16}; => obj.cmd {error boom}; =>> obj.cmd", 1, "boom", nullptr},
        {"=>> nosuch.cmd", 1, "", nullptr},
    });
}

TEST(StructCommands, ResolveStructMemberReadsOrGivesNull) {
    YarelScript script;
    ASSERT_EQ(script.run("struct point {x 4 y 4}; => point.y abcdef").status, 0);
    // The member name is passed with its leading dot. The 4-byte member has no terminator of its
    // own, yet the returned text has one and belongs to the caller, who frees it.
    char* text = resolveStructMember(script.interp(), "point", ".y");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abcd");
    free(text);
    EXPECT_EQ(resolveStructMember(script.interp(), "point", ".z"), nullptr);
    EXPECT_EQ(resolveStructMember(script.interp(), "nosuch", ".x"), nullptr);
    script.run("set plain 1");
    // A variable that exists but is no structure gives null just like a missing one.
    EXPECT_EQ(resolveStructMember(script.interp(), "plain", ".x"), nullptr);
}

TEST(StructCommands, DumpAndSetbPassTheirWordsOn) {
    YarelScript script;
    ASSERT_EQ(script.run("struct point {x 4}").status, 0);
    // 0x41 is the code of A; the other bytes are still zero, so the member reads as one character.
    EXPECT_EQ(script.run("struct setb point.x 0x41; -> point.x").result, "A");
    ScriptOutcome dump = script.run("struct dump point");
    EXPECT_EQ(dump.status, 0);
    // The dump is looked for in the captured output rather than in the result, and only the name
    // is checked, not the layout.
    EXPECT_NE(dump.output.find("point"), std::string::npos);
}
