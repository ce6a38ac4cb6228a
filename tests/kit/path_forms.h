// The forms a path takes in the results of commands, for building the
// expected texts of tests from a path the test made itself (a temporary
// folder, the current folder). On Linux the paths of the tests hold no
// backslashes, so each form there is the path as it stands; on Windows
// the system's paths hold backslashes and drive letters.
//
//   slashed(here) + "/sub/a.txt"    // "-unix" forms and listings with folders
//   native(here + "/sub")           // what the system itself reports
//   doubled(path)                   // a path passed through the escaping
#pragma once

#include <string>

// Every backslash turned into "/".
inline std::string slashed(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// On Windows every "/" turned into a backslash; elsewhere unchanged.
inline std::string native(std::string path) {
#ifdef _WIN32
    for (char& c : path)
        if (c == '/') c = '\\';
#endif
    return path;
}

// Every backslash doubled, as the escaping writes it.
inline std::string doubled(const std::string& path) {
    std::string out;
    for (char c : path) {
        out += c;
        if (c == '\\') out += '\\';
    }
    return out;
}
