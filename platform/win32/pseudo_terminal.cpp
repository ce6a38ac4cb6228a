// Test fixtures of pseudo_terminal.h on Win32. Windows has no
// pseudo-terminal of this kind, so pty_session_start refuses and the tests
// that need one are skipped; redirecting a descriptor to a file and reading
// a file work as on POSIX, through the runtime.
#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

bool pty_session_start(pty_session*, int, int) { return false; }
void pty_session_send(const pty_session*, const char*, size_t) {}
std::string pty_session_read(pty_session*, int) { return std::string(); }
void pty_session_set_newline_mapping(pty_session*, bool) {}
void pty_session_hang_up(pty_session*) {}
void pty_session_stop(pty_session*) {}

int fd_redirect_start(int fd, const char* path) {
    if (!path) return -1;
    const char* target = std::strcmp(path, "/dev/null") == 0 ? "NUL" : path;
    std::fflush(stdout);
    std::fflush(stderr);
    // Standard input reads the file as it is; an output is made afresh.
    int file = fd == 0 ? _open(target, _O_RDONLY | _O_BINARY)
                       : _open(target, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (file < 0) return -1;
    int saved = _dup(fd);
    if (saved < 0 || _dup2(file, fd) != 0) {
        if (saved >= 0) _close(saved);
        _close(file);
        return -1;
    }
    _close(file);
    return saved;
}

void fd_redirect_stop(int fd, int saved) {
    if (saved < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    _dup2(saved, fd);
    _close(saved);
}

std::string read_whole_file(const char* path) {
    std::string text;
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}
