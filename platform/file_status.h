// Status, access tests and copies of single files, as the runtime's stat,
// access and the system's file copy answer them, over the program's path
// view (platform/filesystem.h: either separator, "C:" for the root).
#pragma once

#include <cstdint>

// What a status query tells about one entry (symbolic links followed).
struct platform_file_status_data {
    int64_t size;
    int64_t access_time;   // seconds since 1970 UTC
    int64_t write_time;
    int64_t change_time;   // the last status change
    uint32_t mode;         // file type and permission bits
    uint64_t inode;
    uint32_t link_count;
    uint32_t user_id;
    uint32_t group_id;
};

// Fills out for path; false when the entry cannot be queried.
bool platform_file_status(const char* path, platform_file_status_data* out);

// Fills out from a status record of the system (struct stat, or _stat64 on
// Windows); both implementations read theirs this one way.
template <class Status>
void platform_copy_status_fields(const Status& st, platform_file_status_data* out) {
    out->size = int64_t(st.st_size);
    out->access_time = int64_t(st.st_atime);
    out->write_time = int64_t(st.st_mtime);
    out->change_time = int64_t(st.st_ctime);
    out->mode = uint32_t(st.st_mode);
    out->inode = uint64_t(st.st_ino);
    out->link_count = uint32_t(st.st_nlink);
    out->user_id = uint32_t(st.st_uid);
    out->group_id = uint32_t(st.st_gid);
}

// The access test of the runtime: mode 0 asks for existence, 2 for write
// access, 4 for read access, 6 for both. Write access follows the entry's
// read-only state (no owner write permission), as the target system's
// read-only attribute does; read access is the system's own answer.
bool platform_file_access(const char* path, int mode);

// Copies a regular file's bytes, permissions and modification time to
// target. With fail_if_exists an existing target is never touched; without
// it an existing file is replaced. The target is left out when the copy
// fails part way. True when copied.
bool platform_copy_file(const char* source, const char* target, bool fail_if_exists);
