// Helpers of the Win32 platform layer (see win32_util.h).
#include "platform/win32/win32_util.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/last_error.h"

bool platform_win32_screen_size(int* width, int* height) {
    int w = GetSystemMetrics(SM_CXSCREEN);
    int h = GetSystemMetrics(SM_CYSCREEN);
    // On failure neither output is written, so the caller's values stay as they were.
    if (w <= 0 || h <= 0) return false;
    *width = w;
    *height = h;
    return true;
}

uint32_t platform_win32_store_last_error() {
    // The code is read before anything else, because a later system call may overwrite the
    // thread's value.
    uint32_t code = GetLastError();
    set_last_error(code);
    return code;
}

std::string platform_win32_message_text(uint32_t code) {
    char buffer[512];
    // No arguments are passed, so inserts such as %1 must stay plain text. On failure n is 0 and
    // the text comes out empty.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, sizeof buffer, nullptr);
    std::string text(buffer, n);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

void* platform_win32_entry(const char* library, const char* name) {
    // A module already loaded is used without taking a reference. One loaded here is not released,
    // which keeps the returned address valid.
    HMODULE module = GetModuleHandleA(library);
    if (!module) module = LoadLibraryA(library);
    if (!module) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}

std::string platform_win32_quote_argument(const std::string& word) {
    // An empty word must be quoted too, or the argument would vanish from the line.
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) return word;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special to the splitter only in front of a quote, so a run is held back
        // until the next character is known. One backslash before a quote becomes three and the
        // quote; before a letter it stays one.
        if (c == '"') out.append(backslashes * 2 + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

int64_t platform_win32_filetime_to_unix(uint64_t filetime) {
    // The division drops fractions of a second. The cast comes before the subtraction, so times
    // before 1970 turn negative instead of wrapping.
    return static_cast<int64_t>(filetime / 10000000ULL) - 11644473600LL;
}

void platform_win32_set_errno(uint32_t code) {
    int e;
    switch (code) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME: case ERROR_INVALID_NAME: e = ENOENT; break;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: e = EACCES; break;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: e = EEXIST; break;
    case ERROR_NOT_SAME_DEVICE: e = EXDEV; break;
    case ERROR_DIR_NOT_EMPTY: e = ENOTEMPTY; break;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: e = ENOSPC; break;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: e = ENOMEM; break;
    case ERROR_FILENAME_EXCED_RANGE: e = ENAMETOOLONG; break;
    case ERROR_DIRECTORY: e = ENOTDIR; break;
    case ERROR_INVALID_HANDLE: e = EBADF; break;
    case ERROR_BROKEN_PIPE: e = EPIPE; break;
    default: e = EINVAL; break;
    }
    errno = e;
}

std::string platform_win32_command_line(const std::vector<std::string>& words) {
    std::string line;
    if (words.empty()) return line;
    const std::string& program = words[0];
    // Only the program's letters are lowered, so ext must be given in lower case. RUN.BAT matches
    // ".bat".
    auto ends_with = [&](const char* ext) {
        size_t n = std::strlen(ext);
        if (program.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            char c = program[program.size() - n + i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != ext[i]) return false;
        }
        return true;
    };
    if (ends_with(".bat") || ends_with(".cmd")) {
        // An unset or empty COMSPEC falls back to cmd.exe. The batch file itself still follows as
        // the first word after /c.
        const char* comspec = std::getenv("COMSPEC");
        line = platform_win32_quote_argument(comspec && *comspec ? comspec : "cmd.exe") + " /c ";
    }
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) line += ' ';
        line += platform_win32_quote_argument(words[i]);
    }
    return line;
}

FILE* platform_win32_temporary_file() {
    char folder[MAX_PATH + 1], name[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof folder, folder);
    // GetTempPathA returns the needed size when the buffer is too small, hence the upper check.
    // With 0 as its number, GetTempFileNameA also creates the file.
    if (n == 0 || n >= sizeof folder || !GetTempFileNameA(folder, "yt", 0, name)) return nullptr;
    // The file exists already, so no create flag is needed. _O_TEMPORARY removes it on close, but
    // after a failed open it must be deleted by hand.
    int fd = _open(name, _O_RDWR | _O_BINARY | _O_TEMPORARY);
    if (fd < 0) {
        DeleteFileA(name);
        return nullptr;
    }
    FILE* file = _fdopen(fd, "w+b");
    // Until _fdopen succeeds the descriptor belongs to this function; closing it also removes the
    // file.
    if (!file) _close(fd);
    return file;
}
