// The file-system commands over the support library's path and file
// routines (support/paths_files.h) and the platform's directory searches.
//
// Listings come in the order of the platform's directory search (names
// sorted), so the same folder lists the same way on every run. Full paths
// are written with "/" on this system; where a command joins a folder and
// a name it uses the separator the Part's path form asks for.
#include "commands/system/filesystem_commands.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "platform/file_status.h"
#include "platform/filesystem.h"
#include "platform/network_drives.h"
#include "platform/last_error.h"
#include "platform/system_errors.h"
#include "support/heap_strings.h"
#include "support/paths_files.h"
#include "support/strings.h"
#include "support/windows_services.h"

namespace {

// A path word cut at 260 characters and decoded while the escape option is
// on.
std::string decoded_path(const char* word) {
    char buffer[PATH_BUFFER_SIZE];
    strcpy_max(buffer, word ? word : "", PATH_MAX_CHARS);
    // Decoding comes after the cut, so the length limit counts the characters as typed, escape
    // sequences included.
    if (opt_escape) yarelUnescapeString(buffer);
    return buffer;
}

// Both separators count whatever the system, because script words, full paths and the backslashed
// search texts below mix the two forms.
bool is_sep(char c) { return c == '/' || c == '\\'; }

// False for an empty text, so a caller that adds a separator when this is false also adds one to
// "".
bool ends_with_sep(const std::string& s) { return !s.empty() && is_sep(s.back()); }

std::string lower_text(std::string s) {
    for (char& c : s) c = to_lower_ascii(c);
    return s;
}

// Works on its own copy, so the caller's text keeps its separators.
std::string slashed(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Trailing CR, LF, TAB and blanks removed.
void trim_line_end(std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == '\t' || s.back() == ' ')) s.pop_back();
}

// The folder part of a path with its separators as "/" and a final "/";
// empty when the path has no folder part.
std::string folder_prefix(const char* path) {
    // Callers put this straight in front of an entry name, which is why the final "/" matters:
    // "src\lib\*.c" gives "src/lib/", and a bare "*.c" gives "" so that names stay bare.
    char folder[PATH_BUFFER_SIZE];
    path_directory(path, folder, PATH_MAX_CHARS);
    std::string text = slashed(folder);
    if (!text.empty() && text.back() != '/') text += '/';
    return text;
}

// A directory search can report the folder itself and its parent; the listings skip both.
bool is_dot_name(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

// A UTC time broken into its calendar parts.
struct CalendarTime {
    int64_t year;
    int month, day, hour, minute, second;
};

// Splits epoch seconds into whole days and a rest within the day, then turns the day number into a
// date by integer arithmetic alone. It uses no C library time call, so neither the time zone nor
// the locale has a part in it.
CalendarTime utc_calendar(int64_t t) {
    // Rounds down for times before 1970 too, where plain division would round towards zero. For t
    // = -1 this gives day -1 and a rest of 86399, which is 23:59:59; the rest thus stays within
    // 0..86399.
    int64_t days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
    int64_t rem = t - days * 86400;
    CalendarTime c{};
    c.hour = int(rem / 3600);
    c.minute = int(rem % 3600 / 60);
    c.second = int(rem % 60);
    // Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
    days += 719468;
    // The shift above makes day 0 the 1st of March of year 0, so a leap day falls at the end of a
    // counted year. An era is 400 years or 146097 days; the subtraction for negative days again
    // rounds down. For t = 0, days is 719468, era is 4 and the day within the era is 135080.
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t doe = days - era * 146097;
    // Takes out the leap days gathered so far, so that dividing by 365 gives the year within the
    // era. For day 135080 that is (135080 - 92 + 3 - 0) / 365 = 369.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Day within the year that starts in March: 135080 - (134685 + 92 - 3) = 306 for t = 0.
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. From March on, the month lengths repeat in runs of five
    // months with 153 days, which this fraction follows: day 306 gives 1532 / 153 = 10, which is
    // January.
    int64_t mp = (5 * doy + 2) / 153;
    c.day = int(doy - (153 * mp + 2) / 5 + 1);
    c.month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the counted year that began the March before, so they need
    // one more: 369 + 1600 + 1 = 1970.
    c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    return c;
}

// ---- addslash ----

int yarelCommandAddslash(yarelInterp* interp, int argc, char** argv, void*) {
    // With -var the first word names a variable, which is read, extended and written back;
    // otherwise the word is the text itself. In both cases the new text is also the result.
    const bool from_var = kit::has_word(argc, argv, 2, "-var");
    // -separator with a word after it asks for the same as -unix.
    const bool unix_sep = kit::has_word(argc, argv, 2, "-unix") || kit::has_word(argc - 1, argv, 2, "-separator");
    std::string text;
    if (from_var) {
        yarelVar* v = yarelGetVar(interp, argv[1], -1);
        if (!v) {
            // A variable that does not exist is created empty and gets no separator, unlike an
            // existing empty one, which does.
            int status = yarelSetOrGetVar(interp, argv[1], "", 1);
            kit::set_result(interp, "");
            return status;
        }
        text = v->val ? v->val : "";
    } else {
        text = argv[1];
    }
    // The other form appends two backslash characters, not one. A text that already ends in either
    // kind of separator is left alone, even when it is not the kind asked for.
    if (!ends_with_sep(text)) text += unix_sep ? "/" : "\\\\";
    if (from_var) {
        // The status of the write is what the command returns, so a refused write reaches the
        // script although the result is set.
        int status = yarelSetOrGetVar(interp, argv[1], text.c_str(), 1);
        kit::set_result(interp, text);
        return status;
    }
    kit::set_result(interp, text);
    return YAREL_OK;
}

// ---- glob ----

int yarelCommandGlob(yarelInterp* interp, int argc, char** argv, void*) {
    // The last word is the pattern; without any word every name is asked for.
    const char* pattern = argc > 1 ? argv[argc - 1] : "*";
    bool files = true, folders = true, nocase = false;
    const char* directory = nullptr;
    // -type is known by its first five letters, and the pattern (the last
    // word) is never an option, so the words are scanned by hand.
    for (int i = 1; i < argc - 1; ++i) {
        if (strncmp(argv[i], "-type", 5) == 0) {
            const char* kinds = argv[i + 1];
            // The kinds are looked for as letters anywhere in the word, so "fd" keeps both. Each
            // -type sets both flags afresh, and a word with neither letter leaves nothing to list.
            folders = strchr(kinds, 'd') != nullptr;
            files = strchr(kinds, 'f') != nullptr;
        } else if (strcmp(argv[i], "-directory") == 0) {
            directory = argv[i + 1];
        } else if (strcmp(argv[i], "-nocase") == 0) {
            nocase = true;
        }
    }
    // The folder part of the pattern is put in front of each name in the result. With -directory
    // the search runs elsewhere, but this prefix still comes from the pattern.
    std::string folder = folder_prefix(pattern);
    std::string search;
    if (directory) {
        search = directory;
        // A -directory word that holds wildcards is already a search text and is used as it
        // stands.
        if (!has_wildcards(directory)) search += "/*.*";
    } else {
        // The search asks for the whole folder and the name pattern is applied to each entry
        // later, so that -nocase decides about letter case and not the platform's search.
        search = folder.empty() ? "*.*" : folder + "*.*";
    }
    char name_pattern[PATH_BUFFER_SIZE];
    path_filename(pattern, name_pattern);
    // A pattern that ends in a separator has no name part and would otherwise be compared as an
    // empty pattern.
    if (!name_pattern[0]) strcpy(name_pattern, "*.*");

    std::string text;
    platform_find_data entry;
    if (platform_find_handle* search_handle = platform_find_first(search.c_str(), &entry)) {
        do {
            if (is_dot_name(entry.name)) continue;
            bool is_folder = (entry.attributes & PLATFORM_ATTR_DIRECTORY) != 0;
            bool is_file = !is_folder && !(entry.attributes & PLATFORM_ATTR_VOLUME);
            if (!((is_folder && folders) || (is_file && files))) continue;
            if (!wildcard_match(entry.name, name_pattern, nocase ? 1 : 0)) continue;
            std::string item = folder + entry.name;
            // Braces keep a name with a blank in it one list element, with the folder inside them:
            // "src/" and "my file" become "{src/my file}".
            if (strchr(entry.name, ' ')) item = "{" + item + "}";
            text += item;
            text += ' ';
        } while (platform_find_next(search_handle, &entry));
        platform_find_close(search_handle);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    kit::set_result(interp, text);
    return YAREL_OK;
}

// ---- ls ----

// Entry kinds of the listing masks.
constexpr uint32_t LS_MASK_FILES = 0x27;
constexpr uint32_t LS_MASK_FOLDERS = 0x10;
// The union of the two masks above (0x27 | 0x10), so -af together with -ad asks for the same as
// -all.
constexpr uint32_t LS_MASK_ALL = 0x37;

// Gathers the entries of one listing in the form the options chose. Plain and List build up text,
// which the command hands over at the end; Array writes each element to the interpreter at once,
// so its text stays empty.
struct ListingOutput {
    enum Form { Plain, List, Array } form = Plain;
    const char* name = nullptr;  // the list's variable or the array
    std::string text;
    int count = 0;

    // The caller passes the entry in all three spellings and the form picks one, which keeps the
    // two listing loops free of form checks.
    void add(yarelInterp* interp, const std::string& plain_entry, const std::string& list_entry,
             const std::string& array_value) {
        if (form == Plain) {
            text += plain_entry;
            text += "\r\n";
        } else if (form == List) {
            // A blank goes only between elements, while the plain form ends each line, the last
            // one too, with CR LF.
            if (count) text += ' ';
            text += list_entry;
        } else {
            char sub[24];
            // The count before the increment is the index, so the elements are numbered from 0
            // without gaps, and the final count is one more than the last index.
            kit::int_to_text(count, sub);
            yarelArraySet(interp, name, sub, array_value.c_str(), 0, 0, 0);
        }
        ++count;
    }
};

int yarelCommandLs(yarelInterp* interp, int argc, char** argv, void*) {
    const char* pattern_word = nullptr;
    for (int i = 1; i < argc && !pattern_word; ++i)
        if (argv[i][0] != '-') pattern_word = argv[i];
    uint32_t mask = 0;
    bool details = false, lower = false, with_path = false, recursive = false;
    ListingOutput out;
    // -list and -array take a following word only when it is not an option,
    // and the later of them decides the form.
    for (int i = 2; i < argc; ++i) {
        const char* w = argv[i];
        if (strcmp(w, "-af") == 0) mask |= LS_MASK_FILES;
        else if (strcmp(w, "-ad") == 0) mask |= LS_MASK_FOLDERS;
        else if (strcmp(w, "-all") == 0) mask |= LS_MASK_ALL;
        else if (strcmp(w, "-la") == 0) details = true;
        else if (strcmp(w, "-lc") == 0) lower = true;
        else if (strcmp(w, "-path") == 0) with_path = true;
        else if (strcmp(w, "-r") == 0) recursive = true;
        else if (strcmp(w, "-list") == 0) {
            out.form = ListingOutput::List;
            if (i + 1 < argc && argv[i + 1][0] != '-') out.name = argv[++i];
        } else if (strcmp(w, "-array") == 0 && i + 1 < argc && argv[i + 1][0] != '-') {
            out.form = ListingOutput::Array;
            out.name = argv[++i];
        }
    }
    // No kind option at all means files and folders alike.
    if (mask == 0) mask = LS_MASK_ALL;
    // Checked before the search starts, so elements of an earlier variable can't mix with the new
    // ones and a refusal leaves nothing half written. The name can't be null here, because -array
    // is accepted only with a word after it.
    if (out.form == ListingOutput::Array && yarelGetVar(interp, out.name, -1))
        return kit::command_error(interp, "%s: Variable '%s' exists", argv[0], out.name);

    char pattern_buffer[PATH_BUFFER_SIZE];
    strcpy_max(pattern_buffer, pattern_word ? pattern_word : "*.*", PATH_MAX_CHARS);
    replace_char(pattern_buffer, '/', '\\');
    std::string pattern = pattern_buffer;
    trim_line_end(pattern);
    // A folder given by its name lists what is in it: "src" becomes "src\*.*". Anything else is
    // taken as a search pattern.
    if (is_root_path(pattern.c_str()) || directory_exists_nowild(pattern.c_str())) {
        if (!ends_with_sep(pattern)) pattern += '\\';
        pattern += "*.*";
    }

    if (recursive) {
        char** entries = nullptr;
        // The search itself applies the mask and adds paths and details to the entries; only
        // separators, letter case and braces are left to do here.
        int n = find_files_recursive(pattern.c_str(), with_path ? 1 : 0, details ? 1 : 0, &entries, 0, 0, mask);
        for (int i = 0; i < n; ++i) {
            std::string e = slashed(entries[i] ? entries[i] : "");
            if (lower) e = lower_text(e);
            std::string listed = e.find(' ') != std::string::npos ? "{" + e + "}" : e;
            out.add(interp, e, listed, e);
        }
        // The entries belong to this function once the search returns, and n must be the count it
        // gave.
        argv_free(&entries, n);
    } else {
        const bool list_files = (mask & LS_MASK_FILES) != 0, list_folders = (mask & LS_MASK_FOLDERS) != 0;
        // Empty without -path, so the joins below need no test of their own.
        const std::string folder = with_path ? folder_prefix(pattern.c_str()) : std::string();
        platform_find_data entry;
        if (platform_find_handle* search = platform_find_first(pattern.c_str(), &entry)) {
            do {
                if (is_dot_name(entry.name)) continue;
                bool is_folder = (entry.attributes & PLATFORM_ATTR_DIRECTORY) != 0;
                bool is_file = !is_folder && !(entry.attributes & PLATFORM_ATTR_VOLUME);
                if (!((is_folder && list_folders) || (is_file && list_files))) continue;
                std::string name = lower ? lower_text(entry.name) : std::string(entry.name);
                std::string head, plain_size, list_size;
                if (details) {
                    // The write time is shown in UTC, not in local time.
                    CalendarTime t = utc_calendar(entry.write_time);
                    char stamp[64];
                    // The day comes before the month: a write time of 0 gives "01/01/1970 00:00:00
                    // ". The year is 64 bits wide and needs its own format.
                    snprintf(stamp, sizeof stamp, "%2.2i/%2.2i/%4.4" PRId64 " %2.2i:%2.2i:%2.2i ", t.day, t.month,
                             t.year, t.hour, t.minute, t.second);
                    head = stamp;
                    char size[40];
                    // Plain lines pad the size to 15 columns so that the names line up; the list
                    // form below leaves out the padding, since its fields are parted by single
                    // blanks.
                    snprintf(size, sizeof size, "%15" PRId64 " ", int64_t(entry.size));
                    plain_size = size;
                    snprintf(size, sizeof size, "%" PRId64 " ", int64_t(entry.size));
                    list_size = size;
                }
                // The name gets braces of its own because the whole entry is a list again: with
                // -la, "my file" of 12 bytes gives "{01/01/1970 00:00:00 12 {my file}}".
                std::string listed_name = name.find(' ') != std::string::npos ? "{" + name + "}" : name;
                out.add(interp, head + plain_size + folder + name, "{" + head + list_size + folder + listed_name + "}",
                        entry.name);
            } while (platform_find_next(search, &entry));
            platform_find_close(search);
        }
    }

    // The listing itself is the result for the plain form and for a list without a variable. Where
    // the entries went into a variable or an array, the result is their number.
    if (out.form == ListingOutput::Plain) {
        kit::set_result(interp, out.text);
    } else if (out.form == ListingOutput::List && out.name) {
        if (yarelSetOrGetVar(interp, out.name, out.text.c_str(), 1) != 0) return YAREL_ERROR;
        kit::set_result_int(interp, out.count);
    } else if (out.form == ListingOutput::List) {
        kit::set_result(interp, out.text);
    } else {
        kit::set_result_int(interp, out.count);
    }
    return YAREL_OK;
}

// ---- cd, getcwd, pwd ----

// "cd ?path?" and "chdir ?path?"; under the name "cd.." (an alias) the
// folder above, whatever the words.
int change_directory(yarelInterp* interp, int argc, char** argv) {
    if (kit::equals_nocase(argv[0], "cd..")) {
        // A refused change is a false result with an OK status, here and below; it doesn't stop
        // the script.
        kit::set_result_bool(interp, platform_change_directory(".."));
        return YAREL_OK;
    }
    // Without a path nothing changes, and the result is left as it was.
    if (argc < 2) return YAREL_OK;
    std::string path = decoded_path(argv[1]);
    for (char& c : path)
        if (c == '/') c = '\\';
    while (ends_with_sep(path)) path.pop_back();
    // Trailing separators are gone by now, so a word made only of them is empty and answers false
    // without asking the platform.
    kit::set_result_bool(interp, !path.empty() && platform_change_directory(path.c_str()));
    return YAREL_OK;
}

int yarelCommandCd(yarelInterp* interp, int argc, char** argv, void*) { return change_directory(interp, argc, argv); }
int yarelCommandChdir(yarelInterp* interp, int argc, char** argv, void*) {
    return change_directory(interp, argc, argv);
}

// "getcwd ?-unix?" (escaped) and "pwd ?-unix?" (plain). The form goes by the
// word typed; under another name (an alias) the result is left as it was.
int current_directory(yarelInterp* interp, int argc, char** argv) {
    char folder[PATH_BUFFER_SIZE];
    // No current folder is a real error for the script, unlike a refused cd.
    if (!platform_current_directory(folder, sizeof folder)) {
        kit::set_result(interp, "");
        return YAREL_ERROR;
    }
    const bool unix_form = kit::has_word(argc, argv, 1, "-unix");
    if (strcmp(argv[0], "getcwd") == 0) {
        // The -unix form goes out without escaping, under getcwd too.
        if (unix_form) kit::set_result(interp, slashed(folder));
        else kit::take_result(interp, yarelEscapeString(folder));
    } else if (strcmp(argv[0], "pwd") == 0) {
        kit::set_result(interp, unix_form ? slashed(folder) : std::string(folder));
    }
    return YAREL_OK;
}

int yarelCommandGetcwd(yarelInterp* interp, int argc, char** argv, void*) {
    return current_directory(interp, argc, argv);
}
int yarelCommandPwd(yarelInterp* interp, int argc, char** argv, void*) { return current_directory(interp, argc, argv); }

// ---- copyfile, movefile, ren, unlink ----

// A path made full, trailing CR, LF, TAB and blanks removed, "/" turned
// into a backslash.
std::string full_backslashed(const std::string& word) {
    // Starts empty, so the result is "" if full_path writes nothing.
    char full[PATH_BUFFER_SIZE] = "";
    full_path(word.c_str(), full);
    std::string text = full;
    trim_line_end(text);
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

// Copies the files that match the source pattern and gives the number copied. Folders are passed
// over, and a file that can't be copied is simply not counted, so a script has to compare the
// number to notice a failure.
int yarelCommandCopyfile(yarelInterp* interp, int argc, char** argv, void*) {
    const bool overwrite = argc > 3 && strcmp(argv[3], "-y") == 0;
    std::string source_word = decoded_path(argv[1]);
    std::string target_word = decoded_path(argv[2]);
    // One target can't be a pattern. The message goes to the console and not into the result.
    if (has_wildcards(target_word.c_str())) {
        printf("%s: %s target filespec '%s'\r\n", argv[0], "Invalid", target_word.c_str());
        fflush(stdout);
        return YAREL_ERROR;
    }
    std::string search = full_backslashed(source_word);
    char name[PATH_BUFFER_SIZE];
    // A source word that ends in a separator means the whole folder. The test reads the word as
    // typed, since search has already been rewritten as a full path.
    if (!path_filename(source_word.c_str(), name)[0]) {
        if (!ends_with_sep(search)) search += '\\';
        search += "*.*";
    }
    char folder_buffer[PATH_BUFFER_SIZE];
    // The search reports bare names, so the folder is kept to rebuild each source path.
    std::string source_folder = path_directory(search.c_str(), folder_buffer, PATH_MAX_CHARS);
    if (!ends_with_sep(source_folder)) source_folder += '\\';

    std::string target = full_backslashed(target_word);
    // From here on a trailing separator marks the target as a folder. It is given to an existing
    // folder and to a target without a name part.
    if (is_directory(target.c_str()) || !path_filename(target.c_str(), name)[0]) {
        if (!ends_with_sep(target)) target += '\\';
    }
    // A missing target folder is made first: with "out\new\" the files land in out\new. If that
    // fails, the copies fail too and the result is 0.
    if (ends_with_sep(target) && !is_directory(target.c_str())) make_directories(target.c_str());

    int32_t copied = 0;
    platform_find_data entry;
    if (platform_find_handle* handle = platform_find_first(search.c_str(), &entry)) {
        do {
            if (entry.attributes & (PLATFORM_ATTR_DIRECTORY | PLATFORM_ATTR_VOLUME)) continue;
            std::string from = source_folder + entry.name;
            // In a folder each file keeps its name. Otherwise the target is one file name, and
            // each file that matches is copied to that same name.
            std::string to = ends_with_sep(target) ? target + entry.name : target;
            // Joining can exceed the path limit even when both words were within it; such a file
            // is skipped and not counted.
            if (from.size() > size_t(PATH_MAX_CHARS) || to.size() > size_t(PATH_MAX_CHARS)) continue;
            if (platform_copy_file(from.c_str(), to.c_str(), !overwrite)) ++copied;
        } while (platform_find_next(handle, &entry));
        platform_find_close(handle);
    }
    kit::set_result_int(interp, copied);
    return YAREL_OK;
}

// An existing target and a missing source are script errors with a message. Any other failure is
// the result "0" with an OK status, so callers have to check both.
int yarelCommandMovefile(yarelInterp* interp, int argc, char** argv, void*) {
    const bool overwrite = argc > 3 && strcmp(argv[3], "-overwrite") == 0;
    std::string source = decoded_path(argv[1]);
    std::string target = decoded_path(argv[2]);
    switch (move_path(source.c_str(), target.c_str(), overwrite ? 1 : 0)) {
    case MOVE_PATH_MOVED:
        kit::set_result(interp, "1");
        return YAREL_OK;
    case MOVE_PATH_TARGET_EXISTS:
        return kit::command_error(interp, "%s: %s already exists. User -overwrite", argv[0], target.c_str());
    case MOVE_PATH_SOURCE_MISSING:
        return kit::command_error(interp, "%s: Source file %s not found", argv[0], source.c_str());
    default:
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
}

// Attributes of the entries that unlink deletes: read-only, hidden, system,
// archive, normal, temporary, compressed.
constexpr uint32_t UNLINK_ATTRIBUTES = 0x927;
// The system error of a refused deletion of a read-only file.
constexpr uint32_t ACCESS_DENIED = 5;

// The runtime's deletion: a read-only file is refused, as the target
// system refuses it.
bool runtime_unlink(const char* path, uint32_t attributes) {
    // Tested before the platform call because a POSIX unlink goes by the permissions of the folder
    // and would remove a read-only file.
    if (attributes & PLATFORM_ATTR_READONLY) {
        set_last_error(ACCESS_DENIED);
        return false;
    }
    if (platform_delete_file(path)) return true;
    // Has to follow the failed call directly, since a later call may overwrite errno.
    platform_set_last_error_from_errno();
    return false;
}

// Deletes the matching entries one by one and gives their number. Without -nocomplain the first
// refusal ends the run with an error, and what was deleted before it stays deleted. A pattern that
// matches nothing is no error and gives 0.
int unlink_body(yarelInterp* interp, int argc, char** argv, const std::string& pattern) {
    const bool verbose = kit::has_word(argc, argv, 2, "-verbose");
    const bool nocomplain = kit::has_word(argc, argv, 2, "-nocomplain");
    char full[PATH_BUFFER_SIZE] = "";
    full_path(pattern.c_str(), full);
    char folder_buffer[PATH_BUFFER_SIZE];
    std::string folder = path_directory(full, folder_buffer, PATH_MAX_CHARS);
    // Joined with the separator the full path is written with.
    if (!ends_with_sep(folder)) folder += PLATFORM_PATH_SEPARATOR;
    int32_t deleted = 0;
    platform_find_data entry;
    // An empty full path starts no search and ends as zero deletions.
    platform_find_handle* handle = full[0] ? platform_find_first(full, &entry) : nullptr;
    if (handle) {
        do {
            std::string path = folder + entry.name;
            // Only entries with at least one of these attribute bits are tried.
            if (entry.attributes & UNLINK_ATTRIBUTES) {
                if (runtime_unlink(path.c_str(), entry.attributes)) {
                    if (verbose) printf("%s\r\n", path.c_str());
                    ++deleted;
                    continue;
                }
                // The entry is skipped and not counted, so the number tells how many were really
                // removed.
                if (nocomplain) continue;
                if (verbose) {
                    char* text = error_message_text(0);
                    kit::command_error(interp, "%s: Unlink '%s' failed (%s)", argv[0], pattern.c_str(),
                                       text ? text : "0");
                    // The text is heap memory owned by this function and is released only after
                    // the message has been built from it.
                    free(text);
                }
                // This return leaves the loop early, so the search has to be closed here as well
                // as after the loop.
                platform_find_close(handle);
                fflush(stdout);
                return kit::command_error(interp, "%s: %s not found", argv[0], path.c_str());
            }
            // A folder is only reported on the console; the run goes on with the next entry.
            if ((entry.attributes & PLATFORM_ATTR_DIRECTORY) && !nocomplain)
                printf("%s: %s is a directory (0x%x)\r\n", argv[0], entry.name, unsigned(entry.attributes));
        } while (platform_find_next(handle, &entry));
        platform_find_close(handle);
    }
    fflush(stdout);
    kit::set_result_int(interp, deleted);
    // Clears the error that an entry skipped under -nocomplain may have left, so a successful run
    // doesn't end with a stale one.
    set_last_error(0);
    return YAREL_OK;
}

}  // namespace

int yarelCommandUnlink(yarelInterp* interp, int argc, char** argv, void*) {
    std::string pattern = decoded_path(argv[1]);
    // Looks at the decoded text and finds "*.*" anywhere in it, so "logs/a*.*" is refused as well
    // as the bare form.
    if (pattern.find("*.*") != std::string::npos || pattern == "*") {
        kit::set_result(interp, "");
        return kit::command_error(interp, "%s: Wildcard *.* or * is not allowed", argv[0]);
    }
    try {
        // An exception, such as failed memory allocation, becomes a script error here. The pattern
        // is declared outside the try so that the handler can still name it.
        return unlink_body(interp, argc, argv, pattern);
    } catch (...) {
        yarelReportException("yarelCommandUnlink", nullptr);
        return kit::command_error(interp, "%s: Error unlinking %s", argv[0], pattern.c_str());
    }
}

// Both words go to the platform as typed, without the cut and decoding that movefile applies. A
// failure is a false result, not an error.
int yarelCommandRen(yarelInterp* interp, int, char** argv, void*) {
    // The runtime's rename never replaces an existing target.
    kit::set_result_bool(interp, platform_move_file(argv[1], argv[2], false));
    return YAREL_OK;
}

// ---- is_file, is_dir, folders ----

int yarelCommandIsFile(yarelInterp* interp, int, char** argv, void*) {
    std::string path = decoded_path(argv[1]);
    // Folders are ruled out first, so the answer doesn't depend on what file_exists says about
    // them.
    if (is_directory(path.c_str())) kit::set_result(interp, "0");
    else kit::set_result_bool(interp, file_exists(path.c_str()) != 0);
    return YAREL_OK;
}

int yarelCommandIsDir(yarelInterp* interp, int, char** argv, void*) {
    std::string word = argv[1];
    // Takes off one pair of braces, so "{my dir}" is looked up as "my dir". The length test keeps
    // a single brace from counting as both ends.
    if (word.size() >= 2 && word.front() == '{' && word.back() == '}') word = word.substr(1, word.size() - 2);
    std::string path = decoded_path(word.c_str());
    // The null device is answered in any letter case without asking the file system.
    if (kit::equals_nocase(path.c_str(), "nul")) kit::set_result(interp, "0");
    else kit::set_result_bool(interp, is_directory(path.c_str()) != 0);
    return YAREL_OK;
}

// Uses the word undecoded. A folder that can't be made is a false result with an OK status.
int yarelCommandMkdir(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result_bool(interp, platform_make_directory(argv[1]));
    return YAREL_OK;
}

int yarelCommandNormalPath(yarelInterp* interp, int, char** argv, void*) {
    char full[PATH_BUFFER_SIZE] = "";
    full_path(argv[1], full);
    kit::set_result(interp, full);
    return YAREL_OK;
}

namespace {

int yarelCommandMd(yarelInterp* interp, int argc, char** argv, void*) {
    return yarelCommandMkdir(interp, argc, argv, nullptr);
}

int yarelCommandMkdirs(yarelInterp* interp, int, char** argv, void*) {
    // Zero or less from make_directories reads as failure.
    kit::set_result_bool(interp, make_directories(argv[1]) > 0);
    return YAREL_OK;
}

int yarelCommandRmdir(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result_bool(interp, platform_remove_directory(argv[1]));
    return YAREL_OK;
}

// ---- mktemp, drives, shortcuts ----

int yarelCommandMktemp(yarelInterp* interp, int argc, char** argv, void*) {
    const char* ext = argc > 1 ? argv[1] : "tmp";
    const char* folder = argc > 2 ? argv[2] : nullptr;
    char* path = make_temp_path(folder, ext, 8, 1, 1);
    if (!path) return kit::command_error(interp, "%s: Failed to create temp file or folder", argv[0]);
    kit::set_result(interp, path);
    return YAREL_OK;
}

int yarelCommandDiskfree(yarelInterp* interp, int, char** argv, void*) {
    // Only the first character counts, so "c:\temp" asks about "c:". An empty word puts the
    // terminator first and asks about an empty name.
    char drive[3] = {argv[1][0], ':', 0};
    kit::set_result_int(interp, disk_free_bytes(drive));
    return YAREL_OK;
}

int yarelCommandDisktype(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result_int(interp, drive_type(argv[1]));
    return YAREL_OK;
}

int yarelCommandDiskstat(yarelInterp* interp, int argc, char** argv, void*) {
    char drive[3] = {to_upper_ascii(argv[1][0]), ':', 0};
    // Upper case first, so one range test covers both cases; an empty word has 0 here and is
    // refused too.
    if (drive[0] < 'A' || drive[0] > 'Z') return kit::command_error(interp, "%s: Invalid drive %s", argv[0], drive);
    platform_remote_name remote;
    if (!platform_drive_remote_name(drive, &remote))
        return kit::command_error(interp, "%s: Can't link mpr.dll", argv[0]);
    if (kit::has_word(argc, argv, 2, "-name")) {
        // A drive without a remote name answers with itself, for example "C:".
        kit::set_result(interp, remote.name[0] ? remote.name : drive);
        return YAREL_OK;
    }
    const char* state = "1";
    const int type = drive_type(drive);
    // Only these drive types are asked about their connection; any other type keeps the "1" set
    // above.
    if (type == 0 || type == 1 || type == 4) {
        // The use status decides first, and the remote-name status only when it is neither 0 nor
        // 2. A use status of 5 with a remote status of 1201 gives "3"; with a remote status of 0
        // it gives "1".
        const int32_t status = platform_drive_use_status(drive);
        if (status == 0) state = "1";
        else if (status == 2) state = "2";
        else if (remote.status == 0) state = "1";
        else if (remote.status == 1201) state = "3";
        else state = "0";
    }
    kit::set_result(interp, state);
    return YAREL_OK;
}

int yarelCommandLinkToPath(yarelInterp* interp, int, char** argv, void*) {
    char target[PATH_BUFFER_SIZE] = "";
    // The failure carries no message; the result is left as it was.
    if (!shortcut_target(argv[1], target, PATH_MAX_CHARS)) return YAREL_ERROR;
    kit::set_result(interp, target);
    return YAREL_OK;
}

}  // namespace

// The two numbers are the fewest and most words, the command name included, and -1 sets no upper
// limit. Handlers rely on the lower one: copyfile reads argv[2] unchecked because its row demands
// 3, while mktemp, with 1, tests argc itself. Lowering a minimum therefore needs a check in the
// handler. The null row ends the table.
const yarelCommandSpec yarelFilesystemCommands[] = {
    {"addslash", yarelCommandAddslash, 2, -1},
    {"cd", yarelCommandCd, 1, -1},
    {"chdir", yarelCommandChdir, 1, -1},
    {"copyfile", kit::guarded<yarelCommandCopyfile>, 3, -1},
    {"diskfree", yarelCommandDiskfree, 2, 2},
    {"diskstat", yarelCommandDiskstat, 2, -1},
    {"disktype", yarelCommandDisktype, 2, 2},
    {"getcwd", yarelCommandGetcwd, 1, -1},
    {"glob", yarelCommandGlob, 1, -1},
    {"is_dir", yarelCommandIsDir, 2, 2},
    {"is_file", yarelCommandIsFile, 2, 2},
    {"link_to_path", yarelCommandLinkToPath, 2, -1},
    {"ls", yarelCommandLs, 1, -1},
    {"md", yarelCommandMd, 2, 2},
    {"mkdir", yarelCommandMkdir, 2, 2},
    {"mkdirs", yarelCommandMkdirs, 2, 2},
    {"mktemp", yarelCommandMktemp, 1, -1},
    {"movefile", yarelCommandMovefile, 3, -1},
    {"normal_path", yarelCommandNormalPath, 2, -1},
    {"pwd", yarelCommandPwd, 1, -1},
    {"ren", yarelCommandRen, 3, 3},
    {"rmdir", yarelCommandRmdir, 2, 2},
    {"unlink", yarelCommandUnlink, 2, -1},
    {nullptr, nullptr},
};
