#ifndef _WIN32  // the Win32 layer is platform/win32/loopback_server.cpp
#include "platform/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/posix_helpers.h"

namespace {

// Longest wait for a client to connect, to send its request or to close.
constexpr int CLIENT_WAIT_MS = 15000;
constexpr size_t REQUEST_LIMIT = 65536;

// Waits until fd is readable, at most ms (checking the stop flag every
// 50 ms); true when readable.
bool wait_readable(int fd, int ms, const std::atomic<bool>& stopping) {
    const long long deadline = posix_monotonic_ms() + ms;
    while (!stopping.load()) {
        pollfd p = {fd, POLLIN, 0};
        int rc = poll(&p, 1, 50);
        if (rc > 0) return true;
        if (rc < 0 && errno != EINTR) return false;
        if (posix_monotonic_ms() >= deadline) return false;
    }
    return false;
}

int listening_socket(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

bool loopback_server::start(std::vector<std::vector<loopback_step>> connections) {
    stop();
    listen_fd_ = listening_socket(&port_);
    if (listen_fd_ < 0) return false;
    stopping_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.clear();
    }
    thread_ = std::thread([this, c = std::move(connections)]() mutable { serve(std::move(c)); });
    return true;
}

std::vector<std::string> loopback_server::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void loopback_server::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) close(listen_fd_);
    listen_fd_ = -1;
}

void loopback_server::serve(std::vector<std::vector<loopback_step>> connections) {
    for (const std::vector<loopback_step>& steps : connections) {
        if (!wait_readable(listen_fd_, CLIENT_WAIT_MS, stopping_)) return;
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < REQUEST_LIMIT &&
               wait_readable(fd, CLIENT_WAIT_MS, stopping_)) {
            ssize_t got = recv(fd, buf, sizeof buf, 0);
            if (got <= 0) break;
            request.append(buf, size_t(got));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        bool closed = false;
        for (const loopback_step& step : steps) {
            if (stopping_) break;
            if (step.kind == loopback_step::SEND) {
                size_t sent = 0;
                while (sent < step.data.size()) {
                    ssize_t rc = send(fd, step.data.data() + sent, step.data.size() - sent, MSG_NOSIGNAL);
                    if (rc < 0 && errno == EINTR) continue;
                    if (rc <= 0) break;
                    sent += size_t(rc);
                }
            } else if (step.kind == loopback_step::PAUSE) {
                std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
            } else {
                closed = true;
                break;
            }
        }
        // Kept open: until the client closes its end.
        while (!closed && wait_readable(fd, CLIENT_WAIT_MS, stopping_)) {
            ssize_t got = recv(fd, buf, sizeof buf, 0);
            if (got <= 0) break;
        }
        close(fd);
    }
}

int loopback_unused_port() {
    int port = 0;
    int fd = listening_socket(&port);
    if (fd < 0) return 0;
    close(fd);
    return port;
}
#endif  // _WIN32
