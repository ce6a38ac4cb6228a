// The file system as the rest of the program sees it: paths written with
// backslashes or forward slashes (both separate), an optional drive letter
// for the root drive, directory searches with first/next-entry semantics,
// wildcard name patterns and entry attributes, exclusive creation and moves
// that never replace a file unless asked to.
//
// Underneath it is POSIX. The drive "C:" (either case) is the file-system
// root "/"; every other drive letter and every "\\server\share" path names
// nothing, so operations on them fail the way a missing drive fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Attribute bits of a directory entry.
constexpr uint32_t PLATFORM_ATTR_READONLY = 0x01;
constexpr uint32_t PLATFORM_ATTR_HIDDEN = 0x02;   // a name beginning with "."
constexpr uint32_t PLATFORM_ATTR_SYSTEM = 0x04;   // devices, sockets, pipes
constexpr uint32_t PLATFORM_ATTR_VOLUME = 0x08;   // never reported here
constexpr uint32_t PLATFORM_ATTR_DIRECTORY = 0x10;
constexpr uint32_t PLATFORM_ATTR_ARCHIVE = 0x20;  // every regular file
constexpr uint32_t PLATFORM_ATTR_REPARSE_POINT = 0x400;  // a symbolic link

// The separator the system itself writes into paths: "/" on POSIX, "\\" on
// Windows (both are read as separators everywhere).
#ifdef _WIN32
constexpr char PLATFORM_PATH_SEPARATOR = '\\';
#else
constexpr char PLATFORM_PATH_SEPARATOR = '/';
#endif

// Longest path text the program handles, without the terminator.
constexpr int PLATFORM_MAX_PATH = 260;

// One directory entry found by a search.
struct platform_find_data {
    uint32_t attributes;
    int64_t creation_time;  // seconds since 1970 UTC: birth time where kept, else last status change
    int64_t write_time;     // seconds since 1970 UTC of the last modification
    uint64_t size;          // 0 for folders
    char name[PLATFORM_MAX_PATH + 1];  // the entry's own name, no folder
};

struct platform_find_handle;

// Starts a search. The pattern is a folder part (no wildcards) followed by
// a name that may hold "*" and "?"; names compare without regard to ASCII
// letter case. A pattern without wildcards finds that one entry (a file, a
// folder, or "." and ".."). A pattern ending in a separator finds nothing.
// Wildcard searches list "." and ".." first, as the target system does.
// Returns null when nothing matches; otherwise out holds the first entry.
platform_find_handle* platform_find_first(const char* pattern, platform_find_data* out);
// The next entry of the search; false at its end.
bool platform_find_next(platform_find_handle* handle, platform_find_data* out);
void platform_find_close(platform_find_handle* handle);

// The search's name rules: "*" any run; "?" one char, or none at a dot or
// at the end of the name; "*.*" and "*" match every name; a "." followed
// only by wildcards also matches the end of a name without a dot ("a.*"
// finds "a"); a pattern ending in "." matches names without a dot ("*.").
bool platform_wildcard_name_match(const char* name, const char* pattern);

// Turns a program path into the POSIX path underneath: every backslash
// becomes "/", a leading "C:" is dropped. False (out empty) for another
// drive, a share path, a null text or one that does not fit in outsize.
// On Windows the path is the system's already: every "/" becomes a
// backslash and drives and shares stay; false only for a null text or one
// that does not fit.
bool platform_native_path(const char* path, char* out, size_t outsize);

// The current folder; false (out empty) when it cannot be read or does not fit.
bool platform_current_directory(char* out, size_t outsize);

// Normalises name over the current folder as text: relative names are
// joined to it, "." components dropped, ".." components climb (never above
// the root), repeated separators collapse and every separator is written as
// "/". A trailing separator stays. "C:" at the start stands for the root;
// another drive letter keeps its drive (upper case) in front. Nothing is
// looked up on disk and wildcards stay as written. Returns the length, or 0
// (out empty) when the result would not fit in outsize - 1 characters.
// On Windows it is the system's full path name: backslashes, a rooted name
// on the current drive, drive letters as written.
int platform_full_path_name(const char* name, char* out, size_t outsize);

// fopen on the native form of path; null when it cannot be opened.
FILE* platform_open_file(const char* path, const char* mode);
// True when the stream's descriptor answers a status query.
bool platform_stream_is_valid(FILE* stream);
// Length of the file behind the stream in bytes; -1 when unknown.
int64_t platform_stream_length(FILE* stream);

// One folder level, mode 0777 less the umask; false when it failed.
bool platform_make_directory(const char* path);
bool platform_remove_directory(const char* path);
bool platform_change_directory(const char* path);
bool platform_delete_file(const char* path);

// Moves a file or folder. Without replace an existing target is never
// touched (the move fails, atomically where the file system allows it);
// with replace an existing target file is replaced. A file on another file
// system is copied and the source removed. True when moved.
bool platform_move_file(const char* source, const char* target, bool replace);

// Creates path exclusively (it must not exist) with owner-only permissions
// (0600) and closes it. 1 created, 0 when something of that name exists,
// -1 for any other failure.
int platform_create_file_exclusive(const char* path);

// Drive type of a root text such as "C:\": 3 (fixed) for the root drive, 1
// (no such root) for anything else; 0 for a null or empty text.
int platform_drive_type(const char* root);

// Free and total bytes of the file system holding path; false when the
// path names nothing.
bool platform_disk_space(const char* path, uint64_t* free_bytes, uint64_t* total_bytes);

// Makes a new, empty folder with a unique name (mkdtemp) under the system's
// temporary folder ($TMPDIR, else /tmp), readable only by its owner; its
// name begins with prefix. False (out empty) when it cannot be made.
bool platform_make_unique_directory(const char* prefix, char* out, size_t outsize);

// Removes path and, for a folder, everything below it; symbolic links are
// removed, never followed. True when nothing of it is left.
bool platform_remove_tree(const char* path);
