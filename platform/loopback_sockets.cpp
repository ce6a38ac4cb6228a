/*
 * Gives a loopback test server its listening, waiting, receiving and sending over plain
 * descriptors. The listening descriptor and port come first, then a server waits for readability
 * before accepting or receiving, so a stop flag can end the wait. No state is kept between calls;
 * each descriptor belongs to the caller until close_socket.
 */
#ifndef _WIN32  // the Win32 layer is platform/win32/loopback_sockets.cpp
// The loopback server's socket calls over POSIX sockets.
#include "platform/loopback_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_helpers.h"

namespace loopback_socket {

int listen_on_free_port(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // Port 0 lets the kernel pick a free port at bind, and getsockname then writes the chosen one
    // back into addr.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

bool wait_readable(int fd, int ms, const std::atomic<bool>& stopping) {
    const long long deadline = posix_monotonic_ms() + ms;
    while (!stopping.load()) {
        pollfd p = {fd, POLLIN, 0};
        // The deadline is tested only after a poll, so ms = 0 still polls once, and ms = 120 may
        // last about 150 ms.
        int rc = poll(&p, 1, 50);
        if (rc > 0) return true;
        if (rc < 0 && errno != EINTR) return false;
        if (posix_monotonic_ms() >= deadline) return false;
    }
    return false;
}

int accept_connection(int fd) { return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }

long receive(int fd, char* buf, size_t n) { return long(recv(fd, buf, n, 0)); }

bool send_all(int fd, const char* data, size_t n) {
    size_t sent = 0;
    while (sent < n) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        ssize_t rc = send(fd, data + sent, n - sent, MSG_NOSIGNAL);
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return false;
        sent += size_t(rc);
    }
    return true;
}

void close_socket(int fd) { close(fd); }

}  // namespace loopback_socket
#endif  // _WIN32
