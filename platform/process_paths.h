// Where the program itself lives, and the per-user folders it uses.
#pragma once

#include <cstddef>

// Full path of the running program's file (from /proc/self/exe); false
// (out empty) when it cannot be read or does not fit in outsize.
bool platform_executable_path(char* out, size_t outsize);

// Full path of the file a loaded module came from: null module means the
// program itself, otherwise a handle of a loaded shared library. False (out
// empty) when it cannot be found or does not fit.
bool platform_module_path(void* module, char* out, size_t outsize);

// The user's local application-data folder: $XDG_CONFIG_HOME when set and
// not empty, else $HOME/.config. False (out empty) when neither is known or
// the text does not fit.
bool platform_local_appdata_dir(char* out, size_t outsize);

// The value of the environment variable whose name equals name without
// regard to ASCII letter case (the first such in the environment); null
// when there is none.
const char* platform_getenv_nocase(const char* name);
