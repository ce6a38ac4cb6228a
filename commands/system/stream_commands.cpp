// Streams by handle, whole-file reads and writes, CSV files and the `file`
// command.
//
// The stream table is process-wide, as the streams themselves are: `open`
// stores the stream under the next free non-zero number and hands that
// number out; every other command looks the number up and takes the path
// its description gives for a failing stream when the number names no open
// stream (0, a closed handle, a number never handed out). A script's number
// is never turned into a stream any other way.
#include "commands/system/stream_commands.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "commands/system/filesystem_commands.h"
#include "interp/array_elements.h"
#include "commands/system/system_state.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/registry.h"
#include "interp/variables.h"
#include "platform/clock.h"
#include "platform/file_details.h"
#include "platform/file_status.h"
#include "platform/filesystem.h"
#include "platform/last_error.h"
#include "platform/system_errors.h"
#include "support/fgetstrw.h"
#include "support/heap_strings.h"
#include "support/paths_files.h"
#include "support/strings.h"

namespace {

// ---- The stream table ----

yarelStreamTable& stream_table() { return yarelSystemState.streams; }

// Limits of the stream commands.
constexpr int32_t GETS_DEFAULT_LENGTH = 4096;
// Amount for `read -line` when -bytes is absent or reads as 0; without -line the stream's length
// takes its place.
constexpr int32_t READ_LINE_DEFAULT = 1024;
// One below the largest 32-bit signed value, so that an amount plus its terminator still fits in
// 32 bits and the cast to int for fgetstr cannot overflow.
constexpr int64_t READ_LIMIT = 2147483646;
// Upper clamp of the retry word. Since each failed attempt waits a second, an `open` can block the
// interpreter for about 100 seconds at worst.
constexpr int32_t OPEN_RETRIES_MAX = 100;
constexpr int32_t CSV_RETRIES_MAX = 200;

// A stream word: the stream it names, and the number it was read as (0 for
// a standard stream or a word that is no number).
struct StreamRef {
    // Null means that there is no stream to use. Callers test this before they touch the stream;
    // handle then tells a word read as 0 from a number that is simply not in the table.
    FILE* file = nullptr;
    int32_t handle = 0;
};

// A numeric handle word.
StreamRef handle_of(const char* word) {
    StreamRef ref;
    ref.handle = kit::read_atol(word);
    // Zero is not looked up. It keeps its own meaning for the callers: `flush` takes it as all
    // output streams, `eof` as a stream at its end, `gets` as an error.
    if (ref.handle != 0) ref.file = stream_table().find(ref.handle);
    return ref;
}

// "stdin" (exactly, or without regard to case) or a numeric handle.
StreamRef stdin_or_handle(const char* word, bool nocase) {
    // With nocase "STDIN" is accepted too; without it such a word falls through to the numeric
    // reading.
    if (nocase ? kit::equals_nocase(word, "stdin") : strcmp(word, "stdin") == 0) {
        StreamRef ref;
        ref.file = stdin;
        // Non-zero, so that stdin cannot be confused with the 0 that stands for no stream.
        ref.handle = -1;
        return ref;
    }
    return handle_of(word);
}

// A path word, decoded while the escape option is on (or always).
std::string path_word(const char* word, bool always_decode = false) {
    // A null word is read as an empty path, because a std::string must not be built from a null
    // pointer.
    std::string text = word ? word : "";
    if (opt_escape || always_decode) {
        // The decoder rewrites the characters in place, so the terminator is made part of the
        // string first. Decoding may shorten the text; the resize then cuts the string at the new
        // terminator, which also ends the path at a zero byte that decoding produced.
        text.push_back('\0');
        yarelUnescapeString(text.data());
        text.resize(strlen(text.c_str()));
    }
    return text;
}

// Sets a named variable (plain variables, array elements and links alike);
// false when it was refused (the setter has reported why).
bool store_var(yarelInterp* interp, const char* name, const char* value) {
    // The setter's 0 means success, hence the comparison that turns it into a bool.
    return yarelSetOrGetVar(interp, name, value, 1) == 0;
}

// Opens path with up to retries attempts (0: one attempt, no wait), each
// failed attempt followed by a wait of 1,000 ms, so that n retries of a
// file that never appears take n seconds.
FILE* open_with_retries(const char* path, const char* mode, int32_t retries) {
    // Retries of 0 and 1 both make a single attempt and differ only in the wait after it. With 3
    // there are three attempts and three waits, the last wait coming after the last failure, so
    // the call gives up after about 3 seconds.
    int32_t attempts = retries > 0 ? retries : 1;
    for (int32_t attempt = 1;; ++attempt) {
        if (FILE* f = open_file_with_retries(path, mode, 0)) return f;
        // The wait may change errno. The value of the failed open is put back, because
        // yarelCommandOpen turns errno into the last-error code when this returns null.
        int saved = errno;
        if (retries > 0) sleep_ms(1000);
        errno = saved;
        if (attempt >= attempts) return nullptr;
    }
}

// ---- open, close, flush, eof ----

int yarelCommandOpen(yarelInterp* interp, int argc, char** argv, void*) {
    std::string path = path_word(argv[1]);
    const char* mode = argc > 2 ? argv[2] : "rb";
    // The retry word is forced into 0 to 100: -3 becomes 0 and 500 becomes 100. The messages below
    // print the clamped number, not the word the script gave.
    int32_t retries = argc > 3 ? int32_t(kit::clamp64(kit::read_atol(argv[3]), 0, OPEN_RETRIES_MAX)) : 0;
    if (FILE* f = open_with_retries(path.c_str(), mode, retries)) {
        // The table hands out a non-zero number for a stored stream, so 0 here means that the
        // stream was not stored. It is then closed at once, since no handle exists through which a
        // script could close it later.
        int32_t handle = stream_table().add(f);
        if (handle != 0) {
            kit::set_result_int(interp, handle);
            return YAREL_OK;
        }
        fclose(f);
    } else {
        // Must run before get_last_error() is asked below, as it carries the errno kept by
        // open_with_retries over into the code tested there.
        platform_set_last_error_from_errno();
    }
    kit::set_result(interp, "0");
    // Code 5 stands for a refused access. It is tested before the retry count, so a refused file
    // gets this message even when retries were made.
    if (get_last_error() == 5)
        return kit::command_error(interp, "%s: Access denied opening '%s' for %s access", argv[0], path.c_str(),
                                  mode);
    if (retries == 0) return kit::command_error(interp, "%s: Failed to open '%s' (%s)", argv[0], path.c_str(), mode);
    return kit::command_error(interp, "%s: Failed to open '%s' (%s) after %d retries", argv[0], path.c_str(), mode,
                              retries);
}

int yarelCommandClose(yarelInterp* interp, int, char** argv, void*) {
    int32_t handle = kit::read_atol(argv[1]);
    // Handle 0 is what a failed `open` leaves as its result, so it is reported as a command error
    // here and not looked up.
    if (handle == 0) {
        kit::set_result(interp, "0");
        return kit::command_error(interp, "%s: %s handle", argv[0], "Invalid");
    }
    // take removes the entry from the table before the stream is closed, so the number can no
    // longer reach a FILE that fclose has released. A second `close` of the same number ends in
    // the branch below.
    FILE* f = stream_table().take(handle);
    if (!f) {
        kit::set_result(interp, "0");
        yarelReportException(argv[0], "Invalid handle");
        return YAREL_ERROR;
    }
    // A failing fclose, for example when buffered output cannot be written, gives a false result
    // but still YAREL_OK. The stream is gone in either case and must not be closed again.
    kit::set_result_bool(interp, fclose(f) == 0);
    return YAREL_OK;
}

int yarelCommandFlush(yarelInterp* interp, int argc, char** argv, void*) {
    // Without a word the command flushes standard output.
    FILE* f = stdout;
    if (argc > 1) {
        if (kit::equals_nocase(argv[1], "stdout")) {
            f = stdout;
        } else if (kit::equals_nocase(argv[1], "stderr")) {
            f = stderr;
        } else {
            StreamRef ref = handle_of(argv[1]);
            // A word that is no number is read as 0 as well, so it flushes all output streams just
            // as `flush 0` does.
            if (ref.handle == 0) {
                f = nullptr;  // every open output stream
            } else if (!ref.file) {
                // A non-zero number without a stream gives the result 0 but no error, unlike
                // `close` and `eof`, which report an invalid handle.
                kit::set_result(interp, "0");
                return YAREL_OK;
            } else {
                f = ref.file;
            }
        }
    }
    kit::set_result_bool(interp, fflush(f) == 0);
    return YAREL_OK;
}

int yarelCommandEof(yarelInterp* interp, int, char** argv, void*) {
    FILE* f = nullptr;
    // The three standard names are matched exactly here, while `flush` ignores their letter case;
    // "STDIN" is therefore read as a number and ends in the handle 0 case.
    if (strcmp(argv[1], "stdin") == 0) f = stdin;
    else if (strcmp(argv[1], "stdout") == 0) f = stdout;
    else if (strcmp(argv[1], "stderr") == 0) f = stderr;
    else {
        StreamRef ref = handle_of(argv[1]);
        // Handle 0 counts as being at its end. A script that loops until `eof` on the result of a
        // failed `open` thus stops at once instead of running on.
        if (ref.handle == 0) {
            kit::set_result(interp, "1");
            return YAREL_OK;
        }
        if (!ref.file) {
            yarelReportException(argv[0], "Invalid handle");
            return YAREL_ERROR;
        }
        f = ref.file;
    }
    // feof turns true only after a read has run into the end, so a freshly opened empty file still
    // gives 0 before the first read.
    kit::set_result_bool(interp, feof(f) != 0);
    return YAREL_OK;
}

// ---- gets, read, rewind, tell ----

// A word made only of digits, signs and at most one dot.
bool is_number_like(const char* w) {
    // The test looks at characters, not at a valid number: "12", "-3" and "+-" pass, "1.2.3" fails
    // at its second dot. An empty word passes too, because the loop finds nothing to refuse;
    // `gets` then reads it as handle 0 and fails.
    int dots = 0;
    for (; *w; ++w) {
        if ((*w >= '0' && *w <= '9') || *w == '+' || *w == '-') continue;
        if (*w == '.' && ++dots == 1) continue;
        return false;
    }
    return true;
}

// Word 1 is tried as "stdin", then as a number, and otherwise names the variable: `gets line`
// reads standard input into line, while `gets 3 line` reads handle 3. With a variable the result
// is the line's length, without one it is the line itself.
int yarelCommandGets(yarelInterp* interp, int argc, char** argv, void*) {
    FILE* f = stdin;
    // Starts as -1 for standard input, so that the check for handle 0 further down rejects only
    // words that were read as a number.
    int32_t handle = -1;
    const char* var = nullptr;
    if (argc > 1) {
        if (strcmp(argv[1], "stdin") == 0) {
            f = stdin;
        } else if (is_number_like(argv[1])) {
            StreamRef ref = handle_of(argv[1]);
            handle = ref.handle;
            f = ref.file;
        } else {
            var = argv[1];
        }
    }
    // A word 2 other than "-" replaces a variable named by word 1. The "-" holds the place, so
    // that -length can follow at word 3 without naming a variable.
    if (argc > 2 && strcmp(argv[2], "-") != 0) var = argv[2];
    int32_t length = GETS_DEFAULT_LENGTH;
    // The first -length with a word after it counts.
    for (int i = 3; i + 1 < argc; ++i)
        if (strcmp(argv[i], "-length") == 0) {
            length = kit::read_atol(argv[i + 1]);
            // The value goes into the buffer size and into fgetstr, so zero and negative lengths
            // are raised to 1.
            if (length < 1) length = 1;
            break;
        }
    if (handle == 0 || !f) return kit::command_error(interp, "%s: Exception. Check file handle", argv[0]);
    // The addition is done in size_t, because the largest int32_t length plus the terminator would
    // overflow in 32 bits.
    char* buffer = static_cast<char*>(malloc(size_t(length) + 1));
    if (!buffer) return kit::command_error(interp, "%s: Exception. Check file handle", argv[0]);
    // Gives the test after the read a defined first character even if fgetstr stores nothing.
    buffer[0] = 0;
    int ended = fgetstr(f, buffer, length, 0, 0);
    // The end of the stream counts only when no text came with it, so a last line without a line
    // break is still delivered. At the end the variable becomes empty and the result is empty too;
    // a blank line gives the result 0 instead, which lets a script with a variable tell the two
    // apart.
    if (ended == -1 && buffer[0] == 0) {
        free(buffer);
        if (var && !store_var(interp, var, "")) return YAREL_ERROR;
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    // Trailing CR and LF are cut in any mix, so "ab\r\n" is stored as "ab" and n ends as 2, which
    // is the length reported when a variable is given.
    size_t n = strlen(buffer);
    while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n')) buffer[--n] = 0;
    if (var) {
        // The buffer is released before the outcome is looked at, so neither return below leaks
        // it.
        bool stored = store_var(interp, var, buffer);
        free(buffer);
        if (!stored) return YAREL_ERROR;
        kit::set_result_int(interp, int64_t(n));
        return YAREL_OK;
    }
    // The heap buffer is handed over to the result, which is why this path does not free it.
    kit::take_result(interp, buffer);
    return YAREL_OK;
}

int yarelCommandRead(yarelInterp* interp, int argc, char** argv, void*) {
    // Only table handles are accepted: the word "stdin" is read as 0 here and fails, unlike in
    // `gets`.
    StreamRef ref = handle_of(argv[1]);
    if (!ref.file) {
        kit::set_result(interp, "");
        return YAREL_ERROR;
    }
    int line = 0, tabs = 0;
    const char* bytes = nullptr;
    const kit::Option options[] = {
        {"-line", &line, nullptr},
        {"-tab", &tabs, nullptr},
        {"-bytes", nullptr, &bytes},
    };
    // A -bytes without a word after it is passed over.
    kit::scan_options(argc, argv, 2, options, std::size(options), nullptr, 0, nullptr);
    // An explicit non-zero -bytes wins. For example, `read 3 -line` uses 1024, `read 3 -line
    // -bytes 80` uses 80, and `read 3` takes the length of the stream.
    int64_t amount = bytes ? kit::read_atoi64(bytes) : 0;
    if (amount == 0) amount = line ? READ_LINE_DEFAULT : stream_length(ref.file);
    // Used for a bad amount and for a failed allocation. It empties the result first and picks the
    // message by the -line flag, so it has to be called after the options were scanned.
    auto fail = [&]() {
        kit::set_result(interp, "");
        return line ? kit::command_error(interp, "%s -line: Error reading file", argv[0])
                    : kit::command_error(interp, "%s: Error reading file", argv[0]);
    };
    // Rejects negative amounts and ones whose terminator would not fit. A stream of length 0 read
    // without -line and -bytes lands here too, so it gives a read error and not an empty result.
    if (amount < 1 || amount > READ_LIMIT) return fail();
    // Zeroed memory keeps the text terminated even when the line read stores nothing; its return
    // value is not looked at, so `read -line` at the end gives an empty result and YAREL_OK.
    char* buffer = static_cast<char*>(calloc(size_t(amount) + 1, 1));
    if (!buffer) return fail();
    if (line) {
        fgetstr(ref.file, buffer, int(amount), tabs ? 1 : 0, 1);
        kit::take_result(interp, buffer);
        return YAREL_OK;
    }
    size_t got = fread(buffer, 1, size_t(amount), ref.file);
    // Fewer bytes than asked for is no error, as when the position is already past the start; the
    // terminator goes after what was really read. The result is taken without a count, so a zero
    // byte in the data ends the text.
    buffer[got] = 0;
    kit::take_result(interp, buffer);
    return YAREL_OK;
}

int yarelCommandRewind(yarelInterp* interp, int, char** argv, void*) {
    StreamRef ref = stdin_or_handle(argv[1], true);
    if (!ref.file) return YAREL_ERROR;
    rewind(ref.file);
    // rewind() returns nothing, so success is judged by asking for the position. Rewinding also
    // clears the end and error marks of the stream, and `eof` gives 0 again until the next read
    // meets the end.
    kit::set_result_bool(interp, ftell(ref.file) == 0);
    return YAREL_OK;
}

int yarelCommandTell(yarelInterp* interp, int, char** argv, void*) {
    StreamRef ref = stdin_or_handle(argv[1], true);
    if (!ref.file) return YAREL_ERROR;
    // The position as the 32-bit runtime's ftell gives it: -1 past 2 GB.
    int64_t at = ftell(ref.file);
    // Position 2147483647 is still reported, 2147483648 becomes -1. A failed ftell gives -1 as
    // well, so the two cases look the same to a script.
    if (at > INT32_MAX) at = -1;
    kit::set_result_int(interp, at);
    return YAREL_OK;
}

// ---- filesize, writefile, readfile ----

int yarelCommandFilesize(yarelInterp* interp, int, char** argv, void*) {
    if (!file_exists(argv[1])) {
        kit::set_result(interp, "0");
        return kit::command_error(interp, "%s: %s accessing file '%s'", argv[0], "Error", argv[1]);
    }
    // Uses the 64-bit size, so files past 2 GB are reported in full, unlike the position given by
    // `tell` or the size given by `file stat`.
    kit::set_result_int(interp, file_size64(argv[1]));
    return YAREL_OK;
}

int yarelCommandWritefile(yarelInterp* interp, int argc, char** argv, void*) {
    // Zero stands for no limit, and is also what remains when no length word is found.
    int32_t length = 0;
    // The options are searched from word 3 on, so a text in word 2 that happens to read "-append"
    // is written and not obeyed.
    const bool append = kit::has_word(argc, argv, 3, "-append");
    const bool unescape = kit::has_word(argc, argv, 3, "-unescape");
    const bool from_var = kit::has_word(argc, argv, 3, "-var");
    // The length is the first word after the text that is not an option.
    for (int i = 3; i < argc; ++i)
        if (argv[i][0] != '-') {
            // A word with a leading "-" is skipped as an option, so a negative length cannot be
            // given: with the words -5 3 the length becomes 3.
            length = kit::read_atol(argv[i]);
            break;
        }
    // Declared outside the branches because text may point into it until the file is written.
    std::string own;
    const char* text = nullptr;
    if (from_var) {
        yarelVar* v = yarelGetVar(interp, argv[2], -1);
        // Only a plain variable that holds a value can be written. Others give the result 0 and an
        // error before the file is touched.
        if (!v || v->type != YAREL_VAR_AUTO || !v->val) {
            kit::set_result(interp, "0");
            return YAREL_ERROR;
        }
        if (unescape) {
            // Decodes the variable's own value in place, so the script sees the decoded text
            // afterwards and a second call decodes it again. As the setter is bypassed, the two
            // calls after it are needed to make the changed value known to the variable's record
            // and to its links.
            yarelUnescapeString(v->val);
            kit::value_changed(v);
            yarelSyncLinks(v);
        }
        text = v->val;
    } else {
        own = unescape ? path_word(argv[2], true) : std::string(argv[2]);
        text = own.c_str();
    }
    // Never more than the text holds.
    int64_t available = int64_t(strlen(text));
    // With the text "hello" a length of 3 writes 3 bytes, while 0 and 9 both write 5.
    int64_t count = length <= 0 || length > available ? available : length;
    // The last argument selects the mode: 0 adds to the file, 1 replaces it. A failed write gives
    // a false result, not an error.
    kit::set_result_bool(interp, write_file_data(argv[1], text, int32_t(count), append ? 0 : 1) != 0);
    return YAREL_OK;
}

// Stores bytes into the plain variable name as a byte-count variable: the
// bytes and a terminator, the size field holding their count.
bool store_bytes(yarelInterp* interp, const char* name, const char* bytes, int32_t count) {
    // Storing an empty text first lets the setter create the variable or refuse it with its own
    // report; the bytes are then put into the record that yarelGetVar finds.
    if (!store_var(interp, name, "")) return false;
    yarelVar* v = yarelGetVar(interp, name, -1);
    // Anything but a plain variable goes through the setter as text, which carries no count, so
    // such a target receives the data only up to its first zero byte.
    if (!v || v->type != YAREL_VAR_AUTO) return store_var(interp, name, bytes);
    if (count < 0 || !kit::replace_value(v, bytes, size_t(count))) return false;
    // replace_value changes the record directly, so variables linked to it have to be brought up
    // to date here.
    yarelSyncLinks(v);
    return true;
}

int yarelCommandReadfile(yarelInterp* interp, int argc, char** argv, void*) {
    if (!file_exists(argv[1])) return kit::command_error(interp, "%s: File '%s' not found", argv[0], argv[1]);
    bool as_array = false, keep_blank = true;
    int32_t max = 0;
    const char* var = nullptr;
    // The variable is the first word that is neither an option nor the
    // value of -max, so the words are scanned by hand.
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "-array") == 0) as_array = true;
        else if (strcmp(argv[i], "-noblank") == 0) keep_blank = false;
        else if (strcmp(argv[i], "-max") == 0 && i + 1 < argc) {
            // The increment consumes the value, so that it is not taken for the variable name in
            // the next round. A -max at the very end fails the bounds test and is passed over like
            // other unknown words with a leading "-".
            max = kit::read_atol(argv[++i]);
            if (max < 0) max = 0;
        } else if (argv[i][0] != '-' && !var) {
            var = argv[i];
        }
    }
    std::string path = path_word(argv[1]);

    if (as_array) {
        char** lines = nullptr;
        int count = read_file_lines(path.c_str(), &lines, nullptr, nullptr, "rb", nullptr, keep_blank ? 1 : 0, 0);
        // Without a variable nothing is stored and the command only counts the lines. Elements are
        // numbered from 0.
        for (int i = 0; var && i < count; ++i) {
            char sub[24];
            kit::int_to_text(i, sub);
            if (yarelArraySet(interp, var, sub, lines[i] ? lines[i] : "", 0, 0, 0) != 0) break;
            if (max > 0 && i > max) break;
        }
        // Runs after the loop however it ended, since the line texts belong to this function and
        // the array was given them only as values.
        argv_free(&lines, count);
        // Reports how many lines were read, not how many elements were stored.
        kit::set_result_int(interp, count);
        return YAREL_OK;
    }

    char* data = nullptr;
    int32_t size = read_file_data(path.c_str(), &data, max, "rb", 0);
    // An empty file and a failed read are treated alike: the variable becomes empty with the
    // result 0, or the result itself is empty. The buffer is freed here too, since it may exist
    // even when the size is 0.
    if (size <= 0 || !data) {
        free(data);
        if (!var) {
            kit::set_result(interp, "");
            return YAREL_OK;
        }
        if (!store_var(interp, var, "")) return YAREL_ERROR;
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    if (!var) {
        // The size is passed along, so zero bytes in the file do not cut the result as they would
        // in a plain text result.
        yarelSetResult(interp, data, size);
        free(data);
        return YAREL_OK;
    }
    bool stored = store_bytes(interp, var, data, size);
    free(data);
    if (!stored) return YAREL_ERROR;
    // The result is the byte count of the stored data, matching the size that store_bytes gives
    // the variable.
    kit::set_result_int(interp, size);
    return YAREL_OK;
}

// ---- input_csv ----

// The record conversion: fields split at commas, CR and LF with double
// quotes grouping (and dropped), empty fields skipped, at most max fields
// when max > 0; each field loses its trailing blanks and is braced when it
// held a blank; with crlf each field is followed by CR LF; fields are
// separated by a blank. *fields receives the field count.
std::string csv_record_list(const char* text, int32_t max, bool crlf, int* fields) {
    char** parts = nullptr;
    int n = split_csv_line(text, &parts, nullptr, max);
    std::string out;
    for (int i = 0; i < n; ++i) {
        std::string field = parts[i] ? parts[i] : "";
        // Tested before the trailing blanks go, so a field is braced even if only those blanks
        // were found: "a " becomes {a}, "New York" becomes {New York} and "ab" stays bare.
        bool blank = field.find(' ') != std::string::npos;
        while (!field.empty() && field.back() == ' ') field.pop_back();
        // The separator goes before each field but the first. With crlf, the fields a and b give a
        // CR LF, a blank, then b CR LF; the final trim removes blanks only and so leaves the last
        // line break in place.
        if (i) out += ' ';
        if (blank) out += '{';
        out += field;
        if (blank) out += '}';
        if (crlf) out += "\r\n";
    }
    argv_free(&parts, n);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Counts the fields the splitter returned. yarelCommandInputCsv uses it to pass over lines
    // without fields and as its result when a variable is given.
    if (fields) *fields = n;
    return out;
}

int yarelCommandInputCsv(yarelInterp* interp, int argc, char** argv, void*) {
    int crlf = 0, reverse = 0;
    const char* max_word = nullptr;
    const char* array = nullptr;
    const char* retries_word = nullptr;
    const kit::Option options[] = {
        {"-crlf", &crlf, nullptr},   {"-max", nullptr, &max_word},         {"-array", nullptr, &array},
        {"-r", &reverse, nullptr},   {"-retries", nullptr, &retries_word},
    };
    // The scan starts at word 2, the same word that may name the variable; the test below keeps an
    // option in that place from being used as a name.
    kit::scan_options(argc, argv, 2, options, sizeof options / sizeof options[0], nullptr, 0, nullptr);
    // Word 3 names the variable, unless it is "-" or one of the options.
    const char* var = nullptr;
    if (argc > 2 && strcmp(argv[2], "-") != 0) {
        bool is_option = false;
        // Compares with the same table the scan uses, so a new option added there is excluded as a
        // variable name without a change here.
        for (const kit::Option& o : options) is_option = is_option || strcmp(argv[2], o.name) == 0;
        if (!is_option) var = argv[2];
    }
    int32_t max = max_word ? kit::read_atol(max_word) : 0;
    // Negative limits become 0, which csv_record_list takes as no limit.
    if (max < 0) max = 0;
    int32_t retries = retries_word ? int32_t(kit::clamp64(kit::read_atol(retries_word), 0, CSV_RETRIES_MAX)) : 0;
    const char* path = argv[1];

    // A missing or empty file gives an empty result without an error and without waiting. Retries
    // therefore help only with a file that exists but cannot be opened yet, for example while
    // another program holds it.
    if (!file_exists(path) || file_size64(path) <= 0) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }

    if (array) {
        char** lines = nullptr;
        int count = 0;
        // This open serves only to wait until the file can be read. read_file_lines opens the path
        // itself, so the probe is closed before it runs.
        if (FILE* probe = open_with_retries(path, "rb", retries)) {
            fclose(probe);
            count = read_file_lines(path, &lines, nullptr, nullptr, "rb", nullptr, 0, 0);
        }
        if (count <= 0) return kit::command_error(interp, "%s: Failed to read file '%s'", argv[0], path);
        for (int i = 0; i < count; ++i) {
            int fields = 0;
            std::string list = csv_record_list(lines[i] ? lines[i] : "", max, crlf != 0, &fields);
            if (fields < 1) continue;
            std::string index = kit::int_text(i);
            // With -r the roles change: the record list names the element and the line number is
            // its value, so a script can look up a line by its content. Equal records then address
            // the same element.
            const std::string& sub = reverse ? list : index;
            const std::string& value = reverse ? index : list;
            if (yarelArraySet(interp, array, sub.c_str(), value.c_str(), 0, 0, 0) != 0) {
                // The lines can go before the message is built, because sub and value refer to the
                // local strings and not into the lines.
                argv_free(&lines, count);
                return kit::command_error(interp, "%s: Failed to set array %s(%s)=%s", argv[0], array, sub.c_str(),
                                          value.c_str());
            }
        }
        argv_free(&lines, count);
        return YAREL_OK;
    }

    // Set in advance, so that the early returns below for a failed open, a short read or an empty
    // list leave an empty result.
    kit::set_result(interp, "");
    FILE* f = open_with_retries(path, "rb", retries);
    if (!f) return YAREL_OK;
    int64_t size = stream_length(f);
    std::string text;
    bool whole = false;
    if (size > 0 && size <= READ_LIMIT) {
        text.resize(size_t(size));
        // Only a complete read counts. If the file shrinks between the size query and the read,
        // the partial text is dropped and not converted.
        whole = fread(text.data(), 1, size_t(size), f) == size_t(size);
    }
    fclose(f);
    if (!whole) return YAREL_OK;
    int fields = 0;
    // The whole file is converted as one record, line breaks separating fields just as commas do,
    // so max limits the fields of the entire file here and those of each line in array mode.
    std::string list = csv_record_list(text.c_str(), max, crlf != 0, &fields);
    // With no text to deliver the variable is left as it was; it is not emptied.
    if (list.empty()) return YAREL_OK;
    if (var) {
        if (!store_var(interp, var, list.c_str())) return YAREL_ERROR;
        kit::set_result_int(interp, fields);
        return YAREL_OK;
    }
    kit::set_result(interp, list);
    return YAREL_OK;
}

// ---- file ----

// Runs a command handler with the words from the subcommand on, so that the
// subcommand word stands in the command word's place; the handler's word
// counts are checked first, as the evaluator checks a direct call.
int forward(yarelInterp* interp, yarelCmdHandler handler, int argc, char** argv) {
    int status = YAREL_OK;
    // Skipping one word makes `file open a.txt rb` arrive as `open a.txt rb`, with a count of 3.
    // When the count does not suit the handler, the check has already filled status and the
    // handler is not run.
    if (!kit::handler_words_fit(interp, handler, argc - 1, argv + 1, &status)) return status;
    return handler(interp, argc - 1, argv + 1, nullptr);
}

int file_volumes(yarelInterp* interp, int, char**) {
    std::string text;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char drive[2] = {letter, 0};
        if (!is_valid_drive(drive)) continue;
        text += letter;
        text += ":/";
        // The blank is left out only after Z, so with C as the sole drive the text is "C:/ " with
        // its trailing blank.
        if (letter != 'Z') text += ' ';
    }
    kit::set_result(interp, text);
    return YAREL_OK;
}

int file_exepath(yarelInterp* interp, int, char**) {
    // Starts empty, so the result is empty when the program's folder cannot be determined.
    char full[PATH_BUFFER_SIZE] = "";
    if (char* folder = get_module_directory(nullptr)) {
        full_path(folder, full);
        free(folder);
    }
    kit::set_result(interp, full);
    return YAREL_OK;
}

int file_attributes(yarelInterp* interp, int, char** argv) {
    std::string path = path_word(argv[2]);
    char name[PATH_BUFFER_SIZE];
    // A pattern would make the search below return the first match instead of the named file, so
    // it is turned away here. This return and the one for a file not found give YAREL_OK without
    // setting a result.
    if (has_wildcards(path_filename(path.c_str(), name))) return YAREL_OK;
    platform_find_data entry;
    platform_find_handle* search = platform_find_first(path.c_str(), &entry);
    if (!search) return YAREL_OK;
    // Only the first entry is needed and it is already copied into entry, so the search is closed
    // before the text is built.
    platform_find_close(search);
    std::string text;
    const struct {
        const char* word;
        uint32_t bit;
    } bits[] = {{"-archive ", 0x20}, {"-hidden ", 0x02}, {"-system ", 0x04}, {"-readonly ", 0x01}};
    for (const auto& b : bits) {
        // A read-only file a.txt without a short name gives "-archive 0 -hidden 0 -system 0
        // -readonly 1 -longname a.txt -shortname {}", provided its other bits are clear. The words
        // carry their own trailing blanks.
        text += b.word;
        text += (entry.attributes & b.bit) ? "1 " : "0 ";
    }
    text += "-longname ";
    if (entry.name[0]) {
        text += entry.name;
        text += ' ';
    }
    // The short form of the found name, or {} where the file system keeps
    // none.
    text += "-shortname ";
    char short_path[PATH_BUFFER_SIZE];
    if (platform_short_path_name(path.c_str(), short_path, sizeof short_path)) {
        char short_name[PATH_BUFFER_SIZE];
        text += path_filename(short_path, short_name);
    } else {
        text += "{}";
    }
    kit::set_result(interp, text);
    return YAREL_OK;
}

// The guarded forms used by these forwarders are the same handlers yarelStreamCommands registers,
// so a subcommand and its direct command run the same code.
int file_open(yarelInterp* interp, int argc, char** argv) { return forward(interp, kit::guarded<yarelCommandOpen>, argc, argv); }
int file_close(yarelInterp* interp, int argc, char** argv) { return forward(interp, kit::guarded<yarelCommandClose>, argc, argv); }
int file_unlink(yarelInterp* interp, int argc, char** argv) { return forward(interp, yarelCommandUnlink, argc, argv); }
int file_eof(yarelInterp* interp, int argc, char** argv) { return forward(interp, kit::guarded<yarelCommandEof>, argc, argv); }
int file_flush(yarelInterp* interp, int argc, char** argv) { return forward(interp, kit::guarded<yarelCommandFlush>, argc, argv); }
int file_gets(yarelInterp* interp, int argc, char** argv) { return forward(interp, kit::guarded<yarelCommandGets>, argc, argv); }
int file_isdir(yarelInterp* interp, int argc, char** argv) { return forward(interp, yarelCommandIsDir, argc, argv); }
int file_isfile(yarelInterp* interp, int argc, char** argv) { return forward(interp, yarelCommandIsFile, argc, argv); }
int file_mkdir(yarelInterp* interp, int argc, char** argv) { return forward(interp, yarelCommandMkdir, argc, argv); }
int file_rename(yarelInterp* interp, int argc, char** argv) { return forward(interp, yarelCommandRen, argc, argv); }
int file_rewind(yarelInterp* interp, int argc, char** argv) { return forward(interp, kit::guarded<yarelCommandRewind>, argc, argv); }
int file_size(yarelInterp* interp, int argc, char** argv) { return forward(interp, kit::guarded<yarelCommandFilesize>, argc, argv); }
int file_tell(yarelInterp* interp, int argc, char** argv) { return forward(interp, kit::guarded<yarelCommandTell>, argc, argv); }

int file_normal_path(yarelInterp* interp, int argc, char** argv) {
    std::string path = path_word(argv[2]);
    // The words are copied so that the decoded path can take the place of word 2 without changing
    // the caller's argv. The null added at the end keeps the usual terminator after the last word;
    // path has to live until forward returns.
    std::vector<char*> words(argv, argv + argc);
    words.push_back(nullptr);
    words[2] = path.data();
    return forward(interp, yarelCommandNormalPath, argc, words.data());
}

int file_dirname(yarelInterp* interp, int, char** argv) {
    char out[PATH_BUFFER_SIZE];
    kit::set_result(interp, path_directory(argv[2], out, PATH_MAX_CHARS));
    return YAREL_OK;
}

int file_executable(yarelInterp* interp, int, char** argv) {
    std::string path = path_word(argv[2]);
    if (!file_exists(path.c_str())) return YAREL_OK;
    char ext[PATH_BUFFER_SIZE];
    path_extension(path.c_str(), ext);
    bool runnable = false;
    // Judged by the extension alone, in any letter case; the file's content and permissions are
    // not asked. A path that does not exist has already returned without a result.
    for (const char* e : {".com", ".exe", ".bat", ".cmd"}) runnable = runnable || kit::equals_nocase(ext, e);
    kit::set_result_bool(interp, runnable);
    return YAREL_OK;
}

int file_exists_sub(yarelInterp* interp, int, char** argv) {
    std::string path = path_word(argv[2]);
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    // Trailing separators were removed above, so "dir/" is tested as "dir". A path of separators
    // alone becomes empty and gives 0.
    kit::set_result_bool(interp, !path.empty() && file_exists(path.c_str()));
    return YAREL_OK;
}

int file_md5(yarelInterp* interp, int argc, char** argv) {
    // The digest command belongs to the encoding commands: it is run
    // through the command table.
    yarelCmd* cmd = yarelGetCommand(interp, "md5_file");
    if (!cmd || !cmd->handler) return kit::command_error(interp, "%s: Invalid command '%s'", "file", argv[1]);
    return forward(interp, cmd->handler, argc, argv);
}

int file_extension(yarelInterp* interp, int, char** argv) {
    char ext[PATH_BUFFER_SIZE] = "";
    // The path "." names the current folder and has no extension, so it keeps the empty text set
    // above.
    if (strcmp(argv[2], ".") != 0) path_extension(argv[2], ext);
    kit::set_result(interp, ext);
    return YAREL_OK;
}

int file_isroot(yarelInterp* interp, int, char** argv) {
    const char* p = argv[2];
    size_t n = strlen(p);
    auto sep = [](char c) { return c == '\\' || c == '/'; };
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // Accepts a lone separator such as "/", a drive with one separator such as "C:/", and a drive
    // with two backslashes. "C:" alone and longer paths give 0; the path is judged as text and
    // need not exist.
    bool root = (n == 1 && sep(p[0])) || (n == 3 && p[1] == ':' && sep(p[2])) ||
                (n == 4 && letter(p[0]) && p[1] == ':' && p[2] == '\\' && p[3] == '\\');
    kit::set_result_bool(interp, root);
    return YAREL_OK;
}

int file_name(yarelInterp* interp, int, char** argv) {
    char name[PATH_BUFFER_SIZE];
    kit::set_result(interp, path_filename(argv[2], name));
    return YAREL_OK;
}

int file_normalize(yarelInterp* interp, int, char** argv) {
    std::string path = path_word(argv[2]);
    char full[PATH_BUFFER_SIZE] = "";
    full_path(path.c_str(), full);
    kit::set_result(interp, full);
    return YAREL_OK;
}

int file_readable(yarelInterp* interp, int, char** argv) {
    std::string path = path_word(argv[2]);
    // The 4 asks for read permission; file_writeable asks with 2 for write permission.
    kit::set_result_bool(interp, platform_file_access(path.c_str(), 4));
    return YAREL_OK;
}

int file_seek(yarelInterp* interp, int argc, char** argv) {
    StreamRef ref = stdin_or_handle(argv[2], true);
    int32_t offset = argc > 3 ? kit::read_atol(argv[3]) : 0;
    int32_t origin = 0;
    if (argc > 4) {
        origin = kit::read_atol(argv[4]);
        // Origins are forced into 0 to 2: negative ones count from the start, 1 from the current
        // position, and 2 or more from the end. `file seek 3 -10 2` therefore goes to 10 bytes
        // before the end.
        if (origin < 0) origin = 0;
        if (origin > 1) origin = 2;
    }
    // Checked after the words are read but before fseek, which must not be given a null stream.
    if (!ref.file) return YAREL_ERROR;
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    kit::set_result_bool(interp, fseek(ref.file, long(offset), whence) == 0);
    return YAREL_OK;
}

// A part of a split path, braced when it holds a blank or a tab.
std::string braced_part(const std::string& part) {
    // Braces keep a part with blanks together as one list element; other parts stay bare.
    if (part.find_first_of(" \t") == std::string::npos) return part;
    return "{" + part + "}";
}

int file_split(yarelInterp* interp, int, char** argv) {
    // Drive, folder (up to the last separator), name and extension (from
    // the name's last dot), as the runtime's path splitter gives them.
    const char* p = argv[2];
    std::string drive, folder, name, ext;
    // Traced with "C:/my dir/a.tar.gz": the drive is "C:", the folder "/my dir/", the name "a.tar"
    // and the extension ".gz", so the result is "C: {/my dir/} a.tar .gz".
    if (p[0] && p[1] == ':') {
        drive.assign(p, 2);
        p += 2;
    }
    const char* last_sep = nullptr;
    for (const char* q = p; *q; ++q)
        if (*q == '/' || *q == '\\') last_sep = q;
    if (last_sep) {
        folder.assign(p, size_t(last_sep + 1 - p));
        p = last_sep + 1;
    }
    // Searched after the folder was cut off, so a dot in a folder name is not mistaken for an
    // extension. A name such as ".profile" becomes an empty name with the extension ".profile".
    const char* dot = strrchr(p, '.');
    if (dot) {
        name.assign(p, size_t(dot - p));
        ext = dot;
    } else {
        name = p;
    }
    kit::set_result(interp, drive + " " + braced_part(folder) + " " + braced_part(name) + " " + ext);
    return YAREL_OK;
}

int file_stat(yarelInterp* interp, int, char** argv) {
    const char* array = argv[3];
    // An existing variable of this name is refused, so the elements of a new status never mix with
    // older content.
    if (yarelGetVar(interp, array, -1))
        return kit::command_error(interp, "%s %s: Variable '%s' already exists", "file", argv[1], array);
    platform_file_status_data st;
    // The runtime's 32-bit status record cannot hold a size past 2 GB: the
    // query fails for such a file instead of giving a cut size.
    if (!platform_file_status(argv[2], &st) || st.size > INT32_MAX) {
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    // Every path lies on the root drive C (device 2).
    const int32_t device = 2;
    char drive[2] = {char('A' + device), 0};
    // All texts are built before the first element is set. Inode and mode keep only their low 16
    // bits, so inode 70000 is reported as 4464 and cannot identify a file on its own.
    const std::pair<const char*, std::string> fields[] = {
        {"atime", kit::int_text(int32_t(st.access_time))},
        {"ctime", kit::int_text(int32_t(st.change_time))},
        {"dev", kit::int_text(device)},
        {"gid", kit::int_text(int32_t(st.group_id))},
        {"ino", kit::int_text(st.inode & 0xffffu)},
        {"mode", kit::int_text(st.mode & 0xffffu)},
        {"mtime", kit::int_text(int32_t(st.write_time))},
        {"nlink", kit::int_text(st.link_count)},
        {"size", kit::int_text(int32_t(st.size))},
        {"drive", drive},
        {"rdev", kit::int_text(device)},
        {"uid", kit::int_text(int32_t(st.user_id))},
    };
    // The first refused element ends the loop with the result 0; elements set before it stay in
    // the array.
    for (const auto& f : fields)
        if (yarelArraySet(interp, array, f.first, f.second.c_str(), 0, 0, 0) != 0) {
            kit::set_result(interp, "0");
            return YAREL_OK;
        }
    kit::set_result(interp, "1");
    return YAREL_OK;
}

int file_pathcount(yarelInterp* interp, int, char** argv) {
    // Decoding is done whatever the escape option says, and must come before backslashes are
    // turned into "/", which would leave no escapes to decode.
    std::string path = path_word(argv[2], true);
    for (char& c : path)
        if (c == '\\') c = '/';
    char** pieces = nullptr;
    int n = split_by_string(path.c_str(), &pieces, "/", 0);
    argv_free(&pieces, n);
    kit::set_result_int(interp, n);
    return YAREL_OK;
}

int file_type(yarelInterp* interp, int, char** argv) {
    const char* path = argv[2];
    if (!file_exists(path)) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    char ext[PATH_BUFFER_SIZE];
    path_extension(path, ext);
    // The extension is tested before the directory check, so a folder named x.lnk is reported as
    // "link".
    if (kit::equals_nocase(ext, ".lnk")) kit::set_result(interp, "link");
    else if (is_directory(path)) kit::set_result(interp, "directory");
    else kit::set_result(interp, "file");
    return YAREL_OK;
}

int file_writeable(yarelInterp* interp, int, char** argv) {
    kit::set_result_bool(interp, platform_file_access(argv[2], 2));
    return YAREL_OK;
}

int file_crc(yarelInterp* interp, int, char** argv) {
    // Looked up on each call, because the command exists only while its plug-in library is loaded.
    yarelCmd* cmd = yarelGetCommand(interp, "file_crc");
    if (!cmd || !cmd->handler) {
        yarelReportError(interp, "file %s: lib yarel_crc is not loaded\r\n", argv[1]);
        return YAREL_ERROR;
    }
    // A fresh word list gives the handler its own command name and the path; further words of the
    // `file crc` call are not passed on. It must stay alive until the handler returns.
    command_util::Words words({"file_crc", argv[2]});
    if (!words.ok()) return YAREL_ERROR;
    return cmd->handler(interp, words.count(), words.data(), nullptr);
}

int file_runtype(yarelInterp* interp, int argc, char** argv) {
    if (!file_exists(argv[2]) || !platform_binary_type_available())
        return kit::command_error(interp, "%s %s: Error checking file", "file", argv[1]);
    const int type = platform_binary_type(argv[2]);
    if (kit::has_word(argc, argv, 3, "-v")) {
        // The position in this list is the type number, so the order must follow
        // platform_binary_type: 0 gives "32bit", 6 gives "64bit", and numbers outside 0 to 6 give
        // "unknown".
        static const char* const kinds[] = {"32bit", "dos", "wow", "pif", "posix", "os216", "64bit"};
        kit::set_result(interp, type >= 0 && type <= 6 ? kinds[type] : "unknown");
    } else {
        kit::set_result_int(interp, type);
    }
    return YAREL_OK;
}

int file_pathstrip(yarelInterp* interp, int argc, char** argv) {
    std::string path = argv[2];
    if (path.empty()) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    std::string slashed;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\') {
            // Two backslashes in a row count as one separator, so both a\b and a\\b become a/b;
            // with three, the pair and the single one give a//b.
            if (i + 1 < path.size() && path[i + 1] == '\\') ++i;
            slashed += '/';
        } else {
            slashed += path[i];
        }
    }
    int32_t levels = argc > 3 ? kit::read_atol(argv[3]) : 0;
    if (levels < 0) levels = 0;
    char buffer[PATH_BUFFER_SIZE];
    // path_strip_levels works in place on a plain buffer, so the text is copied and cut to the
    // path limit first.
    strcpy_max(buffer, slashed.c_str(), PATH_MAX_CHARS);
    path_strip_levels(buffer, levels);
    // Unless -unix is given the separators become backslashes, also for a path written with "/".
    // This has to happen before the escaping below, which would otherwise miss them.
    if (!kit::has_word(argc, argv, 3, "-unix")) replace_char(buffer, '/', '\\');
    kit::take_result(interp, yarelEscapeString(buffer));
    return YAREL_OK;
}

int file_resolve(yarelInterp* interp, int argc, char** argv) {
    // The separator joined is the one full paths are written with: "/" on
    // POSIX, a backslash on Windows.
    const char sep = PLATFORM_PATH_SEPARATOR;
    const bool unix_form = kit::has_word(argc, argv, 3, "-unix");
    const bool add_slash = kit::has_word(argc, argv, 3, "-addslash");
    const char* name = nullptr;
    // Only word 3 can be the name to append. An empty word, "-" or one of the two options there
    // means that no name is given.
    if (argc > 3 && argv[3][0] && strcmp(argv[3], "-") != 0 && strcmp(argv[3], "-unix") != 0 &&
        strcmp(argv[3], "-addslash") != 0)
        name = argv[3];
    const char* path = argv[2];
    char full[PATH_BUFFER_SIZE] = "";
    std::string text;
    if (path[0]) {
        full_path(path, full);
        text = full;
        if (name) {
            if (text.empty() || (text.back() != '/' && text.back() != '\\')) text += sep;
            // The name is joined as text after the path was resolved, so a ".." in it stays as
            // written. On POSIX the full path /srv/x with the name a.txt gives /srv/x/a.txt.
            text += name;
        } else if (add_slash) {
            if (text.empty() || (text.back() != '/' && text.back() != '\\')) text += sep;
        } else if (text != "\\\\") {
            while (text.size() > 1 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
        }
    } else {
        // An empty path stands for the current folder. Here trailing separators are left alone,
        // while the branch above trims them when neither a name nor -addslash is given.
        full_path(".", full);
        text = full;
        // If the folder cannot be resolved the name alone is the result. It also ensures that text
        // holds a character when the branches below call back().
        if (text.empty()) {
            text = name ? name : "";
        } else if (name) {
            if (text.back() != '/' && text.back() != '\\') text += sep;
            text += name;
        } else if (add_slash && text.back() != '/' && text.back() != '\\') {
            text += sep;
        }
    }
    if (unix_form)
        for (char& c : text)
            if (c == '\\') c = '/';
    kit::set_result(interp, text);
    return YAREL_OK;
}

int file_invalid(yarelInterp* interp, int, char** argv) {
    return kit::command_error(interp, "%s: Invalid command '%s'", "file", argv[1]);
}

// The numbers are the least and, where given, the greatest word count, with `file` and the
// subcommand included: 3 asks for one argument. Handlers read argv[2], and file_stat argv[3],
// without checking argc, so a minimum must not be lowered without changing its handler. Forwarded
// commands are checked again by forward.
const kit::Subcommand file_subcommands[] = {
    {"volumes", file_volumes},
    {"exepath", file_exepath},
    {"attributes", file_attributes, 3},
    {"open", file_open, 3},
    {"close", file_close, 3},
    {"delete", file_unlink, 3},
    {"dirname", file_dirname, 3},
    {"executable", file_executable, 3},
    {"eof", file_eof, 3},
    {"exists", file_exists_sub, 3, 3},
    {"md5", file_md5, 3},
    {"extension", file_extension, 3},
    {"flush", file_flush, 3},
    {"gets", file_gets, 3},
    {"isdirectory", file_isdir, 3},
    {"isfile", file_isfile, 3},
    {"isroot", file_isroot, 3},
    {"mkdir", file_mkdir, 3},
    {"normal_path", file_normal_path, 3},
    {"name", file_name, 3},
    {"normalize", file_normalize, 3},
    {"readable", file_readable, 3},
    {"rename", file_rename, 3},
    {"rewind", file_rewind, 3},
    {"seek", file_seek, 3},
    {"size", file_size, 3},
    {"tell", file_tell, 3},
    {"split", file_split, 3},
    {"stat", file_stat, 4},
    {"pathcount", file_pathcount, 3},
    {"type", file_type, 3},
    {"unlink", file_unlink, 3},
    {"writeable", file_writeable, 3},
    {"crc", file_crc, 3},
    {"runtype", file_runtype, 3},
    {"pathstrip", file_pathstrip, 3},
    {"resolve", file_resolve, 3},
};

int yarelCommandFile(yarelInterp* interp, int argc, char** argv, void*) {
    return kit::dispatch(interp, argc, argv, file_subcommands, file_invalid);
}

}  // namespace

// Lets code outside this unit write to a stream by its number. It returns 1 when all len bytes
// were accepted by the stream, otherwise 0; nothing is flushed here.
int yarelStreamWrite(int32_t handle, const char* text, size_t len) {
    if (handle == 0) return 0;
    FILE* f = stream_table().find(handle);
    if (!f) return 0;
    // A length of 0 succeeds on an open stream even with a null text. A short write gives 0,
    // although part of the text may already be in the stream.
    if (len > 0 && (!text || fwrite(text, 1, len, f) != len)) return 0;
    return 1;
}

// The counts include the command word, and -1 sets no upper limit. Handlers use argv[1], and
// `writefile` argv[2], without looking at argc, so they depend on these minimums. The maximum of 5
// for `gets` fits `gets 3 line -length 80`. The null row ends the table and must stay last.
const yarelCommandSpec yarelStreamCommands[] = {
    {"close", kit::guarded<yarelCommandClose>, 2, 2},
    {"eof", kit::guarded<yarelCommandEof>, 2, 2},
    {"file", kit::guarded<yarelCommandFile>, 2, -1},
    {"filesize", kit::guarded<yarelCommandFilesize>, 2, 2},
    {"flush", kit::guarded<yarelCommandFlush>, 1, -1},
    {"gets", kit::guarded<yarelCommandGets>, 1, 5},
    {"input_csv", kit::guarded<yarelCommandInputCsv>, 2, -1},
    {"open", kit::guarded<yarelCommandOpen>, 2, -1},
    {"read", kit::guarded<yarelCommandRead>, 2, -1},
    {"readfile", kit::guarded<yarelCommandReadfile>, 2, -1},
    {"rewind", kit::guarded<yarelCommandRewind>, 2, 2},
    {"tell", kit::guarded<yarelCommandTell>, 2, 2},
    {"writefile", kit::guarded<yarelCommandWritefile>, 3, -1},
    {nullptr, nullptr},
};
