/*
 * Runs a program with one pipe as its standard input and another shared by its standard output and
 * standard error. The parent writes the whole input, closes that pipe, then polls and reads the
 * output until it ends or the deadline passes. Both ways out of the loop lead to wait4, which
 * reaps the child and supplies its exit status and processor time.
 */
#ifndef _WIN32  // the Win32 layer is platform/win32/child_process.cpp
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix_helpers.h"

namespace {

}  // namespace

bool platform_run_program(const char* program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env_changes, const std::string& input, int timeout_ms,
                          platform_child_outcome* outcome) {
    if (!program || !outcome) return false;
    *outcome = platform_child_outcome();
    int in_pipe[2], out_pipe[2];
    // Close-on-exec keeps the parent's pipe ends out of the child, while the dup2 copies on 0, 1
    // and 2 stay open. A child holding the write end of its own input would never see that input
    // end.
    if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 2);

    posix_child_vectors vectors(program, args, env_changes);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, program, &actions, nullptr, vectors.argv.data(), vectors.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the output's write end, or the read loop below would never
    // see end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    if (rc != 0) {
        close(in_pipe[1]);
        close(out_pipe[0]);
        return false;
    }

    // The input is small: write it whole (a child that stops reading only
    // loses it), then close so that the child sees the end.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    while (written < input.size()) {
        ssize_t n = write(in_pipe[1], input.data() + written, input.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    close(in_pipe[1]);

    const long long deadline = posix_monotonic_ms() + timeout_ms;
    char buffer[4096];
    for (;;) {
        long long left = deadline - posix_monotonic_ms();
        if (left <= 0) {
            outcome->timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p = {out_pipe[0], POLLIN, 0};
        int ready = poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        // A poll that ran out of time goes back to the top, where the deadline check kills the
        // child.
        if (ready <= 0) continue;
        ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        outcome->output.append(buffer, size_t(n));
    }
    close(out_pipe[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // A child ended by a signal, including the SIGKILL above, has no exit code and reports -1.
    outcome->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome->cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return true;
}
#endif  // _WIN32
