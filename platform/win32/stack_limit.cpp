// The current thread's stack: the size of the reservation the stack lies
// in, found by walking its regions with VirtualQuery.
#include "platform/stack_limit.h"

#include <windows.h>

size_t platform_stack_limit_bytes() {
    MEMORY_BASIC_INFORMATION info;
    int here = 0;
    if (VirtualQuery(&here, &info, sizeof info) == 0) return size_t(8) << 20;
    void* reservation = info.AllocationBase;
    uintptr_t bottom = reinterpret_cast<uintptr_t>(reservation);
    uintptr_t end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    while (VirtualQuery(reinterpret_cast<void*>(end), &info, sizeof info) != 0 &&
           info.AllocationBase == reservation)
        end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    return end > bottom ? size_t(end - bottom) : size_t(8) << 20;
}
