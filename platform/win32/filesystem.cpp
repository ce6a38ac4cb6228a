// The program's file-system view on Win32: paths are Windows paths (either
// separator), searches are FindFirstFileA/FindNextFileA over the shared name
// patterns, files and folders go through the runtime's calls.
#include "platform/filesystem.h"

#include <windows.h>
#include <direct.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/find_entries.h"
#include "platform/win32/win32_util.h"

namespace {

// All or nothing: a text that does not fit with its terminator leaves out empty, never cut short.
// "abc" needs an outsize of 4.
bool copy_text(const std::string& text, char* out, size_t outsize) {
    if (!out || outsize == 0) return false;
    if (text.size() + 1 > outsize) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

bool has_wildcard(const char* s) { return std::strpbrk(s, "*?") != nullptr; }

// Turns the system's last error into errno and returns false. Call it straight after the failing
// call, before another one replaces the error.
bool fail() {
    platform_win32_set_errno(platform_win32_store_last_error());
    return false;
}

uint64_t filetime(const FILETIME& ft) { return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

void fill_entry(const WIN32_FIND_DATAA& fd, platform_find_data* out) {
    out->attributes = fd.dwFileAttributes;
    out->creation_time = platform_win32_filetime_to_unix(filetime(fd.ftCreationTime));
    out->write_time = platform_win32_filetime_to_unix(filetime(fd.ftLastWriteTime));
    // Folders report size 0, whatever the size fields hold.
    out->size = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    ? 0
                    : (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    std::snprintf(out->name, sizeof out->name, "%s", fd.cFileName);
}

}  // namespace

// Collects all matches at once and then hands the list to platform_find_begin, so later changes in
// the folder do not affect a running search. A pattern that ends in a separator names no entry and
// gives null.
platform_find_handle* platform_find_first(const char* pattern, platform_find_data* out) {
    if (!out || !pattern || !*pattern) return nullptr;
    size_t len = std::strlen(pattern);
    if (pattern[len - 1] == '/' || pattern[len - 1] == '\\') return nullptr;
    const char* name = pattern;
    for (const char* p = pattern; *p; ++p)
        if (*p == '/' || *p == '\\' || (*p == ':' && p == pattern + 1)) name = p + 1;
    auto* handle = new platform_find_handle;
    WIN32_FIND_DATAA fd;
    if (!has_wildcard(name)) {
        HANDLE h = FindFirstFileA(pattern, &fd);
        if (h != INVALID_HANDLE_VALUE) {
            platform_find_data entry;
            fill_entry(fd, &entry);
            // For "." and ".." the system may answer with the folder's real name; the caller gets
            // the name it asked for.
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                std::snprintf(entry.name, sizeof entry.name, "%s", name);
            handle->entries.push_back(entry);
            FindClose(h);
        }
    } else {
        // The system's own matching differs in its corners, so every entry
        // of the folder is matched against the shared rules.
        std::string folder(pattern, size_t(name - pattern));
        HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                // In a do loop, continue jumps to the condition, so the search still moves on to
                // the next entry.
                if (!platform_wildcard_name_match(fd.cFileName, name)) continue;
                platform_find_data entry;
                fill_entry(fd, &entry);
                handle->entries.push_back(entry);
            } while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        platform_sort_find_entries(handle->entries);
    }
    // The last call may have left another error, such as ERROR_NO_MORE_FILES after a full pass
    // without a match.
    if (handle->entries.empty()) SetLastError(ERROR_FILE_NOT_FOUND);
    return platform_find_begin(handle, out);
}

bool platform_native_path(const char* path, char* out, size_t outsize) {
    if (!path) {
        if (out && outsize) out[0] = 0;
        return false;
    }
    std::string native(path);
    std::replace(native.begin(), native.end(), '/', '\\');
    return copy_text(native, out, outsize);
}

bool platform_current_directory(char* out, size_t outsize) {
    if (!out || outsize == 0) return false;
    if (!_getcwd(out, int(outsize))) {
        out[0] = 0;
        return false;
    }
    return true;
}

// Makes the path absolute from the current folder without checking that it exists. Returns its
// length, or 0 on failure, which includes an out that is too small.
int platform_full_path_name(const char* name, char* out, size_t outsize) {
    if (!out || outsize == 0) return 0;
    out[0] = 0;
    if (!name || !*name) return 0;
    char buffer[PLATFORM_MAX_PATH * 4];
    DWORD n = GetFullPathNameA(name, sizeof buffer, buffer, nullptr);
    // A result as large as the buffer or larger is the size needed, not a length written.
    if (n == 0 || n >= sizeof buffer) return 0;
    if (!copy_text(buffer, out, outsize)) return 0;
    return int(n);
}

FILE* platform_open_file(const char* path, const char* mode) {
    if (!path || !*path || !mode) return nullptr;
    return std::fopen(path, mode);
}

bool platform_stream_is_valid(FILE* stream) {
    if (!stream) return false;
    struct _stat64 st;
    return _fstat64(_fileno(stream), &st) == 0;
}

// The length comes from the file descriptor, so bytes still waiting in the stream's buffer are not
// counted; flush first where they matter.
int64_t platform_stream_length(FILE* stream) {
    if (!stream) return -1;
    return _filelengthi64(_fileno(stream));
}

bool platform_make_directory(const char* path) { return path && *path && _mkdir(path) == 0; }
bool platform_remove_directory(const char* path) { return path && *path && _rmdir(path) == 0; }
bool platform_change_directory(const char* path) { return path && *path && _chdir(path) == 0; }
bool platform_delete_file(const char* path) { return path && *path && _unlink(path) == 0; }

bool platform_move_file(const char* source, const char* target, bool replace) {
    if (!source || !target || !*source || !*target) return false;
    // MOVEFILE_COPY_ALLOWED lets a file move to another volume, where Windows copies it and
    // deletes the source.
    DWORD flags = MOVEFILE_COPY_ALLOWED | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExA(source, target, flags)) return fail();
    return true;
}

// Returns 1 when the file was created, 0 when the name is already taken and -1 for other failures.
// CREATE_NEW tests and creates in one step, so of two programs racing for a name only one gets 1.
int platform_create_file_exclusive(const char* path) {
    if (!path || !*path) return -1;
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Kept in e first, because GetFileAttributesA below may replace the last error.
        DWORD e = platform_win32_store_last_error();
        platform_win32_set_errno(e);
        // Access denied can mean that a folder has this name or that the parent may not be written
        // to; only an existing path counts as taken.
        return (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS || e == ERROR_ACCESS_DENIED) &&
                       GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES
                   ? 0
                   : -1;
    }
    CloseHandle(h);
    return 1;
}

int platform_drive_type(const char* root) {
    if (!root || !*root) return 0;
    return int(GetDriveTypeA(root));
}

bool platform_disk_space(const char* path, uint64_t* free_bytes, uint64_t* total_bytes) {
    ULARGE_INTEGER avail, total, free_all;
    if (!path || !GetDiskFreeSpaceExA(path, &avail, &total, &free_all)) return fail();
    // The space open to the calling user, which a quota can make smaller than what is free on the
    // whole disk.
    if (free_bytes) *free_bytes = avail.QuadPart;
    if (total_bytes) *total_bytes = total.QuadPart;
    return true;
}

// Creates the folder itself instead of only proposing a name, so no other program can take the
// name in between. out receives its path, without a separator at the end.
bool platform_make_unique_directory(const char* prefix, char* out, size_t outsize) {
    if (!out || outsize == 0) return false;
    out[0] = 0;
    char temp[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp) return false;
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        unsigned char random[6];
        // The attempt number changes the seed, so a retry within the same clock tick still gets
        // another name.
        uint32_t a = GetTickCount() ^ (GetCurrentProcessId() << 16) ^ (attempt * 2654435761u);
        for (unsigned char& b : random) {
            a = a * 1103515245u + 12345u;
            b = (unsigned char)(a >> 16);
        }
        char name[MAX_PATH * 2];
        std::snprintf(name, sizeof name, "%s%s%02x%02x%02x%02x%02x%02x", temp, prefix ? prefix : "", random[0],
                      random[1], random[2], random[3], random[4], random[5]);
        if (CreateDirectoryA(name, nullptr)) return copy_text(name, out, outsize);
        // Only a name already in use is worth another attempt; an error such as a missing temp
        // folder would repeat each time.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return fail();
    }
    return false;
}

// Deletes a file, or a folder with its contents, and judges success at the end by whether the path
// is gone. A path that did not exist counts as removed.
bool platform_remove_tree(const char* path) {
    if (!path || !*path) return false;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // A reparse point, such as a junction, is not walked into, so the files it leads to are left
    // alone.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        std::string folder(path);
        if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                // Without this skip the walk would enter the same folder again through "." and
                // climb out of the tree through "..".
                if (std::strcmp(fd.cFileName, ".") == 0 || std::strcmp(fd.cFileName, "..") == 0) continue;
                // The result is not needed here: an entry that stays keeps its folder from being
                // removed, and the last check then returns false.
                platform_remove_tree((folder + fd.cFileName).c_str());
            } while (FindNextFileA(h, &fd));
            // The search must be closed first, as its open handle would keep the folder from going
            // away.
            FindClose(h);
        }
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryA(path);
    } else {
        // Windows refuses to delete a read-only file, so its attributes are reset first.
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path);
    }
    return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
}
