// Helpers shared by the POSIX sources of the platform layer; not part of
// the layer's interface (the Win32 layer in platform/win32/ has its own).
#pragma once
#ifndef _WIN32

#include <stdint.h>

#include <string>
#include <vector>

// Milliseconds of the monotonic clock since an arbitrary start.
int64_t posix_monotonic_ms();

// The process's environment with changes made: "NAME=value" sets NAME,
// a word without "=" removes it.
std::vector<std::string> posix_changed_environment(const std::vector<std::string>& changes);

#endif  // _WIN32
