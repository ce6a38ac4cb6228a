// Fixtures for tests of console and keyboard code: standard input and
// output put on a pseudo-terminal (so the code sees a terminal and its
// escape sequences and keys can be checked), or a descriptor sent to a
// file for a while.
#pragma once

#include <cstddef>
#include <string>

struct pty_session {
    int master = -1;
    int saved_in = -1;
    int saved_out = -1;
};

// Opens a pseudo-terminal of the given size in raw output mode and puts
// its terminal side on standard input and output (both saved). false when
// no pseudo-terminal could be made (nothing is changed then).
bool pty_session_start(pty_session* s, int columns, int rows);
// Types bytes into the terminal (as keys).
void pty_session_send(const pty_session* s, const char* bytes, size_t n);
// What was written to the terminal, waiting up to wait_ms for the first byte
// and reading until nothing more comes for a short while.
std::string pty_session_read(pty_session* s, int wait_ms);
// Switches the terminal's output processing of line feeds on (LF is sent
// as CR LF, as on an ordinary terminal) or off (raw output, the default).
void pty_session_set_newline_mapping(pty_session* s, bool on);
// Hangs the terminal up (its input reaches its end).
void pty_session_hang_up(pty_session* s);
// Restores standard input and output and closes the pseudo-terminal.
void pty_session_stop(pty_session* s);

// Sends descriptor fd to path (created or emptied; "/dev/null" works) and
// returns the saved descriptor to hand to fd_redirect_stop, -1 on failure.
int fd_redirect_start(int fd, const char* path);
// Restores fd from saved.
void fd_redirect_stop(int fd, int saved);
// The whole content of a file.
std::string read_whole_file(const char* path);
