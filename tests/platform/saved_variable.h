// Restores an environment variable when the test ends: its value, or its
// absence when it was not set.
#pragma once

#include <cstdlib>
#include <string>

struct SavedVariable {
    explicit SavedVariable(const char* n) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        if (had) value = v;
    }
    ~SavedVariable() {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;
    const char* name;
    bool had;
    std::string value;
};
