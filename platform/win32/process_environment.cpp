// The runtime's environment block (_environ), which _putenv keeps current.
#include "platform/process_environment.h"

#include <cstdlib>

int platform_environment_count() {
    int n = 0;
    if (_environ)
        while (_environ[n]) ++n;
    return n;
}

const char* platform_environment_entry(int i) {
    if (i < 0 || i >= platform_environment_count()) return nullptr;
    return _environ[i];
}
