// TCP client sockets over Winsock. The library is started once, by
// WSAStartup before the first socket call; getaddrinfo and freeaddrinfo are
// looked up by name in ws2_32.dll, else in wship6.dll. Error numbers are
// Winsock's own, which are the program's numbering.
#include "platform/sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "platform/win32/win32_util.h"

namespace {

typedef int(WSAAPI* GetAddrInfoFn)(const char*, const char*, const addrinfo*, addrinfo**);
typedef void(WSAAPI* FreeAddrInfoFn)(addrinfo*);

// The two function pointers are used as a pair: a list made by one library's getaddrinfo goes back
// to the same library's freeaddrinfo.
struct winsock_record {
    bool started = false;
    GetAddrInfoFn get_addr_info = nullptr;
    FreeAddrInfoFn free_addr_info = nullptr;
};

winsock_record& winsock() {
    static winsock_record record;
    // A failed WSAStartup leaves started false, so the next call tries again. Once it succeeds,
    // the lookups below are not repeated.
    if (!record.started) {
        WSADATA data;
        record.started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        for (const char* library : {"ws2_32.dll", "wship6.dll"}) {
            record.get_addr_info = reinterpret_cast<GetAddrInfoFn>(platform_win32_entry(library, "getaddrinfo"));
            record.free_addr_info = reinterpret_cast<FreeAddrInfoFn>(platform_win32_entry(library, "freeaddrinfo"));
            if (record.get_addr_info && record.free_addr_info) break;
        }
    }
    return record;
}

bool set_blocking(SOCKET s, bool blocking) {
    // FIONBIO switches non-blocking mode on, so the flag is the reverse of the argument.
    u_long mode = blocking ? 0 : 1;
    return ioctlsocket(s, FIONBIO, &mode) == 0;
}

// Waits for a pending non-blocking connect. Winsock reports success through the write set and
// failure through the exception set, so both are watched; a timeout counts as failure.
bool await_connect(SOCKET s, int timeout_ms) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    // 2500 ms becomes 2 seconds and 500000 microseconds.
    timeval tv = {timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    if (select(0, nullptr, &writable, &failed, &tv) <= 0) return false;
    if (FD_ISSET(s, &failed)) return false;
    int err = 0;
    int len = sizeof err;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0) return false;
    return err == 0 && FD_ISSET(s, &writable);
}

}  // namespace

// Tries the resolved addresses in order until one connects. The timeout applies to each address
// separately: three silent addresses at 2000 ms can take about 6 seconds. On success *fd is a
// blocking socket the caller must close; otherwise it stays -1. When the addresses merely fail to
// connect, *error stays 0.
platform_connect_outcome platform_tcp_connect(const char* host, const char* port, int timeout_ms, int* fd,
                                              int* error) {
    *fd = -1;
    *error = 0;
    winsock_record& ws = winsock();
    if (!ws.started || !ws.get_addr_info || !ws.free_addr_info) {
        *error = WSANOTINITIALISED;
        return PLATFORM_RESOLVE_FAILED;
    }
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    int rc = ws.get_addr_info(host, port, &hints, &list);
    if (rc != 0) {
        *error = rc;
        return PLATFORM_RESOLVE_FAILED;
    }
    platform_connect_outcome outcome = PLATFORM_NOT_CONNECTED;
    for (addrinfo* a = list; a; a = a->ai_next) {
        SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) {
            *error = WSAGetLastError();
            outcome = PLATFORM_SOCKET_FAILED;
            break;
        }
        // Keeps child processes, which are started with handle inheritance on, from holding the
        // connection open.
        SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
        if (!set_blocking(s, false)) {
            closesocket(s);
            outcome = PLATFORM_MODE_FAILED;
            break;
        }
        bool connected = false;
        // A non-blocking connect normally reports WSAEWOULDBLOCK, meaning it is under way; other
        // errors give up this address. A negative timeout becomes 0, a single check without
        // waiting.
        if (connect(s, a->ai_addr, int(a->ai_addrlen)) == 0)
            connected = true;
        else if (WSAGetLastError() == WSAEWOULDBLOCK)
            connected = await_connect(s, timeout_ms < 0 ? 0 : timeout_ms);
        // Sending and receiving below rely on a blocking socket, so an address whose mode cannot
        // be restored is closed and passed over.
        if (connected && set_blocking(s, true)) {
            *fd = int(s);
            outcome = PLATFORM_CONNECTED;
            break;
        }
        closesocket(s);
    }
    ws.free_addr_info(list);
    return outcome;
}

bool platform_socket_send(int fd, const char* data, size_t n, int* error) {
    size_t sent = 0;
    // send may take fewer bytes than offered, so the loop advances by what it reports. After a
    // failure, part of the data may already be sent.
    while (sent < n) {
        int step = int(n - sent > 65536 ? 65536 : n - sent);
        int rc = send(SOCKET(fd), data + sent, step, 0);
        if (rc == SOCKET_ERROR) {
            *error = WSAGetLastError();
            return false;
        }
        sent += size_t(rc);
    }
    return true;
}

// A negative timeout waits without limit, unlike in platform_tcp_connect. The answer 1 can also
// mean the peer has closed; platform_socket_receive then returns 0.
int platform_socket_wait_readable(int fd, int timeout_ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(SOCKET(fd), &readable);
    timeval tv = {timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    int rc = select(0, &readable, nullptr, nullptr, timeout_ms < 0 ? nullptr : &tv);
    if (rc == SOCKET_ERROR) return -1;
    return rc > 0 ? 1 : 0;
}

long platform_socket_receive(int fd, char* buffer, size_t n, int* error) {
    int rc = recv(SOCKET(fd), buffer, int(n > 65536 ? 65536 : n), 0);
    if (rc == SOCKET_ERROR) {
        *error = WSAGetLastError();
        return -1;
    }
    return rc;
}

void platform_socket_close(int fd) {
    // The -1 left by a failed connect may be passed here and is ignored.
    if (fd >= 0) closesocket(SOCKET(fd));
}
