// Single values from INI files: open, scan for the section and the key,
// close. Nothing is cached and nothing is printed.
#include "support/ini_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "support/paths_files.h"
#include "support/strings.h"
#include "support/support_state.h"

namespace {

char (&value_buffer)[INI_VALUE_BUFFER] = supportState.scratch.ini_value;

// A locked file is retried this often, this far apart (about 50 s).
constexpr int OPEN_RETRIES = 500;
constexpr int OPEN_RETRY_MS = 100;

// At most n bytes compared, ASCII letters folded, up to the terminator.
bool equal_nocase_n(const char* a, const char* b, size_t n) { return strnicmp_ascii(a, b, unsigned(n)) == 0; }

// Trims the characters of set at both ends; returns the new start.
char* trim(char* s, const char* set) {
    while (char_in_set(*s, set)) ++s;
    size_t n = std::strlen(s);
    while (n > 0 && char_in_set(s[n - 1], set)) s[--n] = 0;
    return s;
}

// Failures that may pass: a file held by another process, a signal.
bool transient(int err) { return err == EINTR || err == EAGAIN || err == EBUSY || err == ETXTBSY; }

FILE* open_with_retries(const char* path) {
    for (int attempt = 0;; ++attempt) {
        errno = 0;
        FILE* f = platform_open_file(path, "rb");
        if (f) return f;
        if (!transient(errno) || attempt >= OPEN_RETRIES) return nullptr;
        sleep_ms(OPEN_RETRY_MS);
    }
}

}  // namespace

char* ini_read_value(const char* path, const char* section, const char* key) {
    if (!path || !*path || !section || !*section || !key || !*key) return nullptr;
    if (!file_exists(path)) return nullptr;
    FILE* f = open_with_retries(path);
    if (!f) return nullptr;
    const size_t key_len = std::strlen(key);
    char line[INI_VALUE_BUFFER];
    bool in_section = false;
    char* result = nullptr;
    while (std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
        if (n == 0) continue;
        if (!in_section) {
            char* close = line[0] == '[' ? std::strchr(line, ']') : nullptr;
            if (close && close - line >= 2) {
                *close = 0;
                char* name = trim(line + 1, " \t");
                in_section = equal_nocase_n(name, section, std::strlen(section) + 1);
            }
            continue;
        }
        if (line[0] == '[') break;
        char* s = line;
        while (*s == ' ') ++s;
        char* eq = std::strchr(s, '=');
        if (!eq || size_t(eq - s) != key_len || !equal_nocase_n(s, key, key_len)) continue;
        char* value = eq + 1;
        if (std::strchr(value, ';')) {
            *std::strchr(value, ';') = 0;
            value = trim(value, " \t");
        }
        std::memmove(value_buffer, value, std::strlen(value) + 1);
        result = value_buffer;
        break;
    }
    std::fclose(f);
    return result;
}

int ini_read_bool(const char* path, const char* section, const char* key, int* value) {
    int dummy = 0;
    if (!value) value = &dummy;
    *value = 0;
    if (!path || !*path) return 0;
    const char* found = ini_read_value(path, section, key);
    if (!found || !*found) return 0;
    char copy[INI_VALUE_BUFFER];
    std::strncpy(copy, found, sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    char* v = trim(copy, "; \t\"");
    if (equal_nocase_n(v, "yes", 4) || equal_nocase_n(v, "true", 5) || std::strcmp(v, "1") == 0) *value = 1;
    return 1;
}

int ini_read_string(char* buffer, const char* path, const char* section, const char* key) {
    if (!buffer) return 0;
    std::memset(buffer, 0, INI_VALUE_BUFFER);
    const char* found = ini_read_value(path, section, key);
    if (!found) return 0;
    std::strncpy(buffer, found, INI_VALUE_BUFFER - 1);
    return 1;
}
