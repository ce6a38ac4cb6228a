// POSIX implementation of single-file status, access tests and copies.
#ifndef _WIN32  // the Win32 layer is platform/win32/file_status.cpp
#include "platform/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/filesystem.h"
#include "platform/native_copy.h"

namespace {

// An empty path converts without error to an empty text, so the extra test on the first character
// makes it a failure here.
bool native(const char* path, char* out, size_t size) {
    return platform_native_path(path, out, size) && out[0];
}

// write may take fewer bytes than it is given, so the loop goes on from where it stopped: of 65536
// bytes with 40000 taken, the next round offers 25536. A call interrupted by a signal is repeated.
bool write_all(int fd, const char* data, size_t len) {
    while (len > 0) {
        ssize_t put = write(fd, data, len);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        len -= size_t(put);
    }
    return true;
}

}  // namespace

bool platform_file_status(const char* path, platform_file_status_data* out) {
    char name[4096];
    if (!out || !native(path, name, sizeof name)) return false;
    struct stat st;
    if (stat(name, &st) != 0) return false;
    platform_copy_status_fields(st, out);
    return true;
}

bool platform_file_access(const char* path, int mode) {
    char name[4096];
    if (!native(path, name, sizeof name)) return false;
    struct stat st;
    if (stat(name, &st) != 0) return false;
    // Folders pass the write test whatever their permission bits. For other entries the owner's
    // write bit decides, not who is asking: mode 0444 fails.
    if ((mode & 2) && !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR)) return false;
    if ((mode & 4) && access(name, R_OK) != 0) return false;
    return true;
}

bool native_copy_file(const char* from, const char* to, bool replace, bool keep_times) {
    struct stat st;
    if (stat(from, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // The same file as source and target would be emptied by the copy.
    struct stat target_st;
    // Device and inode together identify a file, so another hard link or a symbolic link to the
    // source is caught too. This must come before the open below, whose O_TRUNC empties the
    // target.
    if (stat(to, &target_st) == 0 && target_st.st_dev == st.st_dev && target_st.st_ino == st.st_ino) {
        close(in);
        errno = EEXIST;
        return false;
    }
    // O_EXCL makes the existence test and the creation one step, so without replace an existing
    // target is refused untouched.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
    int out = open(to, flags, st.st_mode & 0777);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        if (!write_all(out, buffer, size_t(got))) {
            ok = false;
            break;
        }
    }
    // The calls below may overwrite errno, so the value left by a failed read or write is kept for
    // the caller.
    int saved = errno;
    close(in);
    if (ok && keep_times) {
        // The times are set after the last write, because writing would move the modification time
        // again.
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
    }
    // close can be the first call to report a delayed write error, so its failure also discards
    // the target.
    if (close(out) != 0) ok = false;
    if (!ok) {
        unlink(to);
        errno = saved;
        return false;
    }
    return true;
}

bool platform_copy_file(const char* source, const char* target, bool fail_if_exists) {
    char from[4096], to[4096];
    if (!native(source, from, sizeof from) || !native(target, to, sizeof to)) return false;
    return native_copy_file(from, to, !fail_if_exists, true);
}
#endif  // _WIN32
