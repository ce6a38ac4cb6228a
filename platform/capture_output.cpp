// Output capture: fd 1 is pointed at an unnamed temporary file while a
// capture runs (a file, not a pipe, so a large output cannot block the
// single thread that both writes and reads it).
#include "platform/capture_output.h"

#include "platform/platform_state.h"

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>

#include "platform/win32/win32_util.h"
#else
#include <unistd.h>
#endif

namespace {

// The unnamed file of one capture (see platform_win32_temporary_file for
// Windows, where the runtime's tmpfile is not safe for programs that run
// side by side).
FILE* capture_file() {
#ifdef _WIN32
    return platform_win32_temporary_file();
#else
    return tmpfile();
#endif
}

using Capture = platform_capture;
std::vector<Capture>& captures = platform_state.captures;
}  // namespace

bool capture_output_start() {
    fflush(stdout);
    FILE* file = capture_file();
    if (!file) return false;
    int saved = dup(1);
    if (saved < 0) {
        fclose(file);
        return false;
    }
    if (dup2(fileno(file), 1) < 0) {
        close(saved);
        fclose(file);
        return false;
    }
    captures.push_back({saved, file});
    return true;
}

std::string capture_output_stop() {
    if (captures.empty()) return std::string();
    fflush(stdout);
    Capture c = captures.back();
    captures.pop_back();
    dup2(c.saved_fd, 1);
    close(c.saved_fd);
    std::string text;
    rewind(c.file);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, c.file)) > 0) text.append(buffer, n);
    fclose(c.file);
    return text;
}
