// The registry of memory a script may reach, and the value-buffer helpers
// of byte-count variables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "commands/data/memory_registry.h"
#include "tests/kit/script_cases.h"

namespace {

// Tests the C++ side of the memory registry: which ranges an interpreter may read or write, and
// how many bytes a variable's value really holds. Scripts create the variables, the tests then
// fetch the yarelVar pointers and turn them, or their value pointers, into the 64-bit numbers that
// the lookup takes. Limits are probed from both sides, with the last range that must pass next to
// the first that must fail. Some tests change a size field by hand, to show that the field alone
// is not believed.
uint64_t address(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

TEST(MemoryRegistry, BlocksAreLiveUntilFreed) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    unsigned char* block = static_cast<unsigned char*>(yarelAllocateBlock(interp, 4));
    ASSERT_NE(block, nullptr);
    // Four bytes were requested, yet five are there and zero; the extra one leaves room for a
    // terminator.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(block[i], 0);
    const uint64_t a = address(block);
    MemorySpan span;
    // The span is an optional output: this call fills it with the start and length of the range,
    // while later calls leave it out and use only the answer.
    EXPECT_TRUE(yarelFindMemory(interp, a, 5, MemoryAccess::write, &span));
    EXPECT_EQ(span.base, block);
    EXPECT_EQ(span.length, 5u);
    // The extra byte at offset 4 counts as part of the block. The calls below step over each edge:
    // one byte too many, a start just past the end, and a start just before the block that
    // overlaps it.
    EXPECT_TRUE(yarelFindMemory(interp, a + 4, 1, MemoryAccess::read));
    EXPECT_FALSE(yarelFindMemory(interp, a, 6, MemoryAccess::read));
    EXPECT_FALSE(yarelFindMemory(interp, a + 5, 1, MemoryAccess::read));
    EXPECT_FALSE(yarelFindMemory(interp, a - 1, 2, MemoryAccess::read));
    EXPECT_FALSE(yarelFindMemory(interp, 0, 1, MemoryAccess::read));
    // The end of this range wraps around: 2^64 - 2 plus 4 is 2 in 64 bits. A check that simply
    // adds start and count would see a small end and might let it through.
    EXPECT_FALSE(yarelFindMemory(interp, UINT64_MAX - 1, 4, MemoryAccess::read));
    // Another interpreter does not reach them.
    {
        YarelScript other;
        // Asked while the block is still live in the first interpreter, so the refusal comes from
        // ownership and not from a missing block.
        EXPECT_FALSE(yarelFindMemory(other.interp(), a, 1, MemoryAccess::read));
        EXPECT_FALSE(yarelFreeBlock(other.interp(), a));
    }
    // Only the start address releases a block. The failed attempt changes nothing, as the
    // successful free on the next line shows.
    EXPECT_FALSE(yarelFreeBlock(interp, a + 1));
    EXPECT_TRUE(yarelFreeBlock(interp, a));
    EXPECT_FALSE(yarelFreeBlock(interp, a));
    EXPECT_FALSE(yarelFindMemory(interp, a, 1, MemoryAccess::read));
}

TEST(MemoryRegistry, TextReadsStopAtTheEndOfTheirEntry) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    char* block = static_cast<char*>(yarelAllocateBlock(interp, 3));
    ASSERT_NE(block, nullptr);
    memset(block, 'A', 4);  // no terminator inside the block
    std::string text;
    // With a count of 0 the read runs on until the entry ends, here after four bytes, even though
    // no terminator was met. A count of 2 from offset 1 stops after two.
    EXPECT_TRUE(yarelReadMemoryText(interp, address(block), 0, &text));
    EXPECT_EQ(text, "AAAA");
    EXPECT_TRUE(yarelReadMemoryText(interp, address(block) + 1, 2, &text));
    EXPECT_EQ(text, "AA");
    // Offset 4 is the first byte past the block, so there is no entry to read from and the call
    // fails instead of returning empty text.
    EXPECT_FALSE(yarelReadMemoryText(interp, address(block) + 4, 0, &text));
}

TEST(MemoryRegistry, ValuesRecordsAndStructureBlocks) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    ASSERT_EQ(script.run("set x hello; set a(1) v; struct s {m 6}").status, 0);
    yarelVar* x = yarelGetVar(interp, "x", -1);
    yarelVar* a = yarelGetVar(interp, "a", -1);
    yarelVar* s = yarelGetVar(interp, "s", -1);
    ASSERT_TRUE(x && a && s);
    // A value: its bytes and terminator to read, its bytes to write.
    EXPECT_TRUE(yarelFindMemory(interp, address(x->val), 6, MemoryAccess::read));
    // hello has five bytes and a terminator: six may be read, five may be written, and one more
    // fails in either case.
    EXPECT_FALSE(yarelFindMemory(interp, address(x->val), 7, MemoryAccess::read));
    EXPECT_TRUE(yarelFindMemory(interp, address(x->val), 5, MemoryAccess::write));
    EXPECT_FALSE(yarelFindMemory(interp, address(x->val), 6, MemoryAccess::write));
    // Only plain values are written.
    EXPECT_TRUE(yarelFindMemory(interp, address(a->val), 1, MemoryAccess::read));
    EXPECT_FALSE(yarelFindMemory(interp, address(a->val), 1, MemoryAccess::write));
    // A record is read, never written.
    EXPECT_TRUE(yarelFindMemory(interp, address(x), sizeof(yarelVar), MemoryAccess::read));
    EXPECT_FALSE(yarelFindMemory(interp, address(x), 1, MemoryAccess::write));
    // The structure's block, while the structure lives.
    const uint64_t block = strtoull(s->val, nullptr, 10);
    // The structure variable stores the address of its block as decimal text. Its block has
    // exactly the six bytes declared, without the spare byte that yarelAllocateBlock adds.
    EXPECT_TRUE(yarelFindMemory(interp, block, 6, MemoryAccess::write));
    EXPECT_FALSE(yarelFindMemory(interp, block, 7, MemoryAccess::write));
    ASSERT_EQ(script.run("struct unset s").status, 0);
    // Uses the saved number, because the variable behind s may be gone once the structure is
    // unset.
    EXPECT_FALSE(yarelFindMemory(interp, block, 1, MemoryAccess::read));
    // A structure variable whose size was raised past its block names no
    // more than the block.
    ASSERT_EQ(script.run("struct t {m 4}").status, 0);
    yarelVar* t = yarelGetVar(interp, "t", -1);
    ASSERT_NE(t, nullptr);
    const uint64_t t_block = strtoull(t->val, nullptr, 10);
    t->size = 4096;
    // Eight bytes fit the raised size of 4096 but not the block of 4, so the limit must come from
    // the block.
    EXPECT_FALSE(yarelFindMemory(interp, t_block, 8, MemoryAccess::write));
    // Restores the true size before the interpreter uses the variable again.
    t->size = 4;
    // Variables of procedures that run now count too.
    ScriptOutcome r = script.run("proc f {} { set local abc; return [ofaddressb [addressofb local]] }; f");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "abc");
}

TEST(MemoryRegistry, ByteCountsTrustTheSizeFieldOnlyWhenTheBufferHoldsIt) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    // The doubled backslash passes \x00 on to the script, where binary set turns it into a zero
    // byte. The value is then ab, zero, cd: five bytes, with its terminator at index 5.
    ASSERT_EQ(script.run("binary set v {ab\\x00cd}").status, 0);
    yarelVar* v = yarelGetVar(interp, "v", -1);
    ASSERT_NE(v, nullptr);
    // Counting up to the first zero would give 2, so 5 shows that the size field was used. It is
    // accepted because it lies within the buffer and a terminator stands at that index.
    EXPECT_EQ(yarelValueBytes(v), 5u);
    EXPECT_GE(yarelValueCapacity(v), 6u);
    v->size = 1000000;  // far past the allocation
    // When the size field cannot be right, the count falls back to the text length, which is 2 for
    // ab.
    EXPECT_EQ(yarelValueBytes(v), 2u);
    // Index 3 holds the c of cd, not a terminator.
    v->size = 3;  // no terminator at that place
    EXPECT_EQ(yarelValueBytes(v), 2u);
    v->size = 0;
    EXPECT_EQ(yarelValueBytes(v), 2u);
    EXPECT_EQ(yarelValueBytes(nullptr), 0u);
}

TEST(MemoryRegistry, StoredBytesReachTheVariablesALinkPointsAt) {
    // w is a link made by upvar, so the bytes and their count must arrive in v of the caller. The
    // length of 3 includes the zero byte in the middle.
    expectScriptCases({
        {"proc p {} { upvar 1 v w; binary set w {a\\x00b} }; p; binary length v", 0, "3", nullptr},
        {"proc p {} { upvar 1 v w; binary fromhex 414243 w }; p; set v", 0, "ABC", nullptr},
    });
    YarelScript script;
    ASSERT_EQ(script.run("set x abc").status, 0);
    yarelVar* x = yarelGetVar(script.interp(), "x", -1);
    ASSERT_NE(x, nullptr);
    // The bytes may be the variable's own value.
    ASSERT_TRUE(yarelStoreValueBytes(x, x->val, 2, 2));
    // Built with an explicit length so that the zeros are compared as well. Index 2 held the c of
    // abc and must now be zero.
    EXPECT_EQ(std::string(x->val, 4), std::string("ab\0\0", 4));
    EXPECT_EQ(x->size, 2);
    EXPECT_EQ(x->changed, 1);
}
