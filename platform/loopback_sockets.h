// The few socket calls the loopback server of the tests is made of, one
// implementation per system (loopback_sockets.cpp over POSIX sockets,
// win32/loopback_sockets.cpp over Winsock). A socket is an int; -1 is none.
#pragma once

#include <atomic>
#include <cstddef>

namespace loopback_socket {

// A listening socket on 127.0.0.1 at a free port (*port receives it); -1
// when none could be made.
int listen_on_free_port(int* port);
// Waits until fd is readable, at most ms (checking the stop flag every
// 50 ms); true when readable.
bool wait_readable(int fd, int ms, const std::atomic<bool>& stopping);
// The next connection of a listening socket; -1 on failure.
int accept_connection(int fd);
// Reads at most n bytes: the count read, 0 when the peer closed, negative
// on failure.
long receive(int fd, char* buf, size_t n);
// Sends all n bytes unless the connection fails; false then.
bool send_all(int fd, const char* data, size_t n);
void close_socket(int fd);

}  // namespace loopback_socket
