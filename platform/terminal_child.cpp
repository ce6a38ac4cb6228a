/*
 * Forks a program onto the slave end of a new pseudo-terminal and keeps the master end, through
 * which keys go in and output comes back. Starting resets the record and fills in pid and master,
 * which the other calls rely on; finishing comes last, as it collects the process and closes the
 * master. Output is fetched only while a wait or the finish runs, in polls of at most 50 ms, and
 * it gathers in one string that is never shortened, so a wait can match text that arrived earlier.
 */
#ifndef _WIN32  // the Win32 layer is platform/win32/terminal_child.cpp
#include "platform/terminal_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix_helpers.h"

namespace {

// Reads what is there within wait_ms; false once the program's side of the
// terminal is closed.
bool read_some(platform_terminal_child* child, int wait_ms) {
    if (child->master < 0) return false;
    pollfd p = {child->master, POLLIN, 0};
    const int ready = poll(&p, 1, wait_ms < 0 ? 0 : wait_ms);
    // A poll broken off by a signal counts as still open, and the caller's loop tries again.
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    char buffer[4096];
    const ssize_t n = read(child->master, buffer, sizeof buffer);
    // On Linux the master's read fails with EIO once the last slave descriptor is closed, so that
    // error is the normal end of output.
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    child->output.append(buffer, size_t(n));
    return true;
}

}  // namespace

bool platform_terminal_child_start(platform_terminal_child* child, const char* program,
                                   const std::vector<std::string>& args, const std::vector<std::string>& env_changes,
                                   const char* folder, int columns, int rows) {
    if (!child || !program) return false;
    *child = platform_terminal_child();
    // O_CLOEXEC keeps the master out of the started program, which would otherwise hold its own
    // terminal open. O_NOCTTY keeps the terminal from becoming this process's controlling one.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    if (!name) {
        close(master);
        return false;
    }
    // ptsname may return a static buffer, so the name is copied.
    const std::string slave_name = name;

    // Everything the child needs is made before the fork: after it only
    // async-signal-safe calls run.
    posix_child_vectors vectors(program, args, env_changes);
    const std::string where = folder ? folder : "";
    winsize size{};
    size.ws_col = (unsigned short)columns;
    size.ws_row = (unsigned short)rows;

    const pid_t pid = fork();
    if (pid < 0) {
        close(master);
        return false;
    }
    if (pid == 0) {
        // Only a session leader without a controlling terminal can take one, so this must come
        // before TIOCSCTTY.
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR);
        if (slave < 0) _exit(127);
        ioctl(slave, TIOCSCTTY, 0);
        termios mode;
        if (tcgetattr(slave, &mode) == 0) {
            // Raw mode also turns echo off, so typed keys do not show up in the output unless the
            // program writes them.
            cfmakeraw(&mode);
            tcsetattr(slave, TCSANOW, &mode);
        }
        ioctl(slave, TIOCSWINSZ, &size);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        // If the slave was opened as 0, 1 or 2, closing it would close a standard stream.
        if (slave > 2) close(slave);
        if (!where.empty() && chdir(where.c_str()) != 0) _exit(127);
        execve(program, vectors.argv.data(), vectors.envp.data());
        // _exit skips the exit handlers and stream buffers copied from the parent, which exit
        // would run and flush a second time.
        _exit(127);
    }
    child->pid = pid;
    child->master = master;
    return true;
}

bool platform_terminal_child_wait_for(platform_terminal_child* child, const std::string& text, int timeout_ms) {
    const long long deadline = posix_monotonic_ms() + timeout_ms;
    for (;;) {
        // Searching comes before reading, so text already gathered succeeds even with a timeout of
        // 0.
        if (child->output.find(text) != std::string::npos) return true;
        const long long left = deadline - posix_monotonic_ms();
        if (left <= 0) return false;
        if (!read_some(child, int(left < 50 ? left : 50))) return child->output.find(text) != std::string::npos;
    }
}

void platform_terminal_child_send(platform_terminal_child* child, const std::string& keys) {
    if (child->master < 0) return;
    size_t written = 0;
    while (written < keys.size()) {
        const ssize_t n = write(child->master, keys.data() + written, keys.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
}

void platform_terminal_child_finish(platform_terminal_child* child, int timeout_ms) {
    // A record that was never started or is already finished is left alone, so a repeated call
    // does nothing.
    if (child->pid <= 0) return;
    const long long deadline = posix_monotonic_ms() + timeout_ms;
    int status = 0;
    bool reaped = false;
    for (;;) {
        const long long left = deadline - posix_monotonic_ms();
        if (left <= 0) {
            child->timed_out = true;
            kill(child->pid, SIGKILL);
            break;
        }
        if (!read_some(child, int(left < 50 ? left : 50))) break;
        // A program that has ended while something else still holds the
        // terminal open ends the wait too.
        const pid_t done = waitpid(child->pid, &status, WNOHANG);
        if (done == child->pid) {
            // The process is now collected, and a second waitpid for its id must not follow.
            reaped = true;
            // Output written just before the end may still be in the terminal; it is read until a
            // poll finds nothing more.
            while (read_some(child, 0) && child->master >= 0) {
                pollfd p = {child->master, POLLIN, 0};
                if (poll(&p, 1, 0) <= 0) break;
            }
            break;
        }
    }
    if (!reaped) {
        while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // A program killed by a signal or by the timeout gives -1; one that ends with exit(3) gives 3.
    child->exit_code = !child->timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    close(child->master);
    child->master = -1;
    child->pid = -1;
}
#endif  // _WIN32
