// POSIX implementation of the program's file-system view (see filesystem.h);
// the name patterns and the ordering of search listings are shared by both
// systems.
#include "platform/filesystem.h"

#include "platform/find_entries.h"

#ifndef _WIN32  // the Win32 layer is platform/win32/filesystem.cpp; the name patterns below are shared
#include "platform/native_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

#ifndef _WIN32
bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_root_drive_letter(char c) { return c == 'c' || c == 'C'; }

#endif  // _WIN32

// Folds only the ASCII letters, whatever the locale; other bytes, including those of UTF-8
// sequences, compare as they are.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

#ifndef _WIN32

// The terminator needs room too: a text of 4 characters needs outsize 5. A text that does not fit
// gives an empty out, never a shortened path.
bool copy_text(const std::string& text, char* out, size_t outsize) {
    if (!out || outsize == 0) return false;
    if (text.size() >= outsize) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// The native form of a program path, or false for another drive, a share
// path or a null text.
bool native_of(const char* path, std::string& out) {
    out.clear();
    if (!path) return false;
    // Two leading separators, in either style, mark a share path. The second character is read
    // only when the first is a separator, so an empty path is not read past its end.
    if (is_separator(path[0]) && is_separator(path[1])) return false;
    const char* rest = path;
    if (is_letter(path[0]) && path[1] == ':') {
        if (!is_root_drive_letter(path[0])) return false;
        rest = path + 2;
        // A bare "C:" means the current folder. "C:name" becomes the relative "name", while
        // "C:\tmp\a" becomes "/tmp/a".
        if (*rest == 0) rest = ".";
    }
    out.assign(rest);
    std::replace(out.begin(), out.end(), '\\', '/');
    return true;
}

// Entry data from a status query; false when the entry cannot be queried
// or its name does not fit.
bool fill_entry(const std::string& native, const char* name, platform_find_data* out) {
    struct stat st, link_st;
    // lstat looks at the link itself and stat below at what it leads to: the entry describes the
    // target but still carries the reparse-point mark.
    bool is_link = lstat(native.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode);
    if (stat(native.c_str(), &st) != 0) {
        if (!is_link) return false;
        // A link whose target is gone is still listed, with the link's own data. Being neither
        // folder nor regular file, it gets the system attribute.
        st = link_st;
    }
    size_t len = std::strlen(name);
    // A name that is too long drops the entry instead of being cut, since a cut name could not be
    // opened later.
    if (len > size_t(PLATFORM_MAX_PATH)) return false;
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->name, name, len + 1);
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes |= PLATFORM_ATTR_DIRECTORY;
    } else if (S_ISREG(st.st_mode)) {
        attributes |= PLATFORM_ATTR_ARCHIVE;
        out->size = uint64_t(st.st_size);
    } else {
        attributes |= PLATFORM_ATTR_SYSTEM;
    }
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= PLATFORM_ATTR_HIDDEN;
    if (!(st.st_mode & S_IWUSR) && !S_ISDIR(st.st_mode)) attributes |= PLATFORM_ATTR_READONLY;
    if (is_link) attributes |= PLATFORM_ATTR_REPARSE_POINT;
    out->attributes = attributes;
    out->write_time = int64_t(st.st_mtime);
    // The time of the last status change stands for the creation time unless the system can supply
    // a real one below.
    out->creation_time = int64_t(st.st_ctime);
#ifdef STATX_BTIME
    struct statx sx;
    // statx can succeed without knowing the birth time, so its result mask is tested as well. For
    // a link without a target the call fails and the value above stays.
    if (statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        out->creation_time = int64_t(sx.stx_btime.tv_sec);
#endif
    return true;
}

bool has_wildcard(const char* s) { return std::strpbrk(s, "*?") != nullptr; }

#endif  // _WIN32

// The Dos kinds stand for the special cases of wildcard matching: DosStar is a "*" right before a
// final dot, and DosDot is a dot with nothing but wildcards, or nothing at all, after it.
enum class Token { Literal, Star, DosStar, Question, DosDot };

struct PatternToken {
    Token kind;
    char c;
};

// Turns the pattern into one token per character, with literals folded here so that matching only
// has to fold the name. "*.*" becomes Star, DosDot, Star; "*." becomes DosStar, DosDot; in "*.txt"
// the dot is a plain Literal.
std::vector<PatternToken> tokenize_pattern(const char* pattern) {
    std::vector<PatternToken> tokens;
    size_t len = std::strlen(pattern);
    for (size_t i = 0; i < len; ++i) {
        char c = pattern[i];
        if (c == '*') {
            bool before_final_dot = i + 2 == len && pattern[i + 1] == '.';
            tokens.push_back({before_final_dot ? Token::DosStar : Token::Star, 0});
        } else if (c == '?') {
            tokens.push_back({Token::Question, 0});
        } else if (c == '.') {
            bool only_wildcards_after = true;
            // For a dot at the very end the loop does not run, so that dot also becomes a DosDot.
            for (size_t k = i + 1; k < len; ++k)
                if (pattern[k] != '*' && pattern[k] != '?') only_wildcards_after = false;
            tokens.push_back({only_wildcards_after ? Token::DosDot : Token::Literal, '.'});
        } else {
            tokens.push_back({Token::Literal, fold(c)});
        }
    }
    return tokens;
}

}  // namespace

// Decides by a table over every pair of token and name position instead of backtracking, so the
// work grows with pattern length times name length even with many stars. The whole name has to
// match, without regard to ASCII case.
bool platform_wildcard_name_match(const char* name, const char* pattern) {
    if (!name || !pattern) return false;
    std::vector<PatternToken> tokens = tokenize_pattern(pattern);
    const size_t n = std::strlen(name);
    const char* last_dot = std::strrchr(name, '.');
    // -1 marks a name without a dot, in which a DosStar may run to the end.
    const long final_dot = last_dot ? long(last_dot - name) : -1;
    const size_t t = tokens.size();
    // ok[i][j]: tokens from i on match the name from j on; filled backwards.
    std::vector<char> ok((t + 1) * (n + 1), 0);
    auto at = [&](size_t i, size_t j) -> char& { return ok[i * (n + 1) + j]; };
    // With no tokens left, only the end of the name is a match; the rest of that last row stays 0.
    at(t, n) = 1;
    // A cell depends on the row below it and on the next column of its own row, so both loops must
    // run from the end to the start.
    for (size_t i = t; i-- > 0;) {
        for (size_t j = n + 1; j-- > 0;) {
            const PatternToken& tok = tokens[i];
            bool more = j < n;
            bool m = false;
            switch (tok.kind) {
                case Token::Literal:
                    m = more && fold(name[j]) == tok.c && at(i + 1, j + 1);
                    break;
                case Token::Star:
                    // The star either stops here, leaving the rest to the next token, or takes one
                    // more character and stays active.
                    m = at(i + 1, j) || (more && at(i, j + 1));
                    break;
                case Token::DosStar:
                    // This star may not take the name's final dot or anything after it. With "*."
                    // the name "readme" matches, since the star takes it all and the DosDot
                    // matches at the end; "a.txt" does not, because "txt" is left over after the
                    // dot.
                    m = at(i + 1, j) || (more && (final_dot < 0 || long(j) < final_dot) && at(i, j + 1));
                    break;
                case Token::Question:
                    // A question mark takes one character, or none at the end of the name or
                    // before a dot: "a?.txt" matches both "ab.txt" and "a.txt".
                    m = (more && at(i + 1, j + 1)) || ((!more || name[j] == '.') && at(i + 1, j));
                    break;
                case Token::DosDot:
                    // The dot may be absent at the end of the name, which is why "*.*" also
                    // matches "makefile".
                    m = (more && name[j] == '.' && at(i + 1, j + 1)) || (!more && at(i + 1, j));
                    break;
            }
            at(i, j) = m;
        }
    }
    return at(0, 0) != 0;
}

// Puts "." first and ".." second, then orders names by their folded bytes. Folding is to lower
// case, so "_" (95) comes before "B", which counts as "b" (98).
void platform_sort_find_entries(std::vector<platform_find_data>& entries) {
    auto rank = [](const char* n) { return std::strcmp(n, ".") == 0 ? 0 : std::strcmp(n, "..") == 0 ? 1 : 2; };
    auto before = [&](const platform_find_data& a, const platform_find_data& b) {
        int ra = rank(a.name), rb = rank(b.name);
        if (ra != rb) return ra < rb;
        for (const char *p = a.name, *q = b.name;; ++p, ++q) {
            char x = fold(*p), y = fold(*q);
            // The unsigned comparison puts bytes above 127 after ASCII, whether or not char is
            // signed.
            if (x != y) return (unsigned char)x < (unsigned char)y;
            if (!x) break;
        }
        // Names that differ only in case, such as "A" and "a", are ordered by their exact bytes,
        // so the listing does not depend on the order in which they were read.
        return std::strcmp(a.name, b.name) < 0;
    };
    std::sort(entries.begin(), entries.end(), before);
}

// Takes over the handle: an empty search deletes it and returns null, so the caller must use the
// returned pointer afterwards. Otherwise entry 0 is handed out at once and next points to entry 1.
platform_find_handle* platform_find_begin(platform_find_handle* handle, platform_find_data* out) {
    if (handle->entries.empty()) {
        delete handle;
        return nullptr;
    }
    *out = handle->entries[0];
    handle->next = 1;
    return handle;
}

// Steps through the list collected when the search began, without asking the disk again. At the
// end it returns false, leaves out unchanged, and does so again on further calls.
bool platform_find_next(platform_find_handle* handle, platform_find_data* out) {
    if (!handle || !out || handle->next >= handle->entries.size()) return false;
    *out = handle->entries[handle->next++];
    return true;
}

void platform_find_close(platform_find_handle* handle) { delete handle; }

#ifndef _WIN32
// Collects the whole result before returning, so files created or deleted later do not change a
// running search. Wildcards count only in the last component; in the folder part they are ordinary
// characters.
platform_find_handle* platform_find_first(const char* pattern, platform_find_data* out) {
    std::string native;
    if (!out || !native_of(pattern, native) || native.empty()) return nullptr;
    size_t slash = native.rfind('/');
    // Splits at the last slash: "b*" searches ".", "/b*" searches "/", and "x/b*" searches "x".
    // The root needs its own case because the text before its slash is empty.
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
    std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    if (name.empty()) return nullptr;
    auto* handle = new platform_find_handle;
    std::string prefix = folder == "/" ? "/" : folder + "/";
    // A plain name needs only one status query, not a folder scan. It is looked up as the file
    // system compares names and is reported as it was written in the pattern.
    if (!has_wildcard(name.c_str())) {
        platform_find_data entry;
        if (fill_entry(native, name.c_str(), &entry)) handle->entries.push_back(entry);
    } else if (DIR* dir = opendir(folder.c_str())) {
        while (struct dirent* de = readdir(dir)) {
            if (!platform_wildcard_name_match(de->d_name, name.c_str())) continue;
            platform_find_data entry;
            // An entry that disappears between the reading of the folder and its status query is
            // simply left out.
            if (fill_entry(prefix + de->d_name, de->d_name, &entry)) handle->entries.push_back(entry);
        }
        closedir(dir);
        // readdir promises no order, so sorting is what makes the listing repeatable.
        platform_sort_find_entries(handle->entries);
    }
    return platform_find_begin(handle, out);
}

bool platform_native_path(const char* path, char* out, size_t outsize) {
    std::string native;
    if (!native_of(path, native)) {
        if (out && outsize) out[0] = 0;
        return false;
    }
    return copy_text(native, out, outsize);
}

bool platform_current_directory(char* out, size_t outsize) {
    if (!out || outsize == 0) return false;
    if (!getcwd(out, outsize)) {
        out[0] = 0;
        return false;
    }
    return true;
}

// Works on the text alone: the file need not exist and symbolic links are not resolved. With the
// current folder "/home/u", the name "C:x\..\y" becomes "/home/u/x/../y" and then "/home/u/y", and
// the result is 9, its length. 0 means failure.
int platform_full_path_name(const char* name, char* out, size_t outsize) {
    if (!out || outsize == 0) return 0;
    out[0] = 0;
    if (!name || !*name) return 0;
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    std::string prefix;  // what stays in front of the components
    std::string rest;
    if (text.size() >= 2 && text[0] == '/' && text[1] == '/') {
        prefix = "//";
        rest = text.substr(2);
    } else if (text.size() >= 2 && is_letter(text[0]) && text[1] == ':') {
        if (is_root_drive_letter(text[0])) {
            rest = text.substr(2);
            // "C:name" without a slash after the colon is relative, so the current folder goes in
            // front.
            if (rest.empty() || rest[0] != '/') {
                char cwd[4096];
                if (!platform_current_directory(cwd, sizeof cwd)) return 0;
                rest = std::string(cwd) + "/" + rest;
            }
            prefix = "/";
        } else {
            // Clearing bit 0x20 turns an ASCII letter into upper case. Other drives have no
            // current folder here, so "d:x" counts from the drive's root and gives "D:/x".
            prefix = std::string(1, char(text[0] & ~0x20)) + ":/";
            rest = text.substr(2);
        }
    } else if (text[0] == '/') {
        prefix = "/";
        rest = text;
    } else {
        char cwd[4096];
        if (!platform_current_directory(cwd, sizeof cwd)) return 0;
        prefix = "/";
        rest = std::string(cwd) + "/" + text;
    }
    // Splitting loses a slash at the end, so it is remembered first and put back after the last
    // component. A bare root already ends in one and gets no second.
    bool trailing = !rest.empty() && rest.back() == '/';
    std::vector<std::string> parts;
    size_t pos = 0;
    // The position may equal the size: substr allows that and gives an empty part, which is
    // skipped, and the next position then ends the loop.
    while (pos <= rest.size()) {
        size_t end = rest.find('/', pos);
        if (end == std::string::npos) end = rest.size();
        std::string part = rest.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." with nothing left to remove is dropped, so "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result = prefix;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) result += '/';
        result += parts[i];
    }
    if (trailing && !parts.empty()) result += '/';
    if (!copy_text(result, out, outsize)) return 0;
    return int(result.size());
}

FILE* platform_open_file(const char* path, const char* mode) {
    std::string native;
    if (!mode || !native_of(path, native) || native.empty()) return nullptr;
    return std::fopen(native.c_str(), mode);
}

// Asks the system about the descriptor behind the stream, so a stream without an open descriptor
// is reported as invalid.
bool platform_stream_is_valid(FILE* stream) {
    if (!stream) return false;
    struct stat st;
    return fstat(fileno(stream), &st) == 0;
}

// The size comes from the descriptor, so the stream's position does not move, and written bytes
// still in its buffer are not counted yet.
int64_t platform_stream_length(FILE* stream) {
    if (!stream) return -1;
    struct stat st;
    if (fstat(fileno(stream), &st) != 0) return -1;
    return int64_t(st.st_size);
}

// Creates one level only: the parent must exist, and a folder already there counts as failure. The
// process's umask narrows the 0777.
bool platform_make_directory(const char* path) {
    std::string native;
    return native_of(path, native) && !native.empty() && mkdir(native.c_str(), 0777) == 0;
}

// rmdir refuses a folder that still has entries; platform_remove_tree is the routine that deletes
// contents too.
bool platform_remove_directory(const char* path) {
    std::string native;
    return native_of(path, native) && !native.empty() && rmdir(native.c_str()) == 0;
}

// The current folder belongs to the whole process, so this changes what relative names mean in
// every thread.
bool platform_change_directory(const char* path) {
    std::string native;
    return native_of(path, native) && !native.empty() && chdir(native.c_str()) == 0;
}

// For a symbolic link this removes the link and leaves its target alone.
bool platform_delete_file(const char* path) {
    std::string native;
    return native_of(path, native) && !native.empty() && unlink(native.c_str()) == 0;
}

namespace {

// Copies a regular file to a target that is created here (exclusively
// unless replace is set), then removes the source.
bool copy_then_remove(const std::string& source, const std::string& target, bool replace) {
    // The source is removed only after the copy has fully succeeded, so a failed copy leaves it in
    // place. When only the removal fails, the answer is false and both files exist.
    return native_copy_file(source.c_str(), target.c_str(), replace, false) && unlink(source.c_str()) == 0;
}

}  // namespace

bool platform_move_file(const char* source, const char* target, bool replace) {
    std::string from, to;
    if (!native_of(source, from) || !native_of(target, to) || from.empty() || to.empty()) return false;
    if (replace) {
        // rename replaces an existing target in one step but cannot cross file systems. That case,
        // EXDEV, goes on to a copy, which takes regular files only, so a folder is not moved that
        // way.
        if (rename(from.c_str(), to.c_str()) == 0) return true;
        return errno == EXDEV && copy_then_remove(from, to, true);
    }
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno == EXDEV) return copy_then_remove(from, to, false);
    // EINVAL and ENOSYS can mean that the file system or the kernel does not support this kind of
    // rename, so only they lead on to the older methods below. Other errors are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without no-replace renames: a hard link refuses an
    // existing target atomically; folders fall back to a checked rename.
    struct stat st;
    // lstat also sees a symbolic link whose target is gone, so such a link counts as an existing
    // target.
    if (lstat(to.c_str(), &st) == 0) return false;
    // For a moment the file has both names; removing the old one completes the move.
    if (link(from.c_str(), to.c_str()) == 0) return unlink(from.c_str()) == 0;
    if (errno == EEXIST) return false;
    if (errno == EXDEV) return copy_then_remove(from, to, false);
    return rename(from.c_str(), to.c_str()) == 0;
}

// Returns 1 when the file was created, 0 when the name was already taken and -1 for other
// failures. O_EXCL makes test and creation one step, so of several callers trying the same name
// only one gets 1. The file is left empty and closed.
int platform_create_file_exclusive(const char* path) {
    std::string native;
    if (!native_of(path, native) || native.empty()) return -1;
    int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? 0 : -1;
    close(fd);
    return 1;
}

// Judges by the text alone, without touching the disk: "C:" and "c:\x" give 3, "/" and "D:" give
// 1, and a null or empty root gives 0.
int platform_drive_type(const char* root) {
    if (!root || !*root) return 0;
    if (is_root_drive_letter(root[0]) && root[1] == ':') return 3;
    return 1;
}

bool platform_disk_space(const char* path, uint64_t* free_bytes, uint64_t* total_bytes) {
    std::string native;
    if (!native_of(path, native) || native.empty()) return false;
    struct statvfs vfs;
    if (statvfs(native.c_str(), &vfs) != 0) return false;
    // f_bavail counts the blocks open to ordinary users, without those reserved for the superuser.
    // Both counts are in units of f_frsize, so 1000 blocks of 4096 bytes are 4096000 bytes.
    // Widening before the multiplication keeps large disks from overflowing narrower fields.
    if (free_bytes) *free_bytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
    if (total_bytes) *total_bytes = uint64_t(vfs.f_blocks) * uint64_t(vfs.f_frsize);
    return true;
}

bool platform_make_unique_directory(const char* prefix, char* out, size_t outsize) {
    if (!out || outsize == 0) return false;
    out[0] = 0;
    const char* base = std::getenv("TMPDIR");
    if (!base || !*base) base = "/tmp";
    std::string templ = std::string(base) + "/" + (prefix ? prefix : "") + "XXXXXX";
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable, terminated
    // copy. It also creates the folder, so no one else can take the name in between.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) return false;
    return copy_text(name.data(), out, outsize);
}

namespace {

// remove deletes files as well as empty folders, so one callback serves both. A result other than
// 0 stops the walk at the first entry that cannot be removed.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path) == 0 ? 0 : -1; }

}  // namespace

bool platform_remove_tree(const char* path) {
    std::string native;
    if (!native_of(path, native) || native.empty() || native == "/") return false;
    struct stat st;
    // A tree that is already gone counts as removed; other query errors are failures.
    if (lstat(native.c_str(), &st) != 0) return errno == ENOENT;
    // FTW_DEPTH visits a folder after its contents, so it is empty when its turn comes. FTW_PHYS
    // does not follow symbolic links: the link is deleted, and what it points to outside the tree
    // stays. At most 16 folders are held open at a time.
    return nftw(native.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}
#endif  // _WIN32
