/*
 * Checks that the size reported for a heap block is 0 for null and otherwise at least what was
 * requested.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/heap_blocks.h"

TEST(HeapBlocks, ABlockHoldsAtLeastWhatWasAskedFor) {
    EXPECT_EQ(platform_heap_block_size(nullptr), 0u);
    for (size_t asked : {1u, 7u, 100u, 4096u}) {
        void* block = malloc(asked);
        ASSERT_NE(block, nullptr);
        EXPECT_GE(platform_heap_block_size(block), asked);
        free(block);
    }
    char* text = strdup("abc");
    // The copy of "abc" takes four bytes with its terminator.
    EXPECT_GE(platform_heap_block_size(text), 4u);
    free(text);
}
