// The keyboard over a terminal on standard input: raw mode through termios,
// waiting through poll, and the decoding of the terminal's escape sequences
// into the console runtime's key codes.
#include "platform/keyboard.h"

#include "platform/platform_state.h"



#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/console_io.h"

#ifndef _WIN32  // the Win32 keyboard is platform/win32/keyboard.cpp; the decoder below is shared
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

#ifndef _WIN32
namespace {

using keyboard_state = platform_keyboard_record;

keyboard_state& kb = platform_state.keyboard;
bool& exit_hook_set = platform_state.keyboard.exit_hook_set;

// Time a terminal may take between the bytes of one escape sequence.
constexpr int SEQUENCE_WAIT_MS = 25;

void restore_terminal() {
    if (kb.raw) {
        ::tcsetattr(0, TCSANOW, &kb.saved);
        kb.raw = false;
    }
}

void on_fatal_signal(int sig) {
    if (kb.raw) ::tcsetattr(0, TCSANOW, &kb.saved);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void hook_signal(int sig) {
    struct sigaction old;
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = on_fatal_signal;
        ::sigaction(sig, &sa, nullptr);
    }
}

bool have_keyboard() { return !kb.ended && ::isatty(0) == 1; }

bool enter_raw() {
    if (kb.raw) return true;
    termios mode;
    if (::tcgetattr(0, &mode) != 0) return false;
    kb.saved = mode;
    // Ctrl-C and Ctrl-Z are keys, not signals; once a program has claimed
    // the keyboard (platform_keyboard_claim) Ctrl-C ends it instead, as it
    // ends a console program, except inside the line editor.
    mode.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN | ISIG);
    if (kb.interrupts && !kb.editing) {
        mode.c_lflag |= ISIG;
        if (mode.c_cc[VINTR] == _POSIX_VDISABLE) mode.c_cc[VINTR] = 3;
        mode.c_cc[VSUSP] = _POSIX_VDISABLE;
        mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    }
    mode.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR | IXON);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (::tcsetattr(0, TCSANOW, &mode) != 0) return false;
    kb.raw = true;
    if (!exit_hook_set) {
        exit_hook_set = true;
        std::atexit(restore_terminal);
        hook_signal(SIGINT);
        hook_signal(SIGTERM);
        hook_signal(SIGQUIT);
    }
    return true;
}

// Waits up to timeout_ms (-1: without limit) for bytes and reads what is
// there; false when nothing came.
bool read_bytes(int timeout_ms) {
    pollfd p{0, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r < 0) return false;
    if (r == 0) return false;
    if (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
        char buf[256];
        ssize_t n = ::read(0, buf, sizeof buf);
        if (n > 0) {
            kb.bytes.append(buf, size_t(n));
            return true;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) kb.ended = true;
    }
    return false;
}

void decode_pending(bool at_end) {
    int out[64];
    while (!kb.bytes.empty()) {
        size_t count = 0;
        size_t used = platform_decode_keys(reinterpret_cast<const unsigned char*>(kb.bytes.data()),
                                           kb.bytes.size(), at_end, out, 64, &count);
        for (size_t i = 0; i < count; ++i) kb.codes.push_back(out[i]);
        kb.bytes.erase(0, used);
        if (used == 0) break;
    }
}

// Reads and decodes whatever the terminal holds, waiting up to timeout_ms
// for the first byte and briefly for the rest of an escape sequence.
void fill(int timeout_ms) {
    if (!read_bytes(timeout_ms) && kb.bytes.empty()) return;
    while (read_bytes(0)) {
    }
    decode_pending(false);
    while (!kb.bytes.empty()) {
        if (!read_bytes(SEQUENCE_WAIT_MS)) {
            decode_pending(true);
            break;
        }
        decode_pending(false);
    }
}

}  // namespace
#endif  // _WIN32

namespace {

// Key codes of the console runtime.
constexpr int EXT = 224;
constexpr int FN = 0;

void emit(int* out, size_t& count, int a, int b = -1) {
    out[count++] = a;
    if (b >= 0) out[count++] = b;
}

// Code point of a UTF-8 sequence at in (length *len); -1 when incomplete,
// -2 when it is no valid sequence.
long utf8_point(const unsigned char* in, size_t n, size_t* len) {
    unsigned char b = in[0];
    size_t need = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (b >= 0xF8 || need == 0) return -2;
    if (n < need) {
        for (size_t i = 1; i < n; ++i)
            if ((in[i] & 0xC0) != 0x80) return -2;
        return -1;
    }
    long cp = b & (0x7F >> need);
    for (size_t i = 1; i < need; ++i) {
        if ((in[i] & 0xC0) != 0x80) return -2;
        cp = (cp << 6) | (in[i] & 0x3F);
    }
    *len = need;
    return cp;
}

// The code page 437 byte of a code point, '?' when it has none.
int cp437_from_point(long cp) {
    if (cp < 128) return int(cp);
    char want[4], have[4];
    int wl = 0;
    if (cp < 0x800) {
        want[0] = char(0xC0 | (cp >> 6));
        want[1] = char(0x80 | (cp & 0x3F));
        wl = 2;
    } else if (cp < 0x10000) {
        want[0] = char(0xE0 | (cp >> 12));
        want[1] = char(0x80 | ((cp >> 6) & 0x3F));
        want[2] = char(0x80 | (cp & 0x3F));
        wl = 3;
    } else {
        return '?';
    }
    for (int b = 128; b < 256; ++b) {
        int hl = platform_cp437_to_utf8((unsigned char)b, have);
        if (hl == wl && std::memcmp(have, want, size_t(wl)) == 0) return b;
    }
    return '?';
}

// Keys of a CSI sequence by its final byte and parameters.
void csi_key(char final, int p1, int p2, int* out, size_t& count) {
    bool ctrl = p2 == 5;
    switch (final) {
    case 'A': emit(out, count, EXT, ctrl ? 141 : 72); return;
    case 'B': emit(out, count, EXT, ctrl ? 145 : 80); return;
    case 'C': emit(out, count, EXT, ctrl ? 116 : 77); return;
    case 'D': emit(out, count, EXT, ctrl ? 115 : 75); return;
    case 'H': emit(out, count, EXT, ctrl ? 119 : 71); return;
    case 'F': emit(out, count, EXT, ctrl ? 117 : 79); return;
    case 'Z': emit(out, count, FN, 15); return;  // Shift-Tab
    case 'P': emit(out, count, FN, 59); return;
    case 'Q': emit(out, count, FN, 60); return;
    case 'R': emit(out, count, FN, 61); return;
    case 'S': emit(out, count, FN, 62); return;
    case '~':
        switch (p1) {
        case 1: case 7: emit(out, count, EXT, ctrl ? 119 : 71); return;
        case 2: emit(out, count, EXT, ctrl ? 146 : 82); return;
        case 3: emit(out, count, EXT, ctrl ? 147 : 83); return;
        case 4: case 8: emit(out, count, EXT, ctrl ? 117 : 79); return;
        case 5: emit(out, count, EXT, ctrl ? 132 : 73); return;
        case 6: emit(out, count, EXT, ctrl ? 118 : 81); return;
        case 11: case 12: case 13: case 14: case 15: emit(out, count, FN, 59 + (p1 - 11)); return;
        case 17: case 18: case 19: case 20: case 21: emit(out, count, FN, 64 + (p1 - 17)); return;
        case 23: emit(out, count, EXT, 133); return;
        case 24: emit(out, count, EXT, 134); return;
        default: return;
        }
    default: return;
    }
}

}  // namespace

size_t platform_decode_keys(const unsigned char* in, size_t n, bool at_end, int* out, size_t out_max,
                            size_t* out_count) {
    size_t count = 0, i = 0;
    while (i < n && count + 2 <= out_max) {
        unsigned char b = in[i];
        if (b == 0x1b) {
            if (i + 1 >= n) {
                if (!at_end) break;
                emit(out, count, 27);
                ++i;
                continue;
            }
            unsigned char next = in[i + 1];
            if (next == '[') {
                size_t j = i + 2;
                while (j < n && in[j] >= 0x20 && in[j] <= 0x3F) ++j;
                if (j >= n) {
                    if (!at_end) break;
                    emit(out, count, 27);  // unfinished: an Escape, then plain keys
                    ++i;
                    continue;
                }
                int p[2] = {0, 0}, k = 0;
                for (size_t q = i + 2; q < j; ++q) {
                    if (in[q] >= '0' && in[q] <= '9') {
                        if (k < 2 && p[k] < 1000) p[k] = p[k] * 10 + (in[q] - '0');
                    } else if (in[q] == ';') {
                        ++k;
                    }
                }
                if (in[j] >= 0x40 && in[j] <= 0x7E) csi_key(char(in[j]), p[0], p[1], out, count);
                i = j + 1;
                continue;
            }
            if (next == 'O') {
                if (i + 2 >= n) {
                    if (!at_end) break;
                    emit(out, count, 27);
                    ++i;
                    continue;
                }
                char f = char(in[i + 2]);
                if (std::strchr("ABCDHFPQRS", f) && f) csi_key(f, 0, 0, out, count);
                i += 3;
                continue;
            }
            emit(out, count, 27);  // Escape, then the next byte on its own
            ++i;
            continue;
        }
        if (b == 127) {
            emit(out, count, 8);
            ++i;
            continue;
        }
        if (b >= 0x80 && platform_console_utf8()) {
            size_t len = 1;
            long cp = utf8_point(in + i, n - i, &len);
            if (cp == -1 && !at_end) break;
            if (cp >= 0) {
                emit(out, count, cp437_from_point(cp));
                i += len;
                continue;
            }
        }
        emit(out, count, b);
        ++i;
    }
    *out_count = count;
    return i;
}

#ifndef _WIN32
int platform_key_poll() {
    if (!kb.codes.empty()) return 1;
    if (!have_keyboard()) return -1;
    if (!enter_raw()) return -1;
    fill(0);
    if (!kb.codes.empty()) return 1;
    return have_keyboard() ? 0 : -1;
}

int platform_key_read() {
    while (kb.codes.empty()) {
        if (!have_keyboard() || !enter_raw()) return -1;
        fill(-1);
    }
    int c = kb.codes.front();
    kb.codes.pop_front();
    return c;
}

void platform_key_flush() {
    if (have_keyboard() && enter_raw()) {
        while (read_bytes(0)) {
        }
        ::tcflush(0, TCIFLUSH);
    }
    kb.bytes.clear();
    kb.codes.clear();
}

void platform_keyboard_release() { restore_terminal(); }

// Enters raw mode afresh, so that a changed interrupt setting holds.
void raw_again() {
    if (!kb.raw) return;
    ::tcsetattr(0, TCSANOW, &kb.saved);
    kb.raw = false;
    enter_raw();
}

void platform_keyboard_claim() {
    kb.interrupts = true;
    if (!have_keyboard()) return;
    raw_again();
    enter_raw();
}

void platform_key_editing(bool on) {
    if (kb.editing == on) return;
    kb.editing = on;
    if (kb.interrupts) raw_again();
}

void platform_keyboard_reset() {
    restore_terminal();
    kb.ended = false;
    kb.codes.clear();
    kb.bytes.clear();
}
#endif  // _WIN32
