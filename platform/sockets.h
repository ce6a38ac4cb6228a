// TCP client sockets for `http`: resolving a host, connecting under a
// time-out, sending, and receiving with a bounded wait. Error numbers are
// in the program's own numbering (that of its original target's socket
// library: 10061 refused, 10060 timed out, 11001 no such host, ...).
//
// POSIX sockets need no start-up call, so the socket layer is ready as soon
// as the process runs; the host name is platform_host_name
// (platform/system_info.h).
#pragma once

#include <cstddef>

enum platform_connect_outcome {
    PLATFORM_CONNECTED,       // *fd is a connected, blocking socket
    PLATFORM_RESOLVE_FAILED,  // the resolver refused; *error is its code
    PLATFORM_SOCKET_FAILED,   // no socket could be made; *error is the code
    PLATFORM_MODE_FAILED,     // the socket could not be made non-blocking
    PLATFORM_NOT_CONNECTED,   // no address accepted within the time-out
};

// Resolves host and port (a decimal text) with any address family for a
// TCP stream, and tries each address in turn: a non-blocking connect that
// must complete within timeout_ms (0: only a connection made at once). The
// first address that connects ends the search; its socket is put back in
// blocking mode.
platform_connect_outcome platform_tcp_connect(const char* host, const char* port, int timeout_ms, int* fd,
                                              int* error);

// Sends all n bytes; false with *error on a failure (a closed peer never
// raises a signal).
bool platform_socket_send(int fd, const char* data, size_t n, int* error);

// Waits until data (or the peer's close) can be read: 1 ready, 0 when
// timeout_ms passed first (negative: no limit), -1 on a failure.
int platform_socket_wait_readable(int fd, int timeout_ms);

// Receives at most n bytes: the count, 0 once the peer has closed, -1 on a
// failure (*error set).
long platform_socket_receive(int fd, char* buffer, size_t n, int* error);

void platform_socket_close(int fd);
