// The loopback server's socket calls over Winsock.
#include "platform/loopback_sockets.h"

#include <winsock2.h>
#include <windows.h>

namespace {

// Wraps the Winsock calls that a loopback server needs behind plain int descriptors.
// listen_on_free_port starts Winsock and gives the listening descriptor; wait_readable is meant to
// come before accept_connection or receive, which would otherwise block without looking at the
// stop flag. Descriptors belong to the caller, who gives them back through close_socket.
long long now_ms() { return (long long)GetTickCount64(); }

// Winsock is started once for the process (never stopped: the client
// side shares it).
void start_winsock() {
    // Stays false after a failed start, so the next call tries again.
    static bool started = false;
    if (!started) {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
}

}  // namespace

namespace loopback_socket {

void close_socket(int fd) { closesocket(SOCKET(fd)); }

bool wait_readable(int fd, int ms, const std::atomic<bool>& stopping) {
    const long long deadline = now_ms() + ms;
    while (!stopping.load()) {
        fd_set readable;
        // select changes the set, so each round of 50 ms builds it anew.
        FD_ZERO(&readable);
        FD_SET(SOCKET(fd), &readable);
        timeval tv = {0, 50000};
        int rc = select(0, &readable, nullptr, nullptr, &tv);
        if (rc > 0) return true;
        if (rc < 0) return false;
        if (now_ms() >= deadline) return false;
    }
    return false;
}

int listen_on_free_port(int* port) {
    start_winsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return -1;
    int fd = int(s);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the system choose; the choice is read back with getsockname. On failure -1 is
    // returned and *port is left alone.
    addr.sin_port = 0;
    int len = sizeof addr;
    if (bind(SOCKET(fd), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(SOCKET(fd), 8) != 0 ||
        getsockname(SOCKET(fd), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close_socket(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

int accept_connection(int fd) {
    SOCKET accepted = accept(SOCKET(fd), nullptr, nullptr);
    return accepted == INVALID_SOCKET ? -1 : int(accepted);
}

// 0 means that the peer closed its end, a negative value an error.
long receive(int fd, char* buf, size_t n) { return recv(SOCKET(fd), buf, int(n), 0); }

bool send_all(int fd, const char* data, size_t n) {
    size_t sent = 0;
    while (sent < n) {
        // send may take only part of the data, so the rest is offered again from sent onward.
        int rc = send(SOCKET(fd), data + sent, int(n - sent), 0);
        if (rc <= 0) return false;
        sent += size_t(rc);
    }
    return true;
}

}  // namespace loopback_socket
