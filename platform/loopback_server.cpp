// The scripted loopback server of the socket tests (see loopback_server.h),
// written over the socket calls of loopback_sockets.h.
#include "platform/loopback_server.h"

#include "platform/clock.h"
#include "platform/loopback_sockets.h"

namespace {

// Longest wait for a client to connect, to send its request or to close.
constexpr int CLIENT_WAIT_MS = 15000;
// Checked before each read, so a request can end up longer: at 65535 bytes one more read of up to
// 4096 is still appended.
constexpr size_t REQUEST_LIMIT = 65536;

using namespace loopback_socket;

}  // namespace

bool loopback_server::start(std::vector<std::vector<loopback_step>> connections) {
    // Joins any earlier thread first; assigning to a still joinable std::thread below would
    // terminate the program.
    stop();
    listen_fd_ = listen_on_free_port(&port_);
    if (listen_fd_ < 0) return false;
    // stop() has just left this set, so it must be cleared before the new thread starts reading
    // it.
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
    // The order matters: the flag lets serve leave its loops, and the join ensures the thread no
    // longer uses listen_fd_ when it is closed.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) close_socket(listen_fd_);
    listen_fd_ = -1;
}

void loopback_server::serve(std::vector<std::vector<loopback_step>> connections) {
    for (const std::vector<loopback_step>& steps : connections) {
        if (!wait_readable(listen_fd_, CLIENT_WAIT_MS, stopping_)) return;
        int fd = accept_connection(listen_fd_);
        if (fd < 0) return;
        std::string request;
        char buf[4096];
        // Searches the whole text each time, because the empty line may arrive split over two
        // reads.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < REQUEST_LIMIT &&
               wait_readable(fd, CLIENT_WAIT_MS, stopping_)) {
            long got = receive(fd, buf, sizeof buf);
            if (got <= 0) break;
            request.append(buf, size_t(got));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Stored before the steps run, so a client that has its reply finds its request
            // listed; a partial or empty one is stored too.
            requests_.push_back(request);
        }
        bool closed = false;
        for (const loopback_step& step : steps) {
            if (stopping_) break;
            if (step.kind == loopback_step::SEND) {
                send_all(fd, step.data.data(), step.data.size());
            } else if (step.kind == loopback_step::PAUSE) {
                sleep_ms(uint32_t(step.ms));
            } else {
                closed = true;
                break;
            }
        }
        // Kept open: until the client closes its end.
        while (!closed && wait_readable(fd, CLIENT_WAIT_MS, stopping_)) {
            if (receive(fd, buf, sizeof buf) <= 0) break;
        }
        close_socket(fd);
    }
}

// Returns 0 when no socket could be made.
int loopback_unused_port() {
    int port = 0;
    int fd = listen_on_free_port(&port);
    if (fd < 0) return 0;
    close_socket(fd);
    return port;
}
