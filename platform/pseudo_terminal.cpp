// Pseudo-terminal and redirection fixtures for console tests.
#ifndef _WIN32  // the Win32 layer is platform/win32/pseudo_terminal.cpp
#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A closed standard descriptor would be handed out again by the next open
// and then overwritten by the redirections: fill the gaps with /dev/null.
void ensure_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        int n = ::open("/dev/null", O_RDWR);
        // open returns the lowest free number, so with 0 up to fd-1 filled n normally equals fd
        // already. Closing it then would reopen the gap, hence the test.
        if (n >= 0 && n != fd) {
            ::dup2(n, fd);
            ::close(n);
        }
    }
}

}  // namespace

bool pty_session_start(pty_session* s, int columns, int rows) {
    // Must come before posix_openpt: a master that landed on 0 or 1 would be overwritten by the
    // dup2 calls below.
    ensure_standard_descriptors();
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        return false;
    }
    const char* name = ::ptsname(master);
    int slave = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0) {
        ::close(master);
        return false;
    }
    termios mode;
    if (::tcgetattr(slave, &mode) == 0) {
        mode.c_oflag &= ~tcflag_t(OPOST);
        ::tcsetattr(slave, TCSANOW, &mode);
    }
    winsize ws{};
    ws.ws_col = (unsigned short)columns;
    ws.ws_row = (unsigned short)rows;
    ::ioctl(slave, TIOCSWINSZ, &ws);
    // Text still buffered belongs to the old output, so it is flushed while descriptor 1 still
    // leads there.
    std::fflush(stdout);
    s->master = master;
    s->saved_in = ::dup(0);
    s->saved_out = ::dup(1);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::close(slave);
    return true;
}

void pty_session_set_newline_mapping(pty_session* s, bool on) {
    termios mode;
    // Works on descriptor 1, the terminal side during a session. If output has been redirected to
    // a plain file meanwhile, tcgetattr fails and nothing changes.
    if (!s || s->master < 0 || ::tcgetattr(1, &mode) != 0) return;
    if (on)
        mode.c_oflag |= tcflag_t(OPOST | ONLCR);
    else
        mode.c_oflag &= ~tcflag_t(OPOST);
    ::tcsetattr(1, TCSANOW, &mode);
}

void pty_session_send(const pty_session* s, const char* bytes, size_t n) {
    while (n > 0) {
        // A write may take only part of the bytes, so the rest is sent again; an error ends the
        // loop without a report.
        ssize_t put = ::write(s->master, bytes, n);
        if (put <= 0) return;
        bytes += put;
        n -= size_t(put);
    }
}

std::string pty_session_read(pty_session* s, int wait_ms) {
    std::fflush(stdout);
    std::string out;
    int timeout = wait_ms;
    for (;;) {
        pollfd p{s->master, POLLIN, 0};
        if (::poll(&p, 1, timeout) <= 0 || !(p.revents & POLLIN)) break;
        char buf[4096];
        ssize_t n = ::read(s->master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
        // Only the first wait lasts wait_ms. With wait_ms 1000, the call waits up to a second for
        // output to begin, then returns once 50 ms pass in silence.
        timeout = 50;
    }
    return out;
}

// Only descriptor 0 changes: output still reaches the terminal and can be read, and
// pty_session_stop still restores the saved input.
void pty_session_hang_up(pty_session* s) {
    // Standard input moves to an empty source, the way a closed terminal ends.
    int null_fd = ::open("/dev/null", O_RDONLY);
    if (null_fd >= 0) {
        ::dup2(null_fd, 0);
        ::close(null_fd);
    }
    (void)s;
}

void pty_session_stop(pty_session* s) {
    // Flushed before descriptor 1 is restored, or the last terminal text would go to the real
    // output.
    std::fflush(stdout);
    if (s->saved_in >= 0) {
        ::dup2(s->saved_in, 0);
        ::close(s->saved_in);
    }
    if (s->saved_out >= 0) {
        ::dup2(s->saved_out, 1);
        ::close(s->saved_out);
    }
    if (s->master >= 0) ::close(s->master);
    // With all three at -1, a second stop finds nothing to restore or close.
    s->master = s->saved_in = s->saved_out = -1;
}

int fd_redirect_start(int fd, const char* path) {
    ensure_standard_descriptors();
    if (fd == 1) std::fflush(stdout);
    // Descriptor 0 needs an existing file; any other is opened for writing, which empties the
    // file.
    int target = ::open(path, fd == 0 ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC), 0600);
    if (target < 0) return -1;
    int saved = ::dup(fd);
    ::dup2(target, fd);
    ::close(target);
    return saved;
}

void fd_redirect_stop(int fd, int saved) {
    // A failed fd_redirect_start returns -1, so its result can be passed here unchecked.
    if (saved < 0) return;
    if (fd == 1) std::fflush(stdout);
    ::dup2(saved, fd);
    ::close(saved);
}

std::string read_whole_file(const char* path) {
    std::string out;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    FILE* f = std::fopen(path, "rb");
    if (!f) return out;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}
#endif  // _WIN32
