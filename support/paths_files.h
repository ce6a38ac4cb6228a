// Path texts, file and folder queries, whole-file reads and writes, folder
// trees, temporary names and recursive searches.
//
// Paths are texts of at most 260 characters held in 261-byte buffers; every
// copy into such a buffer is cut at 260 characters. Both the backslash and
// the forward slash separate wherever a routine says so. Nothing here prints
// or reports: each routine returns a neutral value (an empty text, 0, false,
// null) for null, empty or unusable arguments, and the calling command turns
// the answer into its own message.
//
// The *_static routines and make_temp_path return one static buffer each,
// overwritten by the next call.
#pragma once

#include <cstdint>
#include <cstdio>

// Characters of a path text, and the size of a path buffer.
constexpr int PATH_MAX_CHARS = 260;
constexpr int PATH_BUFFER_SIZE = PATH_MAX_CHARS + 1;

// Entry attribute bits used by find_files_recursive's mask. PATH_ATTR_PLAIN
// stands for an entry that has none of read-only, hidden, system, directory.
constexpr uint32_t PATH_ATTR_READONLY = 0x01;
constexpr uint32_t PATH_ATTR_HIDDEN = 0x02;
constexpr uint32_t PATH_ATTR_SYSTEM = 0x04;
constexpr uint32_t PATH_ATTR_VOLUME = 0x08;
constexpr uint32_t PATH_ATTR_DIRECTORY = 0x10;
constexpr uint32_t PATH_ATTR_ARCHIVE = 0x20;
constexpr uint32_t PATH_ATTR_PLAIN = 0x100;

// ---- Path texts (no file-system access) ----

// The folder part of path into out (which needs outlen + 1 bytes): up to
// and including the last backslash (else the last forward slash), then
// trailing separators removed unless that leaves a root ("c:\", "c:/",
// "c:", "\" or "/"). "." and ".." stay; "c:file" stays whole; a bare name,
// a null or empty path and a path of outlen characters or more give "".
char* path_directory(const char* path, char* out, int outlen);
char* path_directory_static(const char* path);

// The text after the last backslash (else the last forward slash); "" for
// null, empty, "." and "..". out needs 261 bytes.
char* path_filename(const char* path, char* out);
char* path_filename_static(const char* path);

// The extension with its dot: from the last dot not followed by a
// backslash (a forward slash does not stop the search: "a.b/c" gives
// ".b/c"); ".*" for a path ending in "*" without one. out needs 261 bytes.
char* path_extension(const char* path, char* out);
char* path_extension_static(const char* path);

// The last component without its extension ("c:\dir\name.tar.gz" gives
// "name.tar"); "" when the path ends in a separator or a colon, or the
// component begins with its only dot. out needs 261 bytes.
char* path_stem(const char* path, char* out);

// Appends ext to path (a 261-byte buffer), with a "." between unless ext
// begins with one; nothing for an empty path or ext, nothing beyond 260
// characters. Returns path.
char* path_add_extension(char* path, const char* ext);

// Removes the last n components of path in place (trailing blanks, tabs and
// separators first); "" when it has fewer than n separators. Returns path.
char* path_strip_levels(char* path, int n);

// Appends sep unless path is null, empty, a bare drive ("c:"), already ends
// in a separator, or already holds 260 characters. Returns path.
char* append_separator(char* path, char sep);

// True for "\" and for a letter, a colon and one separator ("c:\", "c:/").
int16_t is_root_path(const char* path);

// True when text holds "*" or "?".
int16_t has_wildcards(const char* text);

// ---- File-system queries and actions ----

// The folder of a module's file (null: the program itself) as a new heap
// string, or null.
char* get_module_directory(void* module);

// The full path of name over the current folder into out (261 bytes),
// written with "/" separators; out untouched for a null or empty name,
// empty when the result would be longer than 260 characters. Returns out.
char* full_path(const char* name, char* out);

// True when a directory search for name finds anything (files, folders and
// wildcard patterns alike).
int16_t file_exists(const char* name);
// True for an existing folder, a drive root, "\" and ".".
int16_t is_directory(const char* path);
// True for an existing folder.
int16_t directory_exists(const char* path);
// False for any wildcard, else directory_exists.
int16_t directory_exists_nowild(const char* path);

// Size of the first entry a search finds; 0 for a missing entry or a last
// component with wildcards.
int64_t file_size64(const char* path);
uint32_t file_size32(const char* path);
// Like file_size32 without the wildcard test.
uint32_t file_size_plain(const char* path);
// Size by opening "rb", seeking to the end and telling; 0 on failure.
int64_t file_size_by_seek(const char* path);

// True when the stream's descriptor answers a status query (false for null).
int16_t stream_is_valid(FILE* stream);
// Rewinds the stream and gives the length of its file; 0 for null.
int64_t stream_length(FILE* stream);

// Creates every missing folder level of path; the number of levels created.
int make_directories(const char* path);

// Move results.
constexpr int MOVE_PATH_MOVED = 1;
constexpr int MOVE_PATH_FAILED = 0;
constexpr int MOVE_PATH_SOURCE_MISSING = -1;
constexpr int MOVE_PATH_TARGET_EXISTS = -2;
// Moves source to target (into target when it is a folder). An existing
// target is replaced only when overwrite is set.
int move_path(const char* source, const char* target, int16_t overwrite);

// Drive type of the drive named by the path's first character: 0 unknown
// (null or empty), 1 no such root, 3 fixed (the root drive C).
int drive_type(const char* path);
// True when drive_type is 2 to 6.
int16_t is_valid_drive(const char* path);
// Free bytes of the drive or folder; 0 when the query fails.
int64_t disk_free_bytes(const char* path);
// Total bytes of the file system holding path; 0 when unavailable.
int64_t disk_total_bytes(const char* path);

// Writes length bytes of data to path, replacing the file when overwrite
// is set, else appending. False for a null or empty path, null data or a
// failed open; true once the file was opened.
int16_t write_file_data(const char* path, const void* data, int32_t length, int16_t overwrite);

// Opens path with fopen's mode; retries is clamped to 0..100, 0 means one
// attempt, n means up to n attempts 1,000 ms apart. Null when every attempt
// failed.
FILE* open_file_with_retries(const char* path, const char* mode, int retries);

// Reads the file (at most max bytes when 0 < max < size) into *buffer,
// allocating size + 1 zeroed bytes when *buffer is null (the caller frees
// it). Returns the number of bytes asked for, 0 for a missing or empty
// file; a failed open returns the size without reading.
int32_t read_file_data(const char* path, char** buffer, int32_t max, const char* mode, int retries);

// Reads the file's lines (CR and LF ends removed) into a new string array
// stored in *lines; returns the count. Blank lines are dropped unless
// keep_blank is set; lines beginning with skip_prefix (any case) are
// dropped. *error (when given) is 1 for a bad argument, 2 for a missing
// file, else 0. unused is not read.
int read_file_lines(const char* path, char*** lines, int* error, const char* unused, const char* mode,
                    const char* skip_prefix, int16_t keep_blank, int retries);

// A fresh temporary file name: name_length random characters of class cls
// (as random_string) in folder (null or empty: the temporary folder; "."
// the current folder), with ext added when given. The file is created
// empty, exclusively and readable only by its owner, so the name is the
// caller's alone. With create set a missing folder (one level) is made.
// Returns a static text, or null.
char* make_temp_path(const char* folder, const char* ext, int name_length, int16_t create, int cls);

// Appends to the string array *arr (count entries) one text per entry that
// matches pattern in its folder and every subfolder, depth first, keeping
// entries whose attributes share a bit with mask (PATH_ATTR_PLAIN for plain
// files). with_path puts the folder in front of the name; with_details puts
// the creation time (UTC) and the size in front. max (when not 0) stops the
// walk before a subfolder once the count has reached it. Returns the count.
int find_files_recursive(const char* pattern, int16_t with_path, int16_t with_details, char*** arr, int count,
                         int max, uint32_t mask);
