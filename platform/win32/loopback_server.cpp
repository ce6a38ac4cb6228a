// The scripted loopback server of the socket tests over Winsock (see
// loopback_server.h).
#include "platform/loopback_server.h"

#include <winsock2.h>
#include <windows.h>

#include <chrono>

namespace {

// Longest wait for a client to connect, to send its request or to close.
constexpr int CLIENT_WAIT_MS = 15000;
// Tested before a further recv of at most 4096 bytes, so a stored request can end up somewhat
// longer: 65535 bytes may still grow to 69631.
constexpr size_t REQUEST_LIMIT = 65536;

// Counts from system start, so setting the clock does not disturb a deadline.
long long now_ms() { return (long long)GetTickCount64(); }

// Winsock is started once for the process (never stopped: the client
// side shares it).
void start_winsock() {
    // Only a successful start is remembered; after a failure the next call tries again.
    static bool started = false;
    if (!started) {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
}

void close_socket(int fd) { closesocket(SOCKET(fd)); }

// Waits until fd is readable, at most ms (checking the stop flag every
// 50 ms); true when readable.
bool wait_readable(int fd, int ms, const std::atomic<bool>& stopping) {
    const long long deadline = now_ms() + ms;
    while (!stopping.load()) {
        // select overwrites the set with its result, so it is filled afresh for each round.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(SOCKET(fd), &readable);
        timeval tv = {0, 50000};
        int rc = select(0, &readable, nullptr, nullptr, &tv);
        if (rc > 0) return true;
        if (rc < 0) return false;
        // Tested after select, so even a wait of 0 ms looks once, and a wait can run about 50 ms
        // past its deadline.
        if (now_ms() >= deadline) return false;
    }
    return false;
}

int listening_socket(int* port) {
    start_winsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return -1;
    int fd = int(s);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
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

}  // namespace

// Ends an earlier run first, then listens before the thread exists, so a client may connect as
// soon as this returns true and waits in the backlog until served.
bool loopback_server::start(std::vector<std::vector<loopback_step>> connections) {
    stop();
    listen_fd_ = listening_socket(&port_);
    if (listen_fd_ < 0) return false;
    // stop() has just set this flag; it must be cleared before the thread starts, or serve would
    // return at once.
    stopping_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.clear();
    }
    thread_ = std::thread([this, c = std::move(connections)]() mutable { serve(std::move(c)); });
    return true;
}

// Returns a copy made under the lock, so it can be called while the thread is still adding
// requests.
std::vector<std::string> loopback_server::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// The thread is joined before the listening socket is closed, because serve uses that socket until
// it returns. The flag is seen within about 50 ms in a wait, but a PAUSE step is slept out in
// full. A second call finds nothing left to join or close.
void loopback_server::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) close_socket(listen_fd_);
    listen_fd_ = -1;
}

// Plays one script per connection, in order and one client at a time. If a client fails to come in
// time, the remaining scripts are dropped.
void loopback_server::serve(std::vector<std::vector<loopback_step>> connections) {
    for (const std::vector<loopback_step>& steps : connections) {
        if (!wait_readable(listen_fd_, CLIENT_WAIT_MS, stopping_)) return;
        SOCKET accepted = accept(SOCKET(listen_fd_), nullptr, nullptr);
        if (accepted == INVALID_SOCKET) return;
        int fd = int(accepted);
        std::string request;
        char buf[4096];
        // Reads up to the blank line that ends the headers. The whole text is searched again after
        // a recv, so an end mark split over two packets is found; a body is not waited for.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < REQUEST_LIMIT &&
               wait_readable(fd, CLIENT_WAIT_MS, stopping_)) {
            int got = recv(SOCKET(fd), buf, sizeof buf, 0);
            if (got <= 0) break;
            request.append(buf, size_t(got));
        }
        {
            // Stored before the steps run, so a client that has seen the answer finds its request
            // here. An incomplete or empty request is stored too, which keeps entry n matched to
            // connection n.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        bool closed = false;
        for (const loopback_step& step : steps) {
            if (stopping_) break;
            if (step.kind == loopback_step::SEND) {
                size_t sent = 0;
                while (sent < step.data.size()) {
                    int rc = send(SOCKET(fd), step.data.data() + sent, int(step.data.size() - sent), 0);
                    // Leaves only this send; the later steps still run.
                    if (rc <= 0) break;
                    sent += size_t(rc);
                }
            } else if (step.kind == loopback_step::PAUSE) {
                std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
            } else {
                // Any kind other than SEND and PAUSE closes the connection at once and skips the
                // rest of the script.
                closed = true;
                break;
            }
        }
        // Kept open: until the client closes its end.
        while (!closed && wait_readable(fd, CLIENT_WAIT_MS, stopping_)) {
            // What the client still sends is thrown away; only its closing, an error or a timeout
            // matters.
            int got = recv(SOCKET(fd), buf, sizeof buf, 0);
            if (got <= 0) break;
        }
        close_socket(fd);
    }
}

// Listens briefly to learn a free port and gives it up again, so a connection to it should be
// refused. Nothing reserves the port afterwards; 0 means none was found.
int loopback_unused_port() {
    int port = 0;
    int fd = listening_socket(&port);
    if (fd < 0) return 0;
    close_socket(fd);
    return port;
}
