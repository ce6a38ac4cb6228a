// Shortcut (.lnk) files of the system's shell.
#pragma once

#include <cstddef>

// The target path of the shortcut file path into out (at most 260
// characters); false when the system has no shortcuts, the file is no
// shortcut or it cannot be read.
bool platform_shortcut_target(const char* path, char* out, size_t outsize);
