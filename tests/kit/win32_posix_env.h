// Forced into every test source of the Windows build: the POSIX calls the
// tests use to change their own environment, which msvcrt names otherwise
// (implemented in win32_posix_env.cpp over _putenv_s).
#pragma once
#ifdef _WIN32
#ifdef __cplusplus
extern "C" {
#endif
int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);
#ifdef __cplusplus
}
#endif
#endif
