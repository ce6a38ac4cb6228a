// A scripted TCP server on 127.0.0.1 for tests of the socket client. It
// listens on a free port, accepts its connections one after another, reads
// each request up to its empty line and then plays that connection's steps:
// send bytes, pause, close. A connection whose steps do not close it stays
// open until the client closes it. Every wait is bounded, so a test whose
// client misbehaves ends instead of hanging.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct loopback_step {
    enum kind_t { SEND, PAUSE, CLOSE } kind;
    std::string data;  // SEND: the bytes
    int ms = 0;        // PAUSE: how long
};

inline loopback_step loopback_send(std::string bytes) { return {loopback_step::SEND, std::move(bytes), 0}; }
inline loopback_step loopback_pause(int ms) { return {loopback_step::PAUSE, std::string(), ms}; }
inline loopback_step loopback_close() { return {loopback_step::CLOSE, std::string(), 0}; }

class loopback_server {
public:
    loopback_server() = default;
    ~loopback_server() { stop(); }
    loopback_server(const loopback_server&) = delete;
    loopback_server& operator=(const loopback_server&) = delete;

    // Listens and serves one connection per entry of connections, in order.
    // False when no listening socket could be made.
    bool start(std::vector<std::vector<loopback_step>> connections);
    // Serves a single connection.
    bool start(std::vector<loopback_step> steps) { return start(std::vector<std::vector<loopback_step>>{std::move(steps)}); }
    int port() const { return port_; }
    // The requests received since the last start, in order.
    std::vector<std::string> requests();
    // Ends the server (waits for its thread).
    void stop();

private:
    void serve(std::vector<std::vector<loopback_step>> connections);

    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

// A port of 127.0.0.1 on which nothing listens (bound once, then released).
int loopback_unused_port();
