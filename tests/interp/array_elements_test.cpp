/*
 * Checks the C++ functions that read, write and resolve array elements, called straight on the
 * fixture's interpreter without a script command. The tests fill the interpreter with
 * yarelArraySet and set_var and read it back through get() or resolved(), which turn a miss or a
 * null into a visible word. Return values run in opposite senses: the setters give 0 for success,
 * the getters a non-zero value for a hit. Refusals are seen in that value and, for some, in
 * error_msg().
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "host/command_libraries.h"
#include "interp/yarel.h"
#include "support/hash_table.h"
#include "tests/kit/script_cases.h"

namespace {

class ArrayInterp : public CoreInterpTest {
protected:
    std::string get(const char* name, const char* sub, int nocase = 0) {
        // A junk pointer to start with: a miss must set it to null, and one that leaves it alone
        // fails the check below.
        char* v = reinterpret_cast<char*>(1);
        if (!yarelArrayGet(&interp, name, sub, &v, static_cast<int16_t>(nocase))) {
            EXPECT_EQ(v, nullptr);
            return "<missing>";
        }
        return v ? v : "<null>";
    }
    // The resolved text belongs to the caller, so it is copied and then freed; free accepts the
    // null that stands for no value.
    std::string resolved(const char* text) {
        char* v = yarelResolveArrayRef(&interp, text);
        std::string out = v ? v : "<null>";
        free(v);
        return out;
    }
};

}  // namespace

TEST_F(ArrayInterp, GetMissesCleanly) {
    set_var(&interp, "plain", "5", -1);
    ASSERT_EQ(yarelArraySet(&interp, "arr", "k", "v", 0, 0, 0), 0);
    struct Case {
        const char* name;
        const char* sub;
    } cases[] = {{"nosuch", "k"}, {"plain", "k"}, {"arr", ""}, {"arr", nullptr}, {"arr", "other"}, {"", "k"}};
    for (const auto& c : cases) EXPECT_EQ(get(c.name, c.sub), "<missing>") << c.name;
    EXPECT_EQ(get("arr", "k"), "v");
    EXPECT_EQ(get("$arr", "k"), "v");  // a leading $ is skipped
}

TEST_F(ArrayInterp, SetCreatesAndConverts) {
    // A null value is stored as empty text. The last two arguments become is_protected and
    // ignore_case, which the checks on a and x read back.
    ASSERT_EQ(yarelArraySet(&interp, "a", "1", nullptr, 0, 1, 0), 0);
    yarelVar* a = yarelGetVar(&interp, "a", -1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, YAREL_VAR_ARRAY);
    EXPECT_EQ(a->is_protected, 1);
    EXPECT_EQ(a->table->bucket_count(), 250);
    EXPECT_EQ(a->table->size(), 1);
    EXPECT_EQ(get("a", "1"), "");

    set_var(&interp, "x", "5", -1);
    // A plain variable becomes an array on the first element set, and its old text 5 gives way to
    // a marker.
    ASSERT_EQ(yarelArraySet(&interp, "x", "k", "v", 0, 0, 1), 0);
    yarelVar* x = yarelGetVar(&interp, "x", -1);
    EXPECT_EQ(x->type, YAREL_VAR_ARRAY);
    EXPECT_STREQ(x->val, "<array>");
    EXPECT_EQ(x->ignore_case, 1);
    EXPECT_EQ(x->changed, 1);

    EXPECT_EQ(yarelArraySet(&interp, "", "k", "v", 0, 0, 0), 1);
    EXPECT_EQ(yarelArraySet(&interp, "a", "", "v", 0, 0, 0), 1);
}

TEST_F(ArrayInterp, ConstantsAndCase) {
    ASSERT_EQ(yarelArraySet(&interp, "c", "Key", "v", 0, 0, 0), 0);
    EXPECT_EQ(get("c", "KEY"), "<missing>");
    EXPECT_EQ(get("c", "KEY", 1), "v");
    EXPECT_EQ(yarelSetArrayNoCase(&interp, "c"), 0);
    EXPECT_EQ(get("c", "KEY"), "v");

    EXPECT_EQ(yarelSetVarConst(&interp, "c"), 0);
    // A refused write returns 1, reports, and leaves the element as it was; the same write
    // succeeds once the constant flag is cleared.
    EXPECT_EQ(yarelArraySet(&interp, "c", "Key", "changed", 0, 0, 0), 1);
    EXPECT_NE(error_msg().find("Can't assign to const array 'c'"), std::string::npos) << error_msg();
    EXPECT_EQ(get("c", "Key"), "v");
    EXPECT_EQ(yarelClearVarConst(&interp, "c"), 0);
    EXPECT_EQ(yarelArraySet(&interp, "c", "Key", "changed", 0, 0, 0), 0);
    EXPECT_EQ(get("c", "Key"), "changed");

    // The constant flag of a plain variable is not consulted.
    set_var(&interp, "k", "1", -1);
    yarelSetVarConst(&interp, "k");
    EXPECT_EQ(yarelArraySet(&interp, "k", "1", "x", 0, 0, 0), 0);
    EXPECT_EQ(get("k", "1"), "x");

    EXPECT_EQ(yarelSetVarConst(&interp, ""), 1);
    EXPECT_EQ(yarelClearVarConst(&interp, "nosuch"), 1);
    set_var(&interp, "p", "1", -1);
    EXPECT_EQ(yarelSetArrayNoCase(&interp, "p"), 1);
    EXPECT_EQ(yarelSetArrayNoCase(&interp, "nosuch"), 1);
}

TEST_F(ArrayInterp, ReferenceSplitting) {
    yarelArraySet(&interp, "a", "b(c)", "nested", 0, 0, 0);
    yarelArraySet(&interp, "a", "1", "one", 0, 0, 0);
    char* v = nullptr;
    // The name ends at the first parenthesis and the subscript at the last, so a(b(c)) reads
    // element b(c) of a.
    EXPECT_EQ(yarelGetArrayElementRef(&interp, "a(b(c))", &v, 0), 1);
    EXPECT_STREQ(v, "nested");
    EXPECT_EQ(yarelGetArrayElementRef(&interp, "$a(1)", &v, 0), 1);
    EXPECT_STREQ(v, "one");
    // v still points at the text one when the loop begins, so the null check shows that a failed
    // call clears it.
    for (const char* bad : {"a()", "(1)", "a", "a(1"}) {
        EXPECT_EQ(yarelGetArrayElementRef(&interp, bad, &v, 0), 0) << bad;
        EXPECT_EQ(v, nullptr);
    }
    EXPECT_EQ(yarelArraySetRef(&interp, "a()", "x", 0, 0, 0), 1);
    EXPECT_NE(error_msg().find("array: Error in set array"), std::string::npos);
    EXPECT_EQ(yarelArraySetRef(&interp, "a(2)", "two", 0, 0, 0), 0);
    EXPECT_EQ(get("a", "2"), "two");
    EXPECT_EQ(yarelGetArrayVarOfRef(&interp, "a(1)"), yarelGetVar(&interp, "a", -1));
    EXPECT_EQ(yarelGetArrayVarOfRef(&interp, "(1)"), nullptr);
    EXPECT_EQ(yarelGetArrayVarOfRef(&interp, "a"), nullptr);
}

// The subscript is worked out before the lookup: $i becomes 2, and quotes and surrounding blanks
// are dropped. An empty element and a missing one both give null, as does a(2), which has no
// leading $.
TEST_F(ArrayInterp, ResolveReferences) {
    yarelArraySet(&interp, "a", "2", "two", 0, 0, 0);
    yarelArraySet(&interp, "a", "x", "ex", 0, 0, 0);
    yarelArraySet(&interp, "a", "e", "", 0, 0, 0);
    set_var(&interp, "i", "2", -1);
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"$a($i)", "two"}, {"$a(\"x\")", "ex"}, {"$a( x )", "ex"}, {"$a(e)", "<null>"},
        {"$a(9)", "<null>"}, {"$i", "2"},    {"a(2)", "<null>"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolved(c.text), c.want) << c.text;
    // A missing plain name stands for itself after a report.
    EXPECT_EQ(resolved("$nosuch"), "nosuch");
    EXPECT_NE(error_msg().find("array: 'nosuch' not found in the current scope"), std::string::npos);
}
