/*
 * Makes TCP client connections and moves bytes over them, turning errno and resolver results into
 * one numbering for callers. A connection starts non-blocking so that poll can bound the wait, and
 * is handed out blocking, after which sending and receiving may block. Callers wanting a bounded
 * receive wait for readability first. No state is kept between calls: the descriptor belongs to
 * the caller from a successful connect until it is closed.
 */
#ifndef _WIN32  // the Win32 layer is platform/win32/sockets.cpp
#include "platform/sockets.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_helpers.h"

namespace {

// errno values in the socket library's numbering (10000 + the BSD number
// for the socket errors).
int socket_code(int err) {
    switch (err) {
    case 0: return 0;
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: case ENFILE: return 10024;
    case EWOULDBLOCK: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS: case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case EPIPE: case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    // An unlisted errno from 1 to 999 is added to 10000, so 5 gives 10005; anything else gives
    // plain 10000.
    default: return 10000 + (err > 0 && err < 1000 ? err : 0);
    }
}

// Resolver answers in the socket library's numbering.
int resolver_code(int rc) {
    switch (rc) {
    case EAI_AGAIN: return 11002;
    case EAI_BADFLAGS: return 10022;
    case EAI_FAIL: return 11003;
    case EAI_FAMILY: return 10047;
    case EAI_MEMORY: return 8;
    case EAI_NONAME: return 11001;
#ifdef EAI_NODATA
    case EAI_NODATA: return 11004;
#endif
    case EAI_SERVICE: return 10109;
    case EAI_SOCKTYPE: return 10044;
    // EAI_SYSTEM means the cause is in errno, so this must run before another call can change it.
    case EAI_SYSTEM: return socket_code(errno);
    default: return 11003;
    }
}

bool set_blocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    // Starts from the flags read above, so the other status flags survive the switch.
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

// Waits for a non-blocking connect: true when it completed without error.
bool await_connect(int fd, int timeout_ms) {
    // The end time is fixed once, so a poll restarted after a signal waits only for what is left.
    // A negative time-out counts as 0 here, unlike in platform_socket_wait_readable.
    const long long deadline = posix_monotonic_ms() + (timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        pollfd p = {fd, POLLOUT, 0};
        long long left = deadline - posix_monotonic_ms();
        int rc = poll(&p, 1, left > 0 ? int(left) : 0);
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return false;
        int err = 0;
        socklen_t len = sizeof err;
        // A refused connection also wakes poll, so the real result has to be fetched from
        // SO_ERROR.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return false;
        return err == 0 && (p.revents & POLLOUT);
    }
}

}  // namespace

platform_connect_outcome platform_tcp_connect(const char* host, const char* port, int timeout_ms, int* fd,
                                              int* error) {
    *fd = -1;
    *error = 0;
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    int rc = getaddrinfo(host, port, &hints, &list);
    if (rc != 0) {
        *error = resolver_code(rc);
        return PLATFORM_RESOLVE_FAILED;
    }
    platform_connect_outcome outcome = PLATFORM_NOT_CONNECTED;
    // The time-out applies to each address anew: three silent addresses at 2000 ms can take about
    // 6 seconds. Failing to make a socket or to switch its mode ends the whole search, while a
    // failed connect only moves on to the next address.
    for (addrinfo* a = list; a; a = a->ai_next) {
        int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            *error = socket_code(errno);
            outcome = PLATFORM_SOCKET_FAILED;
            break;
        }
        if (!set_blocking(s, false)) {
            close(s);
            outcome = PLATFORM_MODE_FAILED;
            break;
        }
        bool connected = false;
        if (connect(s, a->ai_addr, a->ai_addrlen) == 0) connected = true;
        else if (errno == EINPROGRESS) connected = await_connect(s, timeout_ms);
        // The descriptor is handed out only once it is blocking again; otherwise it is closed
        // below and the next address is tried. When no address works, *error stays 0.
        if (connected && set_blocking(s, true)) {
            *fd = s;
            outcome = PLATFORM_CONNECTED;
            break;
        }
        close(s);
    }
    freeaddrinfo(list);
    return outcome;
}

bool platform_socket_send(int fd, const char* data, size_t n, int* error) {
    size_t sent = 0;
    while (sent < n) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE, reported as 10058, instead of a SIGPIPE
        // that would end the process by default.
        ssize_t rc = send(fd, data + sent, n - sent, MSG_NOSIGNAL);
        if (rc < 0) {
            if (errno == EINTR) continue;
            *error = socket_code(errno);
            return false;
        }
        // send may accept fewer bytes than offered; the loop goes on from the first unsent one.
        sent += size_t(rc);
    }
    return true;
}

int platform_socket_wait_readable(int fd, int timeout_ms) {
    const long long deadline = timeout_ms < 0 ? 0 : posix_monotonic_ms() + timeout_ms;
    for (;;) {
        pollfd p = {fd, POLLIN, 0};
        // -1 makes poll wait without limit, which is what a negative timeout_ms asks for.
        int wait = -1;
        if (timeout_ms >= 0) {
            long long left = deadline - posix_monotonic_ms();
            wait = left > 0 ? int(left) : 0;
        }
        int rc = poll(&p, 1, wait);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return -1;
        // Any event counts as ready, errors and hang-ups included; the following receive then
        // tells which it was.
        return rc > 0 ? 1 : 0;
    }
}

long platform_socket_receive(int fd, char* buffer, size_t n, int* error) {
    for (;;) {
        ssize_t rc = recv(fd, buffer, n, 0);
        if (rc >= 0) return long(rc);
        // A signal that interrupts the wait is no failure, so the receive is simply repeated.
        if (errno == EINTR) continue;
        *error = socket_code(errno);
        return -1;
    }
}

void platform_socket_close(int fd) {
    // Accepts the -1 that a failed connect leaves in *fd.
    if (fd >= 0) close(fd);
}
#endif  // _WIN32
