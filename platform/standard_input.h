// Reading whole lines from standard input without the C library's stream
// buffer, so that a line reader and the keyboard layer (which reads the same
// descriptor) never see each other's bytes out of order.
#pragma once
#include <cstddef>

// Reads one line from standard input into out (size bytes, at least 1): the
// bytes up to the next line feed, which is dropped with a CR before it; a
// line longer than size - 1 bytes is cut there and the rest of it skipped.
// Returns the length, or -1 when standard input is at its end (or fails)
// before any byte of a line was read. A read interrupted by a signal is
// retried.
long platform_stdin_read_line(char* out, size_t size);
