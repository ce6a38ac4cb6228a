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

// The argument and environment arrays of a child about to start, made
// before it starts (after a fork only async-signal-safe calls may run):
// the words (the program alone when none are given) and the environment
// with the changes, each array null-terminated and pointing into the texts
// kept beside it.
struct posix_child_vectors {
    std::vector<std::string> words, env;
    std::vector<char*> argv, envp;
    posix_child_vectors(const char* program, const std::vector<std::string>& args,
                        const std::vector<std::string>& env_changes);
    posix_child_vectors(const posix_child_vectors&) = delete;
    posix_child_vectors& operator=(const posix_child_vectors&) = delete;
};

#endif  // _WIN32
