/*
 * Exercises helpers that grow, shrink and free heap strings and arrays of heap strings through a
 * pointer to the caller's holder. A call may replace the block behind the holder, so the tests
 * read the holder again afterwards instead of relying on an earlier pointer. The string tests
 * release their text with free_dynamic, while most array tests leave that to a small owner whose
 * destructor calls argv_free. For arrays, the slot pointer and its count travel together and must
 * agree at every call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/heap_strings.h"

namespace {

// Holds a string array and frees it at the end of a test.
struct Array {
    // Must stay in step with count, which the destructor passes to argv_free. argv_append returns
    // the new count, so tests assign it back; argv_remove updates it through a pointer.
    char** slots = nullptr;
    int count = 0;
    ~Array() { argv_free(&slots, count); }
    std::vector<std::string> contents() const {
        std::vector<std::string> out;
        // Null slots get a marker, because building a std::string from a null pointer is undefined
        // and an empty string would look the same as a missing one.
        for (int i = 0; i < count; i++) out.push_back(slots[i] ? slots[i] : "<null>");
        return out;
    }
};

using Strings = std::vector<std::string>;

}  // namespace

TEST(HeapStrings, StrcatDynamicAppendsBoundedOrWholeText) {
    struct Case {
        const char* start;  // null: empty holder
        const char* add;
        // A positive n is an upper bound that still stops at the terminator: 3 takes "abc", 10
        // takes all six letters. Zero or a negative n means the whole text.
        int n;
        const char* expected;
    } cases[] = {
        {"x", "abcdef", 3, "xabc"},
        {"x", "abcdef", 10, "xabcdef"},
        {"x", "abcdef", 0, "xabcdef"},
        {"x", "abcdef", -5, "xabcdef"},
        {nullptr, "abcdef", 2, "ab"},
        {nullptr, "", 0, ""},
        {"keep", "", 4, "keep"},
    };
    for (const Case& c : cases) {
        char* s = c.start ? strdup(c.start) : nullptr;
        char* r = strcat_dynamic(&s, c.add, c.n);
        // Holds even for a null holder with empty text: the result is an allocated "", not null.
        ASSERT_NE(s, nullptr) << c.add << " " << c.n;
        EXPECT_EQ(r, s);
        EXPECT_STREQ(s, c.expected) << "add '" << c.add << "' n " << c.n;
        free_dynamic(&s);
    }
}

TEST(HeapStrings, StrcatDynamicReadsOnlyNBytesOfUnterminatedText) {
    const char raw[3] = {'p', 'q', 'r'};  // no terminator
    char* s = nullptr;
    // n equals the array size, so looking for a terminator first would read past raw.
    strcat_dynamic(&s, raw, 3);
    EXPECT_STREQ(s, "pqr");
    free_dynamic(&s);
}

TEST(HeapStrings, StrcatDynamicNullAddKeepsHolder) {
    char* s = nullptr;
    EXPECT_EQ(strcat_dynamic(&s, nullptr, 0), nullptr);
    EXPECT_EQ(s, nullptr);
    s = strdup("ab");
    char* before = s;
    EXPECT_EQ(strcat_dynamic(&s, nullptr, 0), before);
    EXPECT_STREQ(s, "ab");
    free_dynamic(&s);
}

TEST(HeapStrings, StrcatDynamicOfItsOwnText) {
    char* s = strdup("abc");
    // The source lies inside the block being grown, so its bytes must still be readable after any
    // move of that block.
    strcat_dynamic(&s, s, 0);
    EXPECT_STREQ(s, "abcabc");
    // Offset 4 of "abcabc" is "bc", which gives "abcabcbc".
    strcat_dynamic(&s, s + 4, 0);
    EXPECT_STREQ(s, "abcabcbc");
    free_dynamic(&s);
}

TEST(HeapStrings, StrcatcharBuildsTextByteByByte) {
    char* s = nullptr;
    for (char c : std::string("hello")) strcatchar_dynamic(&s, c);
    EXPECT_STREQ(s, "hello");
    EXPECT_EQ(std::strlen(s), 5u);
    free_dynamic(&s);
}

TEST(HeapStrings, FreeDynamicNullsTheHolderOnce) {
    char* s = nullptr;
    EXPECT_EQ(free_dynamic(&s), nullptr);
    s = strdup("x");
    EXPECT_EQ(free_dynamic(&s), nullptr);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(free_dynamic(&s), nullptr);  // second call frees nothing
}

TEST(HeapStrings, ArgvAppendCopiesAndLimits) {
    char a[] = "alpha", b[] = "beta";
    char* src[] = {a, b};

    Array arr;
    arr.count = argv_append(&arr.slots, arr.count, src, 1, 0);
    ASSERT_EQ(arr.count, 1);
    EXPECT_NE(arr.slots[0], a);  // a copy, not the caller's string
    EXPECT_EQ(arr.contents(), Strings({"alpha"}));

    arr.count = argv_append(&arr.slots, arr.count, src, 2, 0);
    EXPECT_EQ(arr.contents(), Strings({"alpha", "alpha", "beta"}));

    // The limit takes only as many as fit.
    arr.count = argv_append(&arr.slots, arr.count, src, 2, 4);
    // Three entries under a limit of 4 leave room for one, so only the first source string is
    // taken.
    EXPECT_EQ(arr.contents(), Strings({"alpha", "alpha", "beta", "alpha"}));

    // Refusals leave everything as it is.
    struct Refusal {
        // A max of 0 means no limit, but a negative one refuses. In the last case the array
        // already holds 4.
        int n, max;
    } refusals[] = {{0, 0}, {-1, 0}, {2, -1}, {1, 4}};
    for (const Refusal& r : refusals) {
        EXPECT_EQ(argv_append(&arr.slots, arr.count, src, r.n, r.max), 4) << r.n << " " << r.max;
    }
    EXPECT_EQ(arr.contents(), Strings({"alpha", "alpha", "beta", "alpha"}));
    // Without a holder the result is 0, not the count passed in.
    EXPECT_EQ(argv_append(nullptr, 3, src, 1, 0), 0);
}

TEST(HeapStrings, ArgvAppendNullEntriesAndNullSource) {
    char a[] = "a";
    char* src[] = {nullptr, a};
    Array arr;
    arr.count = argv_append(&arr.slots, 0, src, 2, 0);
    EXPECT_EQ(arr.contents(), Strings({"<null>", "a"}));

    // Growing by null slots keeps copies of the old strings.
    char* old_slot = arr.slots[1];
    arr.count = argv_append(&arr.slots, arr.count, nullptr, 2, 0);
    EXPECT_EQ(arr.contents(), Strings({"<null>", "a", "<null>", "<null>"}));
    EXPECT_NE(arr.slots[1], old_slot);  // copied while the old one still lived

    // With 0 < max < count only the first max old strings survive.
    char* three[] = {a, a, a};
    Array b;
    b.count = argv_append(&b.slots, 0, three, 3, 0);
    // The count still becomes 3 + 1 = 4; the third string is dropped and its slot reads as null.
    b.count = argv_append(&b.slots, b.count, nullptr, 1, 2);
    EXPECT_EQ(b.contents(), Strings({"a", "a", "<null>", "<null>"}));

    // A null holder is not grown without a source.
    char** none = nullptr;
    EXPECT_EQ(argv_append(&none, 0, nullptr, 3, 0), 0);
    EXPECT_EQ(none, nullptr);
}

TEST(HeapStrings, ArgvRemoveMovesLastIntoGap) {
    char a[] = "a", b[] = "b", c[] = "c", d[] = "d";
    char* src[] = {a, b, c, d};
    struct Case {
        const char* name;
        // Nonzero ignores case, so "B" removes "b" only when this is 1.
        int16_t nocase;
        Strings expected;
    } cases[] = {
        {"b", 0, {"a", "d", "c"}},
        {"B", 0, {"a", "b", "c", "d"}},
        {"B", 1, {"a", "d", "c"}},
        {"d", 0, {"a", "b", "c"}},
        {"", 0, {"a", "b", "c", "d"}},
        {nullptr, 0, {"a", "b", "c", "d"}},
        {"zz", 1, {"a", "b", "c", "d"}},
    };
    for (const Case& k : cases) {
        Array arr;
        arr.count = argv_append(&arr.slots, 0, src, 4, 0);
        // Returns the remaining count, which stays 4 when nothing matches. Removing "b" at index 1
        // puts "d" there, so order is not kept.
        int result = argv_remove(&arr.slots, &arr.count, k.name, k.nocase);
        EXPECT_EQ(result, static_cast<int>(k.expected.size())) << (k.name ? k.name : "null");
        EXPECT_EQ(arr.contents(), k.expected) << (k.name ? k.name : "null");
    }
}

TEST(HeapStrings, ArgvRemoveOfOnlyEntryEmptiesTheHolder) {
    char a[] = "only";
    char* src[] = {a};
    Array arr;
    arr.count = argv_append(&arr.slots, 0, src, 1, 0);
    EXPECT_EQ(argv_remove(&arr.slots, &arr.count, "only", 0), 0);
    EXPECT_EQ(arr.count, 0);
    EXPECT_EQ(arr.slots, nullptr);
    // The removed entry leaves an array that takes new entries normally.
    arr.count = argv_append(&arr.slots, arr.count, src, 1, 0);
    EXPECT_EQ(arr.contents(), Strings({"only"}));
}

TEST(HeapStrings, ArgvFreeAlwaysNullsTheHolder) {
    char** none = nullptr;
    // The count of 5 must not be used to walk a null array.
    argv_free(&none, 5);
    EXPECT_EQ(none, nullptr);
    char a[] = "x";
    // The null in the middle checks that freeing copes with empty slots and goes on to the last
    // one.
    char* src[] = {a, nullptr, a};
    char** arr = nullptr;
    int count = argv_append(&arr, 0, src, 3, 0);
    argv_free(&arr, count);
    EXPECT_EQ(arr, nullptr);
}

TEST(HeapStrings, ArgvAllocMakesNullOrZeroedSlots) {
    char** arr = nullptr;
    EXPECT_EQ(argv_alloc(&arr, 0, 8), nullptr);
    EXPECT_EQ(argv_alloc(&arr, -3, 8), nullptr);

    // Length 0 yields an array of null slots, whereas a positive length gives each slot its own
    // zeroed buffer.
    ASSERT_NE(argv_alloc(&arr, 3, 0), nullptr);
    for (int i = 0; i < 3; i++) EXPECT_EQ(arr[i], nullptr);
    argv_free(&arr, 3);

    ASSERT_NE(argv_alloc(&arr, 2, 5), nullptr);
    for (int i = 0; i < 2; i++) {
        ASSERT_NE(arr[i], nullptr);
        // The bound includes index 5, the terminator byte beyond the 5 requested.
        for (int j = 0; j <= 5; j++) EXPECT_EQ(arr[i][j], 0);
        std::memcpy(arr[i], "12345", 5);  // each slot holds 5 bytes plus terminator
    }
    // memcpy wrote no terminator, so this comparison relies on the zeroed sixth byte.
    EXPECT_STREQ(arr[1], "12345");
    argv_free(&arr, 2);
}
