#include "platform/heap_blocks.h"

#include <malloc.h>

size_t platform_heap_block_size(const void* block) {
    return block ? malloc_usable_size(const_cast<void*>(block)) : 0;
}
