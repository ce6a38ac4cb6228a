// setenv and unsetenv for the tests of the Windows build. Both the
// runtime's copy of the environment and the process's block change, so
// children see what getenv sees. Windows keeps no empty variable: an empty
// value removes it.
#include "tests/kit/win32_posix_env.h"

#include <cstdlib>
#include <cstring>

extern "C" {
__declspec(dllimport) int __stdcall SetEnvironmentVariableA(const char* name, const char* value);

int setenv(const char* name, const char* value, int overwrite) {
    if (!name || !*name || std::strchr(name, '=')) return -1;
    if (!overwrite && std::getenv(name)) return 0;
    if (_putenv_s(name, value ? value : "") != 0) return -1;
    SetEnvironmentVariableA(name, value && *value ? value : nullptr);
    return 0;
}

int unsetenv(const char* name) { return setenv(name, "", 1); }
}
