// Details of files that only some systems keep: short (8.3) names and the
// kind of program an executable is.
#pragma once

#include <cstddef>

// The short form of path into out; false when the system has no short
// names, the path is unknown or the name does not fit.
bool platform_short_path_name(const char* path, char* out, size_t outsize);

// True when the system can tell which kind of program a file is.
bool platform_binary_type_available();
// The kind of program path is: 0 32-bit Windows, 1 DOS, 2 16-bit Windows,
// 3 PIF, 4 POSIX, 5 OS/2 16-bit, 6 64-bit Windows; -1 when the file is no
// program or the question failed (or the service is missing).
int platform_binary_type(const char* path);
