/*
 * Finds the process's soft stack limit once and caches it in platform_state, where 0 means not yet
 * looked up.
 */
#ifndef _WIN32  // the Win32 layer is platform/win32/stack_limit.cpp
#include "platform/stack_limit.h"

#include "platform/platform_state.h"

#include <sys/resource.h>

size_t platform_stack_limit_bytes() {
    size_t& cached = platform_state.stack_limit_bytes;
    if (cached) return cached;
    size_t bytes = 8u * 1024u * 1024u;
    struct rlimit limit;
    // An unlimited, zero or unreadable limit leaves the 8 MiB default.
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur > 0)
        bytes = (size_t)limit.rlim_cur;
    cached = bytes;
    return cached;
}
#endif  // _WIN32
