/*
 * Supplies a monotonic clock for deadlines and builds the argument and environment arrays for a
 * new child. The environment is copied from environ and edited in the copy, so this process's own
 * variables stay as they are.
 */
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
        // Without "=", find gives npos and substr takes the whole word as the name, so the entry
        // is erased and nothing is added back.
        const size_t eq = change.find('=');
        const std::string name = change.substr(0, eq);
        for (size_t i = 0; i < env.size();) {
            // Comparing with the "=" included keeps a change to PATH from erasing PATHEXT.
            if (env[i].compare(0, name.size() + 1, name + "=") == 0) env.erase(env.begin() + long(i));
            else ++i;
        }
        if (eq != std::string::npos) env.push_back(change);
    }
    return env;
}

posix_child_vectors::posix_child_vectors(const char* program, const std::vector<std::string>& args,
                                         const std::vector<std::string>& env_changes)
    : words(args.empty() ? std::vector<std::string>{program} : args), env(posix_changed_environment(env_changes)) {
    // The pointers are taken once both vectors are complete; growing or editing words or env
    // afterwards would leave them dangling.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
}

#endif  // _WIN32
