// Blocks of the C runtime heap: how many bytes a block handed out by
// malloc, calloc, realloc or strdup can hold.
#pragma once

#include <cstddef>

// The bytes usable in a live heap block (at least as many as were asked
// for); 0 for null. block must come from the runtime heap and not yet be
// freed.
size_t platform_heap_block_size(const void* block);

// Sets how the runtime heap treats large blocks, once at start-up: a block
// of 64 KB or more (a long text, a list, a table's index) gets pages of its
// own that go back to the system when it is freed, so that the memory a
// process holds follows the values it holds. Without it the runtime keeps
// raising that bound to the largest block freed so far, and a script that
// rebuilds a long text round after round holds the freed blocks as well.
// The Windows heap already serves large blocks this way: nothing to set.
void platform_heap_return_large_blocks();
