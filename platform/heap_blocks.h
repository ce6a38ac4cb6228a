// Blocks of the C runtime heap: how many bytes a block handed out by
// malloc, calloc, realloc or strdup can hold.
#pragma once

#include <cstddef>

// The bytes usable in a live heap block (at least as many as were asked
// for); 0 for null. block must come from the runtime heap and not yet be
// freed.
size_t platform_heap_block_size(const void* block);
