/*
 * Drives three containers through their public calls and fields: a bounded stack of integers or
 * owned strings, a linked list of keyed nodes, and a text buffer that gathers characters in a
 * chunk before appending them to a heap string. Within a test the calls build on one another, so
 * an expected index, count or text depends on the lines above it and reordering them changes the
 * result. Strings handed out by popstr and detach, and the result built by the chunk functions,
 * belong to the test, which releases them with std::free. The expectations also pin down failure
 * answers such as -1, -2, 0 and null, which callers have to tell apart.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/stack.h"

// ---------------------------------------------------------------- Stack ---

TEST(Stack, CapacityZeroOrLessDefaultsTo100) {
    for (int32_t cap : {0, -7}) {
        Stack s(cap, 0);
        EXPECT_EQ(s.capacity(), 100);
        EXPECT_EQ(s.defaulted, 1);
        EXPECT_EQ(s.is_valid(), 1);
        // A successful push answers the index of the slot it filled, so item i must land at i. The
        // 101st push finds no slot and answers -1.
        for (int i = 0; i < 100; i++) ASSERT_EQ(s.push(i), i);
        EXPECT_EQ(s.push(100), -1);
    }
    Stack given(5, 0);
    EXPECT_EQ(given.capacity(), 5);
    EXPECT_EQ(given.defaulted, 0);
}

TEST(Stack, IntegerPushPopPeekGet) {
    Stack s(2, 0);
    EXPECT_EQ(s.is_empty(), 1);
    // On an empty stack pop and peek answer 0, the same as for a stored 0, so a caller has to ask
    // is_empty or size to tell the two apart.
    EXPECT_EQ(s.pop(), 0);
    EXPECT_EQ(s.peek(), 0);
    EXPECT_EQ(s.push(11), 0);
    EXPECT_EQ(s.push(-22), 1);
    EXPECT_EQ(s.push(33), -1);  // full
    EXPECT_EQ(s.size(), 2);
    EXPECT_EQ(s.get(0), 11);
    EXPECT_EQ(s.get(1), -22);
    EXPECT_EQ(s.get(2), 0);   // index equal to size
    EXPECT_EQ(s.get(-1), 0);
    EXPECT_EQ(s.peek(), -22);
    EXPECT_EQ(s.pop(), -22);
    EXPECT_EQ(s.size(), 1);
    // One of the two slots is free again after the pop, so this -1 can only come from the kind of
    // item and not from a full stack.
    EXPECT_EQ(s.pushstr("text"), -1);  // wrong kind
    s.clear();
    EXPECT_EQ(s.is_empty(), 1);
    EXPECT_EQ(s.push(5), 0);  // slots stay after clear
}

TEST(Stack, StringModeOwnsItsStrings) {
    Stack s(3, 1);
    // The wrong kind of push has its own code here: -2 on a string stack, while pushstr on an
    // integer stack answers -1, the same as when full.
    EXPECT_EQ(s.push(1), -2);
    EXPECT_EQ(s.pushstr(""), -1);
    EXPECT_EQ(s.pushstr(nullptr), -1);
    // The three refused pushes must not have taken a slot, otherwise "first" would not get index 0
    // below.
    EXPECT_EQ(s.size(), 0);

    char original[] = "first";
    EXPECT_EQ(s.pushstr(original), 0);
    original[0] = 'X';  // the stack keeps its own copy
    EXPECT_EQ(s.pushstr("second"), 1);
    EXPECT_EQ(s.pushstr("third"), 2);
    EXPECT_EQ(s.pushstr("fourth"), -1);
    EXPECT_STREQ(s.get_string(0), "first");
    // In string mode peek answers the address of the stored copy as an integer, hence the cast.
    // The stack still owns that text, so it must not be freed here, unlike the result of popstr.
    EXPECT_STREQ(reinterpret_cast<const char*>(s.peek()), "third");

    char* top = s.popstr();
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top, "third");
    std::free(top);  // the caller owns a popped string
    EXPECT_EQ(s.size(), 2);
    // On a string stack pop gives back 0 and not the text. Use popstr when the text is still
    // needed.
    EXPECT_EQ(s.pop(), 0);  // dropping a string frees it
    EXPECT_EQ(s.size(), 1);
    s.clear();  // frees what is left (checked by the leak-checking build)
    EXPECT_EQ(s.popstr(), nullptr);
    EXPECT_EQ(s.pushstr("again"), 0);
}

TEST(Stack, ReleaseZeroesAndReinitWorks) {
    Stack s(4, 1);
    s.pushstr("a");
    s.pushstr("b");
    s.release();
    EXPECT_EQ(s.is_valid(), 0);
    EXPECT_EQ(s.capacity(), 0);
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.string_mode, 0);
    // Release has also cleared string_mode, so the -2 of a string stack no longer applies. With a
    // capacity of 0 the push answers -1, like a full stack.
    EXPECT_EQ(s.push(1), -1);
    EXPECT_EQ(s.init(3, 0), 1);
    EXPECT_EQ(s.capacity(), 3);
    EXPECT_EQ(s.push(7), 0);
    // Re-initialising a live stack drops its items and takes the new size.
    EXPECT_EQ(s.init(0, 1), 1);
    EXPECT_EQ(s.capacity(), 100);
    EXPECT_EQ(s.defaulted, 1);
    EXPECT_EQ(s.size(), 0);
    // Index 0 shows that the 7 pushed before is gone, and the accepted text shows that init also
    // switched the kind of the stack.
    EXPECT_EQ(s.pushstr("fresh"), 0);
}

// -------------------------------------------------------------- KeyList ---

namespace {
// Joins the keys in link order, for example "alpha,beta", with "#" for a key that is not text. It
// follows next and ignores count and tail, so a wrongly joined node shows up as a missing or
// misplaced key. The walk ends only at a null next.
std::string keys_of(const KeyList& list) {
    std::string out;
    for (KeyListNode* n = list.head; n; n = n->next) {
        if (!out.empty()) out += ",";
        out += n->key_text() ? n->key_text() : "#";
    }
    return out;
}
}  // namespace

TEST(KeyList, AddKeyKeepsInsertionOrderAndDuplicates) {
    KeyList list;
    EXPECT_EQ(list.add_key(""), nullptr);
    EXPECT_EQ(list.add_key(nullptr), nullptr);
    KeyListNode* a = list.add_key("alpha");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->key_tag, KEYLIST_TAG_TEXT);
    EXPECT_EQ(a->value_tag, KEYLIST_TAG_NONE);
    list.add_key("beta");
    // Adding a key that is already there answers the existing node, and the count of 2 below
    // confirms that no second "alpha" was made.
    EXPECT_EQ(list.add_key("alpha"), a);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(keys_of(list), "alpha,beta");
    // Wrapping one side in std::string compares the characters; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(list.tail->key_text(), std::string("beta"));
}

TEST(KeyList, ValuesOfBothKinds) {
    KeyList list;
    list.set_int("n", 42);
    list.set_string("s", "text");
    EXPECT_EQ(list.get_value("n"), 42);
    EXPECT_EQ(list.get_string("n"), nullptr);  // an integer is not text
    EXPECT_STREQ(list.get_string("s"), "text");
    // A missing key answers 0, just like a stored 0.
    EXPECT_EQ(list.get_value("missing"), 0);

    // An empty value leaves the old one in place and answers null.
    EXPECT_EQ(list.set_string("s", ""), nullptr);
    EXPECT_STREQ(list.get_string("s"), "text");
    EXPECT_NE(list.set_string("s", "new"), nullptr);
    EXPECT_STREQ(list.get_string("s"), "new");
    // An integer over a text value replaces it.
    list.set_int("s", -3);
    // The count of 2 checked next shows that the new value went into the existing "s" node.
    EXPECT_EQ(list.get_value("s"), -3);
    EXPECT_EQ(list.count, 2);

    EXPECT_EQ(list.key_at(0), list.head->key);
    EXPECT_EQ(list.value_at(0), 42);
    // Valid positions run from 0 to count - 1. With two nodes, position 2 answers 0 from key_at
    // and null from nth.
    EXPECT_EQ(list.key_at(2), 0);
    EXPECT_EQ(list.nth(2), nullptr);
    list.add_key("novalue");
    // The third node now exists but has no value, so value_at answers 0 here too.
    EXPECT_EQ(list.value_at(2), 0);
}

TEST(KeyList, FindWithAndWithoutPrefix) {
    KeyList list;
    list.add_key("abx");
    list.add_key("Hello");
    // A prefix of 0 compares whole keys; otherwise only that many characters count. "abc" with 2
    // compares "ab" and finds "abx", and "HELP" with 3 finds "Hello" once case is ignored. A
    // prefix longer than the searched key falls back to the key's length, so "a" with 5 still
    // finds "abx". An empty key finds nothing, even with a prefix.
    struct Case {
        const char* key;
        int32_t prefix;
        int16_t nocase;
        const char* found;  // null: none
    } cases[] = {
        {"abc", 2, 0, "abx"},  {"abc", 0, 0, nullptr}, {"abx", 0, 0, "abx"},
        {"a", 5, 0, "abx"},    {"hello", 0, 0, nullptr}, {"hello", 0, 1, "Hello"},
        {"HELP", 3, 1, "Hello"}, {"", 3, 0, nullptr},
    };
    for (const Case& c : cases) {
        // The case rule is read from the list at each lookup, so it can change after the keys were
        // added.
        list.nocase = c.nocase;
        KeyListNode* n = list.find(c.key, c.prefix);
        if (c.found) {
            ASSERT_NE(n, nullptr) << c.key << "/" << c.prefix;
            EXPECT_STREQ(n->key_text(), c.found);
        } else {
            EXPECT_EQ(n, nullptr) << c.key << "/" << c.prefix;
        }
    }
}

TEST(KeyList, PointerKeys) {
    KeyList list;
    int x = 0, y = 0;
    KeyListNode* n = list.add_pointer(&x);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->key_tag, KEYLIST_TAG_WORD);
    // Unlike add_key, which answers the existing node, add_pointer answers null for a duplicate.
    EXPECT_EQ(list.add_pointer(&x), nullptr);  // already there
    EXPECT_NE(list.add_pointer(&y), nullptr);
    EXPECT_EQ(list.find_pointer(&x), n);
    EXPECT_EQ(list.find_pointer(&list), nullptr);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.find("x", 0), nullptr);  // pointer keys are not text
}

TEST(KeyList, RemoveKeepsLinksAndTail) {
    KeyList list;
    for (const char* k : {"a", "b", "c"}) list.set_string(k, "v");
    EXPECT_EQ(list.remove("zz", 0), 0);
    EXPECT_EQ(list.remove(nullptr, 0), 0);
    EXPECT_EQ(list.remove("c", 0), 1);  // the tail
    EXPECT_EQ(keys_of(list), "a,b");
    // Removing "c" must have moved tail back to "b". With a stale tail, "d" would be hung on the
    // removed node and would not appear in the walk.
    list.add_key("d");
    EXPECT_EQ(keys_of(list), "a,b,d");
    EXPECT_EQ(list.remove("a", 0), 1);  // the head
    EXPECT_EQ(keys_of(list), "b,d");
    EXPECT_EQ(list.remove("bq", 1), 1);  // first character agrees
    EXPECT_EQ(keys_of(list), "d");
    EXPECT_EQ(list.remove("d", 0), 1);  // the only node
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    // The list is empty again, so this add has to set head and tail together, as the last check
    // confirms.
    list.add_key("e");
    EXPECT_EQ(keys_of(list), "e");
    EXPECT_EQ(list.head, list.tail);
}

TEST(KeyList, ResetEmptiesAndMarksReady) {
    KeyList list;
    // A new list works without reset, as the tests above show; only reset raises this flag.
    EXPECT_EQ(list.ready, 0);
    list.nocase = 1;
    list.set_string("k", "v");
    list.reset();
    EXPECT_EQ(list.ready, 1);
    EXPECT_EQ(list.count, 0);
    // Reset also turns case folding off, so a caller who wants it has to set nocase again
    // afterwards.
    EXPECT_EQ(list.nocase, 0);
    EXPECT_EQ(list.head, nullptr);
    list.set_string("k2", "v2");
    EXPECT_STREQ(list.get_string("k2"), "v2");
}

// --------------------------------------------------------------- Buffer ---

TEST(Buffer, SmallChunkFlushesEachTimeItFills) {
    Buffer b(4);
    // Ten characters fill the chunk of 4 twice, after 'd' and after 'h'. That gives two flushes
    // and leaves "ij" waiting with len 2.
    for (char c = 'a'; c <= 'j'; c++) b.addchar(c);
    EXPECT_EQ(b.flush_count, 2);
    EXPECT_STREQ(b.result, "abcdefgh");
    EXPECT_EQ(b.len, 2);
    EXPECT_EQ(std::string(b.chunk(), 2), "ij");
    // Detach has to flush the waiting "ij" before it hands over the string, or the last two
    // characters would be lost.
    char* all = b.detach();
    ASSERT_NE(all, nullptr);
    EXPECT_STREQ(all, "abcdefghij");
    EXPECT_EQ(b.result, nullptr);  // the buffer forgot it
    std::free(all);
}

TEST(Buffer, AddstrAcrossChunksAndDetachTwice) {
    Buffer b(3);
    b.addstr("hello ");
    b.addstr("");
    b.addstr("world");
    // Three addstr calls give 3, so the empty text counts as well.
    EXPECT_EQ(b.add_count, 3);
    char* first = b.detach();
    EXPECT_STREQ(first, "hello world");
    std::free(first);
    // The buffer can be filled again after detach, and the second string holds nothing of the
    // first.
    b.addstr("more");
    char* second = b.detach();
    EXPECT_STREQ(second, "more");
    std::free(second);
}

TEST(Buffer, NulCharacterEndsTheTextSeenByLaterFlushes) {
    Buffer b(4);
    b.addstr("ab");
    // The NUL takes a place in the chunk like any other character, so 'a', 'b', NUL and 'c' make
    // four and cause a flush. Read as a C string, the result then ends after "ab"; "de" is joined
    // there and the 'c' is gone from the text.
    b.addchar('\0');
    b.addstr("c");  // the chunk "ab\0c" fills and is flushed
    b.addstr("de");
    char* s = b.detach();
    EXPECT_STREQ(s, "abde");  // later text joins where the first NUL stood
    std::free(s);
}

TEST(Buffer, FreshBufferDetachesEmptyString) {
    Buffer b;
    EXPECT_EQ(b.chunk_size, 8192);
    // With nothing added, detach still answers an allocated empty string and not null, so callers
    // can read and free it without a check.
    char* s = b.detach();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "");
    std::free(s);
}

TEST(Buffer, LongTextThroughDefaultChunk) {
    Buffer b;
    std::string expected;
    // The pieces come to 13890 characters, more than one chunk of 8192, so at least one flush
    // happens before detach.
    for (int i = 0; i < 3000; i++) {
        std::string piece = std::to_string(i) + ";";
        b.addstr(piece.c_str());
        expected += piece;
    }
    char* s = b.detach();
    EXPECT_EQ(std::string(s), expected);
    EXPECT_GE(b.flush_count, static_cast<int32_t>(expected.size() / 8192));
    std::free(s);
}

TEST(Buffer, SizeBelowOneTakesDefaultChunk) {
    for (int32_t size : {0, -5}) {
        Buffer b(size);
        EXPECT_EQ(b.chunk_size, 8192);
        b.addstr("ok");
        char* s = b.detach();
        EXPECT_STREQ(s, "ok");
        std::free(s);
    }
}

TEST(BufferDeathTest, NullTextIsAFatalStopWithExitCodeZero) {
#ifdef _WIN32
    GTEST_SKIP() << "the death test reopens /dev/stderr, a Linux device file";
#endif
    // EXPECT_EXIT matches only what the child process writes to standard error, so the child first
    // sends its standard output there. As the exit code is 0, the message is what tells this stop
    // from an ordinary exit.
    EXPECT_EXIT(
        {
            std::freopen("/dev/stderr", "w", stdout);  // the stop prints on standard output
            Buffer b(8);
            b.addstr(nullptr);
        },
        ::testing::ExitedWithCode(0), "FATAL: Buffer::addstr\\(\\) s:\\(null\\) buflen:8");
}

TEST(ChunkFunctions, AddToChunkFlushesAtSizeAndAtEnd) {
    // One byte more than the chunk size of 4 passed below, which leaves room for a closing NUL
    // behind a full chunk.
    char chunk[5] = {0};
    int32_t len = 0;
    char* result = nullptr;
    add_to_chunk(&result, "abcdefghij", chunk, &len, 4);
    EXPECT_STREQ(result, "abcdefgh");
    EXPECT_EQ(len, 2);
    add_to_chunk(&result, "", chunk, &len, 4);
    // Null is ignored like an empty text here, whereas Buffer::addstr stops the program on it.
    add_to_chunk(&result, nullptr, chunk, &len, 4);
    EXPECT_EQ(len, 2);
    add_to_chunk(&result, "k", chunk, &len, 4);
    // "ijk" is one short of a full chunk, so it reaches the result only through this explicit
    // flush.
    flush_chunk(&result, chunk, &len);
    EXPECT_STREQ(result, "abcdefghijk");
    EXPECT_EQ(len, 0);
    EXPECT_EQ(chunk[0], 0);
    // An empty chunk adds nothing but still resets the counter.
    len = 3;
    flush_chunk(&result, chunk, &len);
    EXPECT_EQ(len, 0);
    EXPECT_STREQ(result, "abcdefghijk");
    std::free(result);
}
