/*
 * Starts children, waits for them, reads their output, and looks up or changes environment
 * variables. Every start passes through spawn, which first reaps finished detached children, then
 * launches the program with common signal settings. Waited and piped children are collected by
 * platform_wait_child, whereas detached ones are remembered in the shared platform state. A piped
 * child's output should be read to its end before waiting, since a full pipe would block the
 * child.
 */
#ifndef _WIN32  // the Win32 layer is platform/win32/process_control.cpp
#include "platform/process_control.h"

#include "platform/platform_state.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// Children started without waiting; reaped whenever another child starts.
std::vector<pid_t>& detached_children = platform_state.detached_children;

// Waits on listed pids one by one rather than on any child, so it cannot take the exit status of a
// piped child that its caller still has to collect.
void reap_detached() {
    for (size_t i = 0; i < detached_children.size();) {
        pid_t r = waitpid(detached_children[i], nullptr, WNOHANG);
        // ECHILD means there is no such child left to wait for, so the entry is dropped too. After
        // an erase the index stays put because the next entry has moved into its place.
        if (r == detached_children[i] || (r < 0 && errno == ECHILD))
            detached_children.erase(detached_children.begin() + long(i));
        else
            ++i;
    }
}

// The words as a null-ended argument vector (pointing into words).
std::vector<char*> argument_vector(const std::vector<std::string>& words) {
    // The pointers stay valid only while words lives unchanged, which covers the spawn call. The
    // const_cast serves the char* signature of posix_spawnp.
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Spawn attributes every child gets: the signals this process may ignore
// (a broken pipe, say) are back at their defaults in the child.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    explicit SpawnAttributes(bool new_group) {
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        short flags = POSIX_SPAWN_SETSIGDEF;
        if (new_group) {
            flags |= POSIX_SPAWN_SETPGROUP;
            // Group 0 makes the child the leader of a group numbered by its own pid, so a Ctrl-C
            // at the terminal aimed at this process's group does not reach it.
            posix_spawnattr_setpgroup(&attr, 0);
        }
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, flags);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

// Returns false for an empty list or empty program name before touching anything. actions may be
// null, which leaves the child's descriptors as inherited.
bool spawn(const std::vector<std::string>& words, posix_spawn_file_actions_t* actions, bool new_group, pid_t* pid) {
    if (words.empty() || words[0].empty()) return false;
    reap_detached();
    std::vector<char*> argv = argument_vector(words);
    SpawnAttributes attributes(new_group);
    return posix_spawnp(pid, argv[0], actions, &attributes.attr, argv.data(), environ) == 0;
}

// Follows the shell convention: exit(3) gives 3, and a child ended by signal 9 gives 128 + 9 =
// 137.
int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

bool platform_run_and_wait(const std::vector<std::string>& words, int* exit_code) {
    pid_t pid = 0;
    if (!spawn(words, nullptr, false, &pid)) return false;
    int code = platform_wait_child(int(pid));
    if (exit_code) *exit_code = code;
    return true;
}

bool platform_start_piped(const std::vector<std::string>& words, platform_piped_child* child) {
    if (!child) return false;
    int fds[2];
    // Both ends are close-on-exec so that other programs started meanwhile do not inherit them.
    // The dup2 copies on 1 and 2 lack that flag and survive into the child.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = 0;
    bool started = spawn(words, &actions, false, &pid);
    posix_spawn_file_actions_destroy(&actions);
    // This process must drop its writing end, or the reader would never see end of file after the
    // child finishes.
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        return false;
    }
    child->pid = int(pid);
    child->read_fd = fds[0];
    return true;
}

long platform_pipe_read(int fd, char* buffer, size_t n) {
    for (;;) {
        ssize_t got = read(fd, buffer, n);
        if (got >= 0) return long(got);
        if (errno != EINTR) return -1;
    }
}

void platform_pipe_close(int fd) {
    if (fd >= 0) close(fd);
}

int platform_wait_child(int pid) {
    if (pid <= 0) return -1;
    int status = 0;
    for (;;) {
        // A signal handler may interrupt the wait, which is then repeated. A successful wait also
        // releases the pid, so a second call for the same child returns -1.
        pid_t r = waitpid(pid_t(pid), &status, 0);
        if (r == pid_t(pid)) return decode_status(status);
        if (r < 0 && errno != EINTR) return -1;
    }
}

bool platform_start_detached(const std::vector<std::string>& words) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in order in the child: descriptor 1 is opened on the null device, then 2
    // becomes a copy of it.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    bool started = spawn(words, &actions, true, &pid);
    posix_spawn_file_actions_destroy(&actions);
    if (started) detached_children.push_back(pid);
    return started;
}

unsigned long platform_thread_id() { return static_cast<unsigned long>(syscall(SYS_gettid)); }

const char* platform_get_environment(const char* name) {
    if (!name || !*name) return nullptr;
    return getenv(name);
}

bool platform_set_environment(const char* name, const char* value) {
    if (!name || !*name || strchr(name, '=')) return false;
    // A null value is treated like an empty one, and removing a variable that is not set still
    // succeeds.
    if (!value || !*value) return unsetenv(name) == 0;
    return setenv(name, value, 1) == 0;
}
#endif  // _WIN32
