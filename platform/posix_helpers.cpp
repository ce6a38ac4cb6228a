#ifndef _WIN32  // the Win32 layer keeps its own helpers
#include "platform/posix_helpers.h"

#include <time.h>

extern char** environ;

int64_t posix_monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::vector<std::string> posix_changed_environment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    for (const std::string& change : changes) {
        const size_t eq = change.find('=');
        const std::string name = change.substr(0, eq);
        for (size_t i = 0; i < env.size();) {
            if (env[i].compare(0, name.size() + 1, name + "=") == 0) env.erase(env.begin() + long(i));
            else ++i;
        }
        if (eq != std::string::npos) env.push_back(change);
    }
    return env;
}

#endif  // _WIN32
