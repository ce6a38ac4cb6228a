// Heap block sizes from the runtime heap (msvcrt's _msize).
#include "platform/heap_blocks.h"

#include <malloc.h>

size_t platform_heap_block_size(const void* block) {
    return block ? _msize(const_cast<void*>(block)) : 0;
}

void platform_heap_return_large_blocks() {}
