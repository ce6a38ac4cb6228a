// Child processes of the script commands (`exec`, `@`, `shell`, `spawn`),
// the environment they see, and the thread's identifier.
//
// A child is always started from a list of words, each of which reaches the
// program as one argument: nothing here splits a word or hands a command
// line to a shell. The first word names the program; a name without a "/"
// is looked for along PATH.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Starts words[0] with the words as its arguments, sharing this process's
// standard input, output and error, and waits for its end. *exit_code is
// its exit code, or 128 plus the signal number when a signal ended it.
// False (and *exit_code untouched) when the program could not be started.
bool platform_run_and_wait(const std::vector<std::string>& words, int* exit_code);

// A child whose standard output and standard error are one pipe.
struct platform_piped_child {
    int pid = -1;
    int read_fd = -1;  // the reading end, kept by this process
};

// Starts words[0] with both its output handles on a new pipe and this
// process's standard input. Only the child and its descendants hold the
// pipe's writing end. False when the pipe or the child cannot be made.
bool platform_start_piped(const std::vector<std::string>& words, platform_piped_child* child);

// Reads at most n bytes from a pipe: the count, 0 once every holder of the
// writing end has closed it, -1 on a failure.
long platform_pipe_read(int fd, char* buffer, size_t n);
void platform_pipe_close(int fd);

// Waits for a child started above: its exit code, or 128 plus the signal
// number; -1 when it cannot be waited for.
int platform_wait_child(int pid);

// Starts words[0] in a new process group of its own, with its output
// handles on the null device, and does not wait for it; such children are
// reaped later without blocking. False when it cannot be started.
bool platform_start_detached(const std::vector<std::string>& words);

// The calling thread's identifier.
unsigned long platform_thread_id();

// The value of the environment variable of exactly that name, or null.
const char* platform_get_environment(const char* name);
// Sets name to value; an empty value removes the variable. False for an
// empty name, a name holding "=", or when the system refuses.
bool platform_set_environment(const char* name, const char* value);
