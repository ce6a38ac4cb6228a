/*
 * Reads environ afresh on each call, counting to its null end, so an index is checked against the
 * environment of that moment.
 */
#ifndef _WIN32  // the Win32 layer is platform/win32/process_environment.cpp
#include "platform/process_environment.h"

extern char** environ;

int platform_environment_count() {
    int n = 0;
    if (environ)
        while (environ[n]) ++n;
    return n;
}

const char* platform_environment_entry(int i) {
    if (i < 0 || i >= platform_environment_count()) return nullptr;
    return environ[i];
}
#endif  // _WIN32
