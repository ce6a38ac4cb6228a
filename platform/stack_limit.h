// The size of the native stack the program runs on, and where the current
// function's frame is on it, so that deep recursion can stop with an error
// before the stack runs out.
#pragma once
#include <cstddef>
#include <cstdint>

// Bytes of stack the main thread may use (the soft limit; 8 MiB when the
// limit is unlimited or cannot be read).
size_t platform_stack_limit_bytes();

// Address of the caller's frame on the native stack.
#define PLATFORM_FRAME_ADDRESS() (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)))
