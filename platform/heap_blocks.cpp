#ifndef _WIN32  // the Win32 layer is platform/win32/heap_blocks.cpp
#include "platform/heap_blocks.h"

#include <malloc.h>

size_t platform_heap_block_size(const void* block) {
    if (!block) return 0;
    return malloc_usable_size(const_cast<void*>(block));
}

void platform_heap_return_large_blocks() {
    // Setting the bound also stops the runtime from moving it.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
}
#endif  // _WIN32
