// Path texts, file and folder queries and whole-file input and output.
#include "support/paths_files.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/process_paths.h"
#include "platform/time_zone.h"
#include "support/heap_strings.h"
#include "support/random.h"
#include "support/strings.h"
#include "support/support_state.h"

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

// The last separator of either kind: a path may mix them ("C:\\Temp\\x/a.txt"
// on Windows, where the system writes backslashes and callers append "/").
const char* last_separator(const char* path) {
    const char* back = std::strrchr(path, '\\');
    const char* slash = std::strrchr(path, '/');
    // Null comes back when the text holds neither kind, which callers read as "no folder part".
    return back > slash ? back : slash;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A letter and a colon, nothing more.
bool is_bare_drive(const char* p) { return p && is_letter(p[0]) && p[1] == ':' && p[2] == 0; }

// A letter, a colon and one separator.
bool is_drive_root(const char* p) { return p && is_letter(p[0]) && p[1] == ':' && is_sep(p[2]) && p[3] == 0; }

// Appends text to a path buffer of PATH_BUFFER_SIZE bytes; false (buffer
// unchanged) when the result would be longer than 260 characters.
bool append_bounded(char* buffer, const char* text) {
    size_t have = std::strlen(buffer), add = std::strlen(text);
    // The lengths are checked before the copy, so a refused append leaves the old text whole. The
    // copy below takes add + 1 bytes and so brings the terminator along.
    if (have + add > size_t(PATH_MAX_CHARS)) return false;
    std::memcpy(buffer + have, text, add + 1);
    return true;
}

// The first entry a search for name finds.
bool find_one(const char* name, platform_find_data* entry) {
    // The handle is closed at once because the first hit is enough; entry belongs to the caller
    // and stays filled. Wildcards in name are honoured, so callers that want one exact name must
    // rule them out first.
    platform_find_handle* handle = platform_find_first(name, entry);
    if (!handle) return false;
    platform_find_close(handle);
    return true;
}

// Stops at one character, so "/" stays "/" and does not turn into an empty path.
void strip_trailing_separators(char* path) {
    size_t len = std::strlen(path);
    while (len > 1 && is_sep(path[len - 1])) path[--len] = 0;
}

// Only separators, or a drive root: a folder that always stands while its
// drive does.
bool is_root_text(const char* path) {
    // A drive text counts only when the platform reports a type above 1; types 0 and 1 are treated
    // as no such drive.
    if (is_bare_drive(path) || is_drive_root(path)) return platform_drive_type(path) > 1;
    if (!*path) return false;
    for (const char* p = path; *p; ++p)
        if (!is_sep(*p)) return false;
    // Of the texts made of separators alone, just the single one passes: "/" is a root here, "//"
    // is not.
    return std::strlen(path) == 1;
}

}  // namespace

// ---- Path texts ----

char* path_directory(const char* path, char* out, int outlen) {
    if (!out) return out;
    // The clear below writes outlen + 1 bytes, so out must have one byte more than outlen says. A
    // path of outlen characters or more gives an empty result, not a shortened one.
    if (outlen < 0) outlen = 0;
    std::memset(out, 0, size_t(outlen) + 1);
    if (!path || !*path || std::strlen(path) >= size_t(outlen)) return out;
    if (std::strcmp(path, ".") == 0 || std::strcmp(path, "..") == 0) {
        std::strcpy(out, path);
        return out;
    }
    const char* cut = last_separator(path);
    if (cut) {
        // The separator itself is copied too, so that a root can still be recognised below:
        // "C:\Temp\a.txt" first gives "C:\Temp\" and then loses the last backslash, while
        // "C:\a.txt" stays at "C:\".
        std::memcpy(out, path, size_t(cut - path) + 1);
    } else if (std::strchr(path, ':')) {
        std::strcpy(out, path);
    } else {
        // A plain name such as "a.txt" has no folder part and gives the empty text;
        // find_files_recursive relies on this to fall back to ".".
        return out;
    }
    size_t len = std::strlen(out);
    // Roots keep their separator, since without it "C:\" would mean the current folder of the
    // drive and "/" would become empty. The length limit of 3 covers "C:" and "C:\".
    bool keep = (out[1] == ':' && len <= 3) || std::strcmp(out, "\\") == 0 || std::strcmp(out, "/") == 0;
    if (!keep) {
        while (len > 0 && out[len - 1] == '\\') out[--len] = 0;
        while (len > 0 && out[len - 1] == '/') out[--len] = 0;
    }
    return out;
}

char* path_directory_static(const char* path) {
    // The buffer is shared by the calls of this function, so the next one overwrites the text. The
    // file name and extension variants have buffers of their own and leave this one alone.
    char (&buffer)[PATH_BUFFER_SIZE] = supportState.scratch.path_directory;
    return path_directory(path, buffer, PATH_MAX_CHARS);
}

// Takes what follows the last separator. A path that ends in a separator therefore gives an empty
// name, which move_path uses to tell that a target names just a folder. "." and ".." count as
// folders and give an empty name too.
char* path_filename(const char* path, char* out) {
    if (!out) return out;
    out[0] = 0;
    if (!path || !*path || std::strcmp(path, ".") == 0 || std::strcmp(path, "..") == 0) return out;
    const char* cut = last_separator(path);
    strcpy_max(out, cut ? cut + 1 : path, PATH_MAX_CHARS);
    return out;
}

char* path_filename_static(const char* path) {
    char (&buffer)[PATH_BUFFER_SIZE] = supportState.scratch.path_filename;
    return path_filename(path, buffer);
}

char* path_extension(const char* path, char* out) {
    if (!out) return out;
    out[0] = 0;
    if (!path || !*path) return out;
    size_t len = std::strlen(path);
    // Searching from the end makes the last dot win, and the dot is part of the result: "a.tar.gz"
    // gives ".gz".
    for (size_t i = len; i-- > 0;) {
        if (path[i] == '.') {
            strcpy_max(out, path + i, PATH_MAX_CHARS);
            return out;
        }
        if (path[i] == '\\') break;
    }
    // Reached when the scan found no dot: a pattern ending in a star, such as "C:\Temp\*", stands
    // for every extension.
    if (path[len - 1] == '*') std::strcpy(out, ".*");
    return out;
}

char* path_extension_static(const char* path) {
    char (&buffer)[PATH_BUFFER_SIZE] = supportState.scratch.path_extension;
    std::memset(buffer, 0, sizeof buffer);
    return path_extension(path, buffer);
}

// Gives the file name without its last extension: "C:\Temp\a.tar.gz" gives "a.tar". The whole of
// out is cleared first, so it must hold PATH_BUFFER_SIZE bytes even for a short name.
char* path_stem(const char* path, char* out) {
    if (!out) return out;
    std::memset(out, 0, PATH_BUFFER_SIZE);
    if (!path || !*path) return out;
    size_t len = std::strlen(path);
    char last = path[len - 1];
    // A path that ends in a separator or a drive colon names no file, so the stem is empty.
    if (is_sep(last) || last == ':') return out;
    const char* dot = std::strrchr(path, '.');
    const char* last_sep = nullptr;
    for (const char* p = path; *p; ++p)
        if (is_sep(*p)) last_sep = p;
    // A dot in front of the last separator belongs to a folder: "a.d/file" has no extension and
    // gives "file".
    if (!dot || (last_sep && last_sep > dot)) {
        strcpy_max(out, last_sep ? last_sep + 1 : path, PATH_MAX_CHARS);
        return out;
    }
    const char* start = path;
    // The colon counts as a boundary as well, so "C:a.txt" gives "a". With the dot in first place,
    // as in ".profile", start equals dot and the stem is empty.
    for (const char* p = path; p < dot; ++p)
        if (is_sep(*p) || *p == ':') start = p + 1;
    size_t n = size_t(dot - start);
    if (n > size_t(PATH_MAX_CHARS)) n = PATH_MAX_CHARS;
    std::memcpy(out, start, n);
    out[n] = 0;
    return out;
}

// Appends in place and does not replace an extension already there: "a.txt" with "bak" becomes
// "a.txt.bak". The path buffer must have room for PATH_MAX_CHARS characters and a terminator; a
// result beyond that leaves the path unchanged.
char* path_add_extension(char* path, const char* ext) {
    if (!path || !*path || !ext || !*ext) return path;
    // The extra 1 is the dot supplied when ext lacks one: "txt" adds 4 characters, ".txt" also 4.
    size_t have = std::strlen(path), add = std::strlen(ext) + (ext[0] == '.' ? 0 : 1);
    if (have + add > size_t(PATH_MAX_CHARS)) return path;
    if (ext[0] != '.') std::strcat(path, ".");
    std::strcat(path, ext);
    return path;
}

// Cuts the last n names off the path in place. "a/b/c" gives "a/b" for n = 1 and "a" for n = 2;
// for n = 3 the separators run out and the path becomes empty.
char* path_strip_levels(char* path, int n) {
    if (!path || !*path || n <= 0) return path;
    size_t len = std::strlen(path);
    while (len > 0 && (path[len - 1] == ' ' || path[len - 1] == '\t')) path[--len] = 0;
    // Trailing separators are removed first so that "a/b/" counts as two levels and not three. The
    // run removed is of one kind, the one the text ends with.
    char trailing = (len > 0 && path[len - 1] == '/') ? '/' : '\\';
    while (len > 0 && path[len - 1] == trailing) path[--len] = 0;
    int seen = 0;
    for (size_t i = len; i-- > 0;) {
        // The count goes up just for separators, because the right side of && is not evaluated for
        // other characters. The n-th one from the end becomes the new terminator.
        if (is_sep(path[i]) && ++seen == n) {
            path[i] = 0;
            return path;
        }
    }
    path[0] = 0;
    return path;
}

// The buffer must have room for PATH_MAX_CHARS characters and a terminator. A path that already
// ends in either separator stays as it is, and so does a full one. A bare "C:" is left alone
// because "C:\" is another place: the root and not the drive's current folder.
char* append_separator(char* path, char sep) {
    if (!path || !*path || is_bare_drive(path)) return path;
    size_t len = std::strlen(path);
    if (is_sep(path[len - 1]) || len >= size_t(PATH_MAX_CHARS)) return path;
    path[len] = sep;
    path[len + 1] = 0;
    return path;
}

// Judges the text alone and asks no drive, unlike is_root_text. "C:\" and "C:/" are roots, a bare
// "C:" is not.
int16_t is_root_path(const char* path) {
    if (!path) return 0;
    if (std::strcmp(path, "\\") == 0) return 1;
    return is_drive_root(path) ? 1 : 0;
}

int16_t has_wildcards(const char* text) { return (text && std::strpbrk(text, "*?")) ? 1 : 0; }

// ---- File-system queries and actions ----

char* get_module_directory(void* module) {
    char file[PATH_BUFFER_SIZE];
    if (!platform_module_path(module, file, sizeof file)) return nullptr;
    char folder[PATH_BUFFER_SIZE];
    path_directory(file, folder, PATH_MAX_CHARS);
    if (!folder[0]) return nullptr;
    // strcat_dynamic builds a new heap string from the null pointer; it belongs to the caller. The
    // folder text itself lives on this stack frame and could not be returned.
    char* copy = nullptr;
    return strcat_dynamic(&copy, folder, 0);
}

char* full_path(const char* name, char* out) {
    // With a null or empty name, out keeps its old content. Otherwise it is cleared first, so
    // callers can take an empty text as a failed lookup.
    if (!out || !name || !*name) return out;
    std::memset(out, 0, PATH_BUFFER_SIZE);
    platform_full_path_name(name, out, PATH_BUFFER_SIZE);
    return out;
}

// Looks for a directory entry and does not open anything, so a folder counts as existing too, and
// a pattern counts when something matches it.
int16_t file_exists(const char* name) {
    if (!name || !*name) return 0;
    platform_find_data entry;
    return find_one(name, &entry) ? 1 : 0;
}

int16_t is_directory(const char* path) {
    if (!path || !*path || std::strlen(path) > size_t(PATH_MAX_CHARS)) return 0;
    char name[PATH_BUFFER_SIZE];
    // A pattern must not pass because some folder happens to match it. The check covers the last
    // name, which is the part the search would expand.
    if (has_wildcards(path_filename(path, name))) return 0;
    if (std::strcmp(path, "\\") == 0 || std::strcmp(path, "/") == 0 || std::strcmp(path, ".") == 0) return 1;
    // A drive root has no entry of its own that a search could find, so the drive type decides.
    if (is_bare_drive(path) || is_drive_root(path)) return is_root_text(path) ? 1 : 0;
    char probe[PATH_BUFFER_SIZE];
    strcpy_max(probe, path, PATH_MAX_CHARS);
    // The search wants the folder's own name: "/tmp/" is looked up as "/tmp".
    strip_trailing_separators(probe);
    platform_find_data entry;
    if (!find_one(probe, &entry)) return 0;
    return ((entry.attributes & PLATFORM_ATTR_DIRECTORY) || equals_nocase_ascii(entry.name, "nul")) ? 1 : 0;
}

int16_t directory_exists(const char* path) {
    if (!path || !*path || std::strlen(path) > size_t(PATH_MAX_CHARS)) return 0;
    char probe[PATH_BUFFER_SIZE];
    strcpy_max(probe, path, PATH_MAX_CHARS);
    if (is_root_text(probe)) return 1;
    size_t len = std::strlen(probe);
    if (len > 1 && is_sep(probe[len - 1])) probe[--len] = 0;
    // Applies when the text opens with two separators and still ends in one after the cut above:
    // "//" is shortened to "/" and then searched as "/\*".
    if (is_sep(path[0]) && is_sep(path[1]) && len > 0 && is_sep(probe[len - 1])) append_bounded(probe, "\\*");
    platform_find_data entry;
    return (find_one(probe, &entry) && (entry.attributes & PLATFORM_ATTR_DIRECTORY)) ? 1 : 0;
}

// directory_exists passes its text to the search as it is, so a pattern could succeed by matching
// some folder. This variant refuses * and ? anywhere in the path, not just in the last name.
int16_t directory_exists_nowild(const char* path) { return has_wildcards(path) ? 0 : directory_exists(path); }

// The size comes from the directory entry, without opening the file. 0 stands for an empty file as
// well as for a missing one, a pattern or an empty path.
int64_t file_size64(const char* path) {
    if (!path || !*path) return 0;
    char name[PATH_BUFFER_SIZE];
    if (has_wildcards(path_filename(path, name))) return 0;
    platform_find_data entry;
    return find_one(path, &entry) ? int64_t(entry.size) : 0;
}

// Keeps the low 32 bits: a file of 4294967301 bytes (2^32 + 5) reports 5.
uint32_t file_size32(const char* path) { return uint32_t(uint64_t(file_size64(path)) & 0xffffffffu); }

// Unlike file_size32 it does not refuse wildcards; a pattern gives the size of the first entry
// found.
uint32_t file_size_plain(const char* path) {
    if (!path || !*path) return 0;
    platform_find_data entry;
    return find_one(path, &entry) ? uint32_t(entry.size & 0xffffffffu) : 0;
}

int64_t file_size_by_seek(const char* path) {
    if (!path || !*path) return 0;
    FILE* f = platform_open_file(path, "rb");
    if (!f) return 0;
    int64_t size = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        // ftell gives -1 on failure, which the test for a positive position turns into size 0.
        long at = std::ftell(f);
        if (at > 0) size = at;
    }
    std::fclose(f);
    return size;
}

int16_t stream_is_valid(FILE* stream) { return platform_stream_is_valid(stream) ? 1 : 0; }

int64_t stream_length(FILE* stream) {
    if (!stream) return 0;
    // The caller's position is not restored: rewind moves the stream to its start and clears its
    // error and end-of-file flags.
    std::rewind(stream);
    int64_t length = platform_stream_length(stream);
    return length < 0 ? 0 : length;
}

int make_directories(const char* path) {
    // Walks down the path and tries to make each level in turn. The result counts the levels for
    // which platform_make_directory reported success, so 0 can also mean that nothing needed
    // making.
    if (!path || !*path) return 0;
    char prefix[PATH_BUFFER_SIZE] = "";
    const char* levels = path;
    if (is_sep(path[0]) && is_sep(path[1])) {
        // \\server\share\levels: the share stays as it is.
        const char* server_end = path + 2;
        while (*server_end && !is_sep(*server_end)) ++server_end;
        // A server without a share, or a share with nothing behind it, leaves no level to make.
        if (!*server_end) return 0;
        const char* share_end = server_end + 1;
        while (*share_end && !is_sep(*share_end)) ++share_end;
        if (!*share_end) return 0;
        size_t n = size_t(share_end - path);
        // Leaves room for the backslash added next, so prefix stays within PATH_MAX_CHARS.
        if (n > size_t(PATH_MAX_CHARS - 1)) n = PATH_MAX_CHARS - 1;
        std::memcpy(prefix, path, n);
        prefix[n] = '\\';
        prefix[n + 1] = 0;
        levels = share_end + 1;
    } else if (is_letter(path[0]) && path[1] == ':' && is_sep(path[2])) {
        std::memcpy(prefix, path, 3);
        prefix[3] = 0;
        levels = path + 3;
    } else if (is_letter(path[0]) && path[1] == ':') {
        // "C:x" has no separator after the colon and is relative to the drive's current folder, so
        // the prefix must stay "C:" without a backslash.
        std::memcpy(prefix, path, 2);
        prefix[2] = 0;
        levels = path + 2;
    } else if (is_sep(path[0])) {
        prefix[0] = path[0];
        prefix[1] = 0;
        levels = path + 1;
    }
    char growing[PATH_BUFFER_SIZE];
    std::strcpy(growing, prefix);
    int made = 0;
    const char* p = levels;
    while (*p) {
        while (is_sep(*p)) ++p;
        if (!*p) break;
        const char* end = p;
        while (*end && !is_sep(*end)) ++end;
        size_t have = std::strlen(growing), n = size_t(end - p);
        // The 1 is for the backslash written after the level. The walk ends at a level that does
        // not fit; those already made remain.
        if (have + n + 1 > size_t(PATH_MAX_CHARS)) break;
        std::memcpy(growing + have, p, n);
        growing[have + n] = 0;
        // A failure does not end the walk, since a level that is already there must not keep the
        // deeper ones from being made. The name is passed before its trailing backslash is added.
        if (platform_make_directory(growing)) ++made;
        growing[have + n] = '\\';
        growing[have + n + 1] = 0;
        p = end;
    }
    return made;
}

int move_path(const char* source, const char* target, int16_t overwrite) {
    if (!source || !*source || !target || !*target) return MOVE_PATH_FAILED;
    char from[PATH_BUFFER_SIZE], to[PATH_BUFFER_SIZE];
    // Both paths are made absolute first, so the folder and name tests below work on complete
    // texts.
    full_path(source, from);
    full_path(target, to);
    if (!from[0] || !to[0]) return MOVE_PATH_FAILED;
    // When the target is an existing folder, the source keeps its name inside it: "/x/a.txt" moved
    // to "/y" becomes "/y/a.txt". The added separator makes the name part of the target empty, and
    // that is the signal to append the source name.
    if (is_directory(to)) {
        append_separator(to, '/');
        char name[PATH_BUFFER_SIZE];
        path_filename(to, name);
        if (!name[0] && !append_bounded(to, path_filename(from, name))) return MOVE_PATH_FAILED;
    }
    // The source is tested first, so a missing source is reported even when the target exists.
    // Folders pass file_exists too and can be moved.
    if (!file_exists(from)) return MOVE_PATH_SOURCE_MISSING;
    if (!overwrite && file_exists(to)) return MOVE_PATH_TARGET_EXISTS;
    return platform_move_file(from, to, overwrite != 0) ? MOVE_PATH_MOVED : MOVE_PATH_FAILED;
}

int drive_type(const char* path) {
    if (!path || !*path) return 0;
    // Just the first character is used, so "D:\x\y" asks about "D:\".
    char root[4] = {path[0], ':', '\\', 0};
    return platform_drive_type(root);
}

int16_t is_valid_drive(const char* path) {
    int type = drive_type(path);
    // Types 0 and 1 fail, which also covers the 0 that drive_type gives for an empty path.
    return (type >= 2 && type <= 6) ? 1 : 0;
}

int64_t disk_free_bytes(const char* path) {
    if (!path || !*path) return 0;
    char root[PATH_BUFFER_SIZE];
    // A bare "C:" is completed by hand, because resolving it would give the drive's current
    // folder. Other paths are resolved and cut back to the root: "C:\x\y" becomes "C:\". A full
    // path without a drive letter is passed on whole.
    if (is_bare_drive(path)) {
        root[0] = path[0];
        std::strcpy(root + 1, ":\\");
    } else {
        full_path(path, root);
        if (root[0] && root[1] == ':') {
            root[2] = '\\';
            root[3] = 0;
        }
    }
    uint64_t free_bytes = 0;
    if (!platform_disk_space(root, &free_bytes, nullptr)) return 0;
    return int64_t(free_bytes);
}

int64_t disk_total_bytes(const char* path) {
    if (!path || !*path) return 0;
    char root[PATH_BUFFER_SIZE];
    full_path(path, root);
    uint64_t total = 0;
    if (!platform_disk_space(root, nullptr, &total)) return 0;
    return int64_t(total);
}

int16_t write_file_data(const char* path, const void* data, int32_t length, int16_t overwrite) {
    if (!path || !*path || !data) return 0;
    FILE* f = platform_open_file(path, overwrite ? "wb" : "ab+");
    if (!f) return 0;
    // With a length of 0 or less nothing is written, but the file has been opened by then:
    // overwrite leaves it empty, append leaves its content alone. data must not be null even in
    // that case.
    if (length > 0) std::fwrite(data, 1, size_t(length), f);
    std::fflush(f);
    std::fclose(f);
    return 1;
}

FILE* open_file_with_retries(const char* path, const char* mode, int retries) {
    if (!path || !*path || !mode) return nullptr;
    if (retries < 0) retries = 0;
    if (retries > 100) retries = 100;
    // retries is the total number of attempts, so 0 and 1 both mean a single one. With 3 there are
    // up to three opens and two waits of a second; at the cap of 100 the caller can be blocked for
    // about 99 seconds.
    int attempts = retries > 0 ? retries : 1;
    for (int attempt = 1;; ++attempt) {
        if (FILE* f = platform_open_file(path, mode)) return f;
        // Tested before the wait, so the last failure returns without sleeping.
        if (attempt >= attempts) return nullptr;
        sleep_ms(1000);
    }
}

// With *buffer null a zeroed block is allocated and handed to the caller, who then owns it. A
// buffer passed in must hold the bytes to be read, and no terminator is added to it.
int32_t read_file_data(const char* path, char** buffer, int32_t max, const char* mode, int retries) {
    if (!path || !*path || !buffer || !mode) return 0;
    char name[PATH_BUFFER_SIZE];
    strcpy_max(name, path, PATH_MAX_CHARS);
    replace_char(name, '/', '\\');
    platform_find_data entry;
    if (!find_one(name, &entry) || (entry.attributes & PLATFORM_ATTR_DIRECTORY)) return 0;
    uint32_t low = uint32_t(entry.size & 0xffffffffu);
    // The upper limit keeps size + 1 within int32_t. An empty file is turned away here, before a
    // buffer is allocated.
    if (low == 0 || low > uint32_t(INT32_MAX - 1)) return 0;
    int32_t size = int32_t(low);
    // max limits the read when positive; 0 or less means the whole file.
    if (max > 0 && max < size) size = max;
    bool allocated = false;
    if (!*buffer) {
        *buffer = static_cast<char*>(std::calloc(size_t(size) + 1, 1));
        if (!*buffer) return 0;
        allocated = true;
    }
    FILE* f = open_file_with_retries(name, mode, retries);
    if (!f) {
        // Nothing was read: the caller gets no buffer and no count.
        if (allocated) free_dynamic(buffer);
        return 0;
    }
    size_t got = std::fread(*buffer, 1, size_t(size), f);
    std::fclose(f);
    if (got == 0) {
        if (allocated) free_dynamic(buffer);
        return 0;
    }
    return size;
}

int read_file_lines(const char* path, char*** lines, int* error, const char*, const char* mode,
                    const char* skip_prefix, int16_t keep_blank, int retries) {
    // error is optional: 1 means unusable arguments, 2 a file that was not found. *lines is
    // written just before the normal return, so on the other ways out it keeps the caller's old
    // value.
    if (error) *error = 0;
    if (!path || !*path || !lines || !mode) {
        if (error) *error = 1;
        return 0;
    }
    char name[PATH_BUFFER_SIZE];
    strcpy_max(name, path, PATH_MAX_CHARS);
    replace_char(name, '/', '\\');
    if (!file_exists(name)) {
        if (error) *error = 2;
        return 0;
    }
    // A read takes at most line_max characters, so a longer line is split over several entries:
    // 10000 characters give one entry of 8192 and one of 1808.
    constexpr int line_max = 8192;
    constexpr int grow_by = 4096;
    char* line = static_cast<char*>(std::malloc(line_max + 1));
    if (!line) return 0;
    FILE* f = open_file_with_retries(name, mode, retries);
    if (!f) {
        std::free(line);
        return 0;
    }
    char** array = nullptr;
    int count = 0, capacity = 0;
    bool failed = false;
    const bool use_prefix = skip_prefix && *skip_prefix;
    while (!std::feof(f)) {
        // At the end of the file fgets can return null and leave the buffer untouched; without
        // this clear the previous line would be taken twice. The empty text then counts as a blank
        // line, so with keep_blank "a\n" gives "a" and "".
        std::memset(line, 0, line_max + 1);
        if (!std::fgets(line, line_max + 1, f) && std::ferror(f)) break;
        // The line feed goes before the carriage return, so "a\r\n" ends up as "a". Blank and
        // prefix tests below see the trimmed text.
        size_t len = std::strlen(line);
        while (len > 0 && line[len - 1] == '\n') line[--len] = 0;
        while (len > 0 && line[len - 1] == '\r') line[--len] = 0;
        if (len == 0 && !keep_blank) continue;
        if (use_prefix && starts_with_nocase_ascii(line, skip_prefix)) continue;
        if (count == capacity) {
            // The result goes into a separate pointer because a failed realloc leaves the old
            // block valid; array is still needed to free the lines read so far.
            char** grown = static_cast<char**>(std::realloc(array, sizeof(char*) * size_t(capacity + grow_by)));
            if (!grown) {
                failed = true;
                break;
            }
            array = grown;
            capacity += grow_by;
        }
        char* copy = nullptr;
        if (!strcat_dynamic(&copy, line, 0)) {
            failed = true;
            break;
        }
        array[count++] = copy;
    }
    std::fclose(f);
    std::free(line);
    // A failed allocation discards the lines already collected; the caller does not get a partial
    // list.
    if (failed) {
        argv_free(&array, count);
        return 0;
    }
    if (count == 0) {
        std::free(array);
        array = nullptr;
    } else if (count < capacity) {
        // Gives back the unused slots. If shrinking fails, the larger block is kept, which is just
        // as valid.
        if (char** exact = static_cast<char**>(std::realloc(array, sizeof(char*) * size_t(count)))) array = exact;
    }
    *lines = array;
    return count;
}

namespace {

// The folder that temporary names go into when none is given.
bool default_temp_base(char* base) {
    const char* temp = platform_getenv_nocase("temp");
    if (temp && *temp) {
        // The strict comparison leaves room for the separator appended next.
        if (std::strlen(temp) < size_t(PATH_MAX_CHARS) && is_directory(temp)) {
            strcpy_max(base, temp, PATH_MAX_CHARS);
            append_separator(base, '/');
            return true;
        }
    } else {
        // TMPDIR and "/tmp" are tried when TEMP is unset or empty. A TEMP that names no usable
        // folder goes straight to the root test below.
        const char* tmpdir = std::getenv("TMPDIR");
        const char* candidates[] = {tmpdir, "/tmp"};
        for (const char* dir : candidates) {
            if (dir && *dir && std::strlen(dir) < size_t(PATH_MAX_CHARS) && is_directory(dir)) {
                strcpy_max(base, dir, PATH_MAX_CHARS);
                append_separator(base, '/');
                return true;
            }
        }
    }
    if (is_directory("/")) {
        std::strcpy(base, "/");
        return true;
    }
    return false;
}

}  // namespace

// Settles the folder, then draws random names until one can be created. On success the file
// exists, so the name is taken, and the result points to a static buffer that the next call
// overwrites. Null means that no folder or name could be used.
char* make_temp_path(const char* folder, const char* ext, int name_length, int16_t create, int cls) {
    char (&result)[PATH_BUFFER_SIZE] = supportState.scratch.temp_path;
    if (folder && is_sep(folder[0]) && is_sep(folder[1])) return nullptr;
    if (name_length > PATH_MAX_CHARS) name_length = PATH_MAX_CHARS;
    char base[PATH_BUFFER_SIZE] = "";
    if (!folder || !*folder) {
        if (!default_temp_base(base)) return nullptr;
    } else if (folder[0] == '.') {
        if (!platform_current_directory(base, sizeof base - 1)) return nullptr;
        append_separator(base, '/');
    } else {
        const char* colon = std::strchr(folder, ':');
        // A colon is accepted as the second character and nowhere else, since it can only follow a
        // drive letter.
        if (colon && colon != folder + 1) return nullptr;
        if (std::strlen(folder) > size_t(PATH_MAX_CHARS - 1)) return nullptr;
        if (colon) {
            char rest[PATH_BUFFER_SIZE];
            // The part after the drive is rebuilt to start at the root: "C:temp/x" and "C:/temp/x"
            // both become "C:\temp\x".
            strcpy_max(rest, folder + 2, PATH_MAX_CHARS);
            replace_char(rest, '/', '\\');
            const char* r = rest;
            while (*r == '\\') ++r;
            base[0] = folder[0];
            std::strcpy(base + 1, ":\\");
            if (!append_bounded(base, r)) return nullptr;
        } else {
            strcpy_max(base, folder, PATH_MAX_CHARS);
        }
        append_separator(base, colon ? '\\' : '/');
        if (!is_directory(base)) {
            if (!create) return nullptr;
            char level[PATH_BUFFER_SIZE];
            strcpy_max(level, base, PATH_MAX_CHARS);
            strip_trailing_separators(level);
            // Makes one level, so a missing parent ends in null. Success is judged by the
            // is_directory test that follows, not by this call's result.
            platform_make_directory(level);
            if (!is_directory(base)) return nullptr;
        }
    }
    size_t base_len = std::strlen(base);
    // The name and its extension must fit behind the folder.
    size_t ext_len = (ext && *ext) ? std::strlen(ext) + (ext[0] == '.' ? 0 : 1) : 0;
    if (name_length < 1 || base_len + size_t(name_length) + ext_len > size_t(PATH_MAX_CHARS)) return nullptr;
    crt_seed(0);
    std::strcpy(result, base);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A draw starts at base_len again, so it overwrites the name and extension of the previous
        // try and leaves the folder in place.
        random_string(result + base_len, name_length, cls, 1);
        if (std::strlen(result) != base_len + size_t(name_length)) continue;  // a NUL was drawn
        if (ext && *ext) path_add_extension(result, ext);
        // Taken names and names the folder refuses (a drawn separator, say)
        // both move on to the next draw.
        if (platform_create_file_exclusive(result) == 1) return result;
    }
    return nullptr;
}

namespace {

void format_entry(char** text, const char* folder, const platform_find_data& entry, bool with_path,
                  bool with_details) {
    if (with_details) {
        std::tm utc{};
        int64_t created = entry.creation_time;
        // A creation time outside 0 to INT32_MAX, or one that cannot be converted, is shown as
        // 1970/01/01 00:00. The month needs no line below because the cleared value 0 already
        // means January.
        if (created < 0 || created > INT32_MAX || !platform_gmtime32(int32_t(created), &utc)) {
            utc = std::tm{};
            utc.tm_year = 70;
            utc.tm_mday = 1;
        }
        char details[96];
        std::snprintf(details, sizeof details, "%2.2i/%2.2i/%2.2i %2.2i:%2.2i %" PRId64 " ", utc.tm_year + 1900,
                      utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, int64_t(entry.size));
        strcat_dynamic(text, details, 0);
    }
    // Braces keep a name with a space together as one list element: "a b.txt" in "/x/" gives
    // "{/x/a b.txt}" when the path is wanted. The details stand before the opening brace.
    bool braces = std::strchr(entry.name, ' ') != nullptr;
    if (braces) strcatchar_dynamic(text, '{');
    if (with_path) strcat_dynamic(text, folder, 0);
    strcat_dynamic(text, entry.name, 0);
    if (braces) strcatchar_dynamic(text, '}');
}

bool is_dot_entry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

int find_files_in(const char* folder, const char* name_pattern, bool with_path, bool with_details, char*** arr,
                  int count, int max, uint32_t mask) {
    // Works in two passes: the entries that match the pattern, then the subfolders, which are
    // searched the same way. folder must end in a separator, because patterns and names are
    // appended to it directly.
    char search[PATH_BUFFER_SIZE];
    strcpy_max(search, folder, PATH_MAX_CHARS);
    if (!append_bounded(search, *name_pattern ? name_pattern : "*.*")) return count;
    platform_find_data entry;
    if (platform_find_handle* handle = platform_find_first(search, &entry)) {
        do {
            if (is_dot_entry(entry.name) || (entry.attributes & PLATFORM_ATTR_VOLUME)) continue;
            uint32_t filter = entry.attributes;
            // An entry with none of these four flags gets PATH_ATTR_PLAIN instead, so that a
            // caller can select ordinary files through the mask. One bit in common with the mask
            // is enough to be listed.
            if (!(filter & (PATH_ATTR_READONLY | PATH_ATTR_HIDDEN | PATH_ATTR_SYSTEM | PATH_ATTR_DIRECTORY)))
                filter = (filter | PATH_ATTR_PLAIN) & ~uint32_t(0x1f);
            if (!(mask & filter)) continue;
            char* text = nullptr;
            format_entry(&text, folder, entry, with_path, with_details);
            if (text) {
                count = argv_append(arr, count, &text, 1, 0);
                free_dynamic(&text);
            }
        } while (platform_find_next(handle, &entry));
        platform_find_close(handle);
    }
    // A second search with "*.*" is needed because folder names need not match the pattern:
    // "*.txt" would not find the folder "docs".
    strcpy_max(search, folder, PATH_MAX_CHARS);
    if (!append_bounded(search, "*.*")) return count;
    if (platform_find_handle* handle = platform_find_first(search, &entry)) {
        do {
            if (is_dot_entry(entry.name) || !(entry.attributes & PLATFORM_ATTR_DIRECTORY)) continue;
            // Linked folders are listed but not entered, so a link to a
            // parent cannot make the walk endless.
            if (entry.attributes & PLATFORM_ATTR_REPARSE_POINT) continue;
            // max is tested here, before a subfolder is entered, and not while one folder's
            // matches are added, so the count can end above it. 0 means no limit.
            if (max != 0 && count >= max) break;
            char sub[PATH_BUFFER_SIZE];
            strcpy_max(sub, folder, PATH_MAX_CHARS);
            // A subfolder whose path would not fit is passed over. As a level adds at least two
            // characters, this also bounds the depth of the recursion.
            if (!append_bounded(sub, entry.name) || !append_bounded(sub, "/")) continue;
            count = find_files_in(sub, name_pattern, with_path, with_details, arr, count, max, mask);
        } while (platform_find_next(handle, &entry));
        platform_find_close(handle);
    }
    return count;
}

}  // namespace

int find_files_recursive(const char* pattern, int16_t with_path, int16_t with_details, char*** arr, int count,
                         int max, uint32_t mask) {
    // count is the number of entries already in *arr; matches are added behind them and the new
    // total is returned, so several searches can share one array.
    if (!pattern || !arr) return count;
    char name_pattern[PATH_BUFFER_SIZE], folder[PATH_BUFFER_SIZE], full[PATH_BUFFER_SIZE];
    path_filename(pattern, name_pattern);
    path_directory(pattern, folder, PATH_MAX_CHARS);
    // A pattern without a folder, such as "*.txt", searches from the current folder. One that ends
    // in a separator has an empty name part, which find_files_in replaces with "*.*".
    if (!folder[0]) std::strcpy(folder, ".");
    full[0] = 0;
    full_path(folder, full);
    if (!full[0]) return count;
    // find_files_in needs the closing separator to join names to the folder.
    append_separator(full, '/');
    return find_files_in(full, name_pattern, with_path != 0, with_details != 0, arr, count, max, mask);
}
