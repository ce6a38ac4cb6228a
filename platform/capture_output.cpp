// Output capture: fd 1 is pointed at an unnamed temporary file while a
// capture runs (a file, not a pipe, so a large output cannot block the
// single thread that both writes and reads it).
#include "platform/capture_output.h"

#include "platform/platform_state.h"

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cstdlib>
#else
#include <unistd.h>
#endif

namespace {
using Capture = platform_capture;
std::vector<Capture>& captures = platform_state.captures;

#ifdef _WIN32
// The runtime's tmpfile picks a name that another process started in the
// same instant can pick too (it checks the name, then opens it), so captures
// of tests run side by side fail at times. The file is made here under a
// name of this process's own, created exclusively and removed when closed.
FILE* capture_file() {
    const char* dir = getenv("TEMP");
    if (!dir || !*dir) dir = getenv("TMP");
    if (!dir || !*dir) dir = ".";
    // Captures of one process nest, so the depth tells its open files apart;
    // a name left behind by an ended process is passed over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[512];
        snprintf(name, sizeof name, "%s\\yarel-capture-%d-%d-%d.tmp", dir, _getpid(), (int)captures.size(), attempt);
        const int fd = _open(name, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
        if (fd < 0) continue;
        if (FILE* file = _fdopen(fd, "w+b")) return file;
        _close(fd);
        return nullptr;
    }
    return nullptr;
}
#else
FILE* capture_file() { return tmpfile(); }
#endif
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
