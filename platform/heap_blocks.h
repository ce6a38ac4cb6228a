// The size of a block from the C runtime heap, so that texts held in such
// blocks can grow or be rewritten in place while they fit, instead of being
// copied into a fresh block each time.
#pragma once

#include <cstddef>

// Bytes usable in a block returned by malloc, calloc or realloc (at least
// the size asked for); 0 for a null pointer. The block must come from the
// runtime heap and not have been freed.
size_t platform_heap_block_size(const void* block);
