// The operating-system commands over the system services of the support
// library and the child-process layer of the platform.
#include "commands/system/os_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ctime>
#include <string>
#include <vector>

#include "commands/system/system_state.h"
#include "interp/command_kit.h"
#include "interp/commands/source_eval.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/last_error.h"
#include "platform/process_control.h"
#include "platform/process_paths.h"
#include "platform/system_info.h"
#include "platform/time_zone.h"
#include "support/console.h"
#include "support/digests.h"
#include "support/system_strings.h"
#include "support/windows_services.h"
#include "support/windows_version.h"

namespace {

// SavedTitle passes this as the room and keeps one char more in its array.
constexpr int TITLE_ROOM = 1024;
// The limit covers the whole command text, so the interpreter's path and its switch use up part of
// it; see cut_to_limit.
constexpr size_t SHELL_TEXT_LIMIT = 260;
// Bytes asked for in one pipe read by spawn. Zero bytes in the output are handled per chunk, so
// this size also decides how much text one zero byte can hide.
constexpr size_t PIPE_CHUNK = 4096;

// An environment variable: the entry of exactly that name, else the first
// whose name matches without regard to case (as the target's environment
// compares names).
const char* environment_value(const char* name) {
    const char* v = platform_get_environment(name);
    return v ? v : platform_getenv_nocase(name);
}

// The command interpreter named by COMSPEC, or null when none is set.
const char* command_interpreter() {
    const char* comspec = environment_value("COMSPEC");
    // An empty COMSPEC counts as none. Callers then take the other branch: shell falls back to
    // SHELL or /bin/sh, and run_program starts the words directly.
    return comspec && *comspec ? comspec : nullptr;
}

// A word as the child receives it: backslash sequences decoded while the
// escape option is on.
std::string child_word(const char* word) {
    // A null word becomes an empty text, since a std::string must not be built from null.
    std::string w = word ? word : "";
    if (!opt_escape || w.find('\\') == std::string::npos) return w;
    // The decoder rewrites its text in place, so it gets a writable copy with a terminator. The
    // result is read back as a C string and ends at the first zero byte.
    std::vector<char> buf(w.begin(), w.end());
    buf.push_back('\0');
    yarelUnescapeString(buf.data());
    return buf.data();
}

// Keeps the console title across a child, which may change it.
struct SavedTitle {
    // Starts empty so that the destructor has a terminated text even when the title could not be
    // read.
    char text[TITLE_ROOM + 1] = "";
    SavedTitle() { console_get_title(text, TITLE_ROOM); }
    // Runs on every way out of the enclosing block, including the early failure returns in spawn.
    ~SavedTitle() { console_set_title(text); }
};

// Output written so far reaches its destination before a child writes.
void flush_output() { fflush(stdout); }

// ---- Rights, accounts and the host ----

int yarelCommandElevate(yarelInterp* interp, int argc, char** argv, void*) {
    int16_t ok;
    if (argc > 1) {
        // With arguments, all words are passed on unchanged. Without any, a running script passes
        // its own path as the single argument, and otherwise the command word goes alone.
        ok = elevate_self(nullptr, argc, argv);
    } else if (current_script_path[0]) {
        // The closing null lies beyond the count of 2 passed below, so the array also reads as a
        // null-ended argument vector.
        char* words[] = {argv[0], current_script_path, nullptr};
        ok = elevate_self(nullptr, 2, words);
    } else {
        ok = elevate_self(nullptr, 1, argv);
    }
    kit::set_result_bool(interp, ok != 0);
    return YAREL_OK;
}

int yarelCommandIsElevated(yarelInterp* interp, int, char**, void*) {
    kit::set_result_int(interp, token_is_elevated() ? 1 : 0);
    return YAREL_OK;
}

int yarelCommandIsAdmin(yarelInterp* interp, int, char**, void*) {
    kit::set_result_bool(interp, token_is_admin() != 0);
    return YAREL_OK;
}

int yarelCommandUsername(yarelInterp* interp, int, char**, void*) {
    // The name must fit in 25 characters with its terminator, as the
    // system's user-name query with its buffer of that size.
    char name[25];
    // A name of up to 24 characters fits; a longer one makes the command fail instead of being
    // cut.
    if (!platform_user_name(name, sizeof name)) return YAREL_ERROR;
    kit::set_result(interp, name);
    return YAREL_OK;
}

int yarelCommandGetsid(yarelInterp* interp, int, char** argv, void*) {
    // The command table demands two words for getsid, so argv[1] exists here.
    char* sid = account_sid_string(argv[1]);
    if (!sid) {
        kit::set_result(interp, "");
        return kit::command_error(interp, "%s: Failed", argv[0]);
    }
    // The string itself is handed over and must not be freed here.
    kit::take_result(interp, sid);
    return YAREL_OK;
}

// Sets a text item only when it is not empty.
void set_item(yarelInterp* interp, const char* text) {
    // An absent item leaves the result as it was. yarelCommandHostname clears the result first, so
    // the script then sees an empty text.
    if (text && *text) kit::set_result(interp, text);
}

// The runtime's ctime text of a lease time, without its line feed.
std::string lease_text(int32_t when) {
    // The names are spelled out so that the text does not change with the locale.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm;
    // The weekday and month index the tables above, so values outside them give an empty text,
    // which set_item then ignores.
    if (!platform_localtime32(when, &tm) || tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 || tm.tm_mon > 11)
        return "";
    char text[64];
    // The day is padded with a blank to two places: tm_wday 2, tm_mon 2, tm_mday 5 and tm_year 124
    // at 09:07:03 give "Tue Mar  5 09:07:03 2024".
    snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", days[tm.tm_wday], months[tm.tm_mon], tm.tm_mday,
             tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return text;
}

// The number in the message counts from 1, while scripts give the adapter index from 0; callers
// add the one.
int adapter_failed(yarelInterp* interp, const char* word, int number) {
    return kit::command_error(interp, "info %s: Failed for adapter #%i", word, number);
}

// `hostname` answers under its own name and under the network words that
// `info` passes as the command word.
int yarelCommandHostname(yarelInterp* interp, int argc, char** argv, void*) {
    const char* word = argv[0];
    // Cleared before anything is looked up, so a missing item, or a word that no branch below
    // knows, ends as an empty result with status OK.
    kit::set_result(interp, "");
    // Below major version 5 only the host name is answered; each other word fails as adapter #1.
    if (os_major_version() < 5) {
        if (!kit::equals_nocase(word, "hostname")) return adapter_failed(interp, word, 1);
        char name[256] = "";
        if (!platform_host_name(name, sizeof name) || !*name) {
            const char* computer = environment_value("COMPUTERNAME");
            // COMPUTERNAME stands in when the host name query fails or gives nothing; the text is
            // cut to the 255 characters that fit.
            snprintf(name, sizeof name, "%s", computer ? computer : "");
        }
        kit::set_result(interp, name);
        return YAREL_OK;
    }
    const int count = network_adapter_count();
    // Index of the adapter counted from 0; without an argument the first one is used.
    const int32_t n = argc > 1 ? kit::read_atol(argv[1]) : 0;
    if (kit::equals_nocase(word, "adapter_count")) {
        kit::set_result_int(interp, count);
        return YAREL_OK;
    }
    NetworkParams params;
    // The four host-wide words are answered here. Adapter words leave known false and go on to the
    // adapter query, as does every word when this query fails.
    if (get_network_params(&params, 0) == NETWORK_DONE) {
        const char* item = nullptr;
        bool known = true;
        if (kit::equals_nocase(word, "hostname")) item = params.host_name;
        else if (kit::equals_nocase(word, "domain")) item = params.domain_name;
        else if (kit::equals_nocase(word, "primary_dns")) item = params.dns1;
        else if (kit::equals_nocase(word, "secondary_dns")) item = params.dns2;
        else known = false;
        if (known) {
            // The item points into params, so it must be set before the params are freed.
            set_item(interp, item);
            free_network_params(&params);
            return YAREL_OK;
        }
    }
    free_network_params(&params);

    AdapterInfo info;
    // The number is clamped before it is narrowed, because plain narrowing would wrap: 65536 would
    // become 0 and pick the first adapter, whereas clamping gives 32767.
    const int16_t selected = int16_t(n > INT16_MAX ? INT16_MAX : (n < INT16_MIN ? INT16_MIN : n));
    if (get_adapter_info(&info, selected, 1) != NETWORK_DONE) {
        free_adapter_info(&info);
        // Index 0 is reported as adapter #1.
        return adapter_failed(interp, word, int(n) + 1);
    }
    auto is = [&](const char* s) { return kit::equals_nocase(word, s); };
    if (is("adapter_id")) set_item(interp, info.adapter_name);
    else if (is("adapter_index")) kit::set_result_int(interp, info.adapter_index);
    else if (is("adapter_name")) set_item(interp, info.description);
    else if (is("adapter_type")) kit::set_result_int(interp, info.adapter_type);
    else if (is("dhcp_enabled")) kit::set_result_uint(interp, info.dhcp_enabled);
    else if (is("dhcp_server")) set_item(interp, info.dhcp_server);
    else if (is("dhcp_start")) {
        // Only a positive lease time is turned into text; for zero or a negative value the result
        // stays empty.
        if (info.lease_obtained > 0) set_item(interp, lease_text(info.lease_obtained).c_str());
    } else if (is("dhcp_end")) {
        if (info.lease_expires > 0) set_item(interp, lease_text(info.lease_expires).c_str());
    } else if (is("gateway")) set_item(interp, info.gateway);
    else if (is("ip_address")) set_item(interp, info.ip_address);
    else if (is("mac_address")) set_item(interp, info.mac);
    else if (is("fmac_address")) set_item(interp, info.mac_dashed);
    else if (is("netmask")) set_item(interp, info.ip_mask);
    // The texts set above belong to info, so it is freed only after the chain has run.
    free_adapter_info(&info);
    return YAREL_OK;
}

// ---- Messages, memory and identifiers ----

int yarelCommandDoevents(yarelInterp* interp, int argc, char** argv, void*) {
    int32_t count = argc > 1 ? kit::read_atol(argv[1]) : 1;
    // A negative count means no rounds at all; a missing one means a single round.
    if (count < 0) count = 0;
    // The search starts at the second argument, since the first is read as the count. With "5
    // -sleep" five rounds pause 10 ms each, about 50 ms in total.
    const bool sleep = kit::has_word(argc, argv, 2, "-sleep");
    for (int32_t i = 0; i < count; ++i) {
        pump_messages();
        if (sleep) sleep_ms(10);
    }
    kit::set_result(interp, "");
    return YAREL_OK;
}

// Variables hold runtime-heap texts, which the system-string allocator
// never owns: the variable is checked and nothing is released.
int yarelCommandSysfree(yarelInterp* interp, int, char** argv, void*) {
    if (!yarelGetVar(interp, argv[1], -1)) {
        kit::set_result(interp, "0");
        return kit::command_error(interp, "%s: Invalid variable name '%s'", argv[0], argv[1]);
    }
    kit::set_result(interp, "1");
    return YAREL_OK;
}

int yarelCommandPid(yarelInterp* interp, int, char**, void*) {
    kit::set_result_uint(interp, uint32_t(platform_process_id()));
    return YAREL_OK;
}

int yarelCommandTid(yarelInterp* interp, int, char**, void*) {
    kit::set_result_uint(interp, uint32_t(platform_thread_id()));
    return YAREL_OK;
}

int yarelCommandMemUsed(yarelInterp* interp, int argc, char** argv, void*) {
    int32_t pid = platform_process_id();
    if (argc > 1) {
        pid = kit::read_atol(argv[1]);
        if (pid < 0) pid = 0;
    }
    // "-ws" is searched from the first argument on, although that word has also been read as the
    // process number above.
    if (kit::has_word(argc, argv, 1, "-ws")) kit::set_result_uint(interp, uint64_t(private_working_set_kb(pid)));
    else kit::set_result_int(interp, process_memory_used(pid));
    return YAREL_OK;
}

int yarelCommandSleep(yarelInterp* interp, int, char** argv, void*) {
    sleep_ms(kit::read_strtoul(argv[1]));
    kit::set_result(interp, "1");
    return YAREL_OK;
}

// ---- Clipboard ----

int clipboard_get(yarelInterp* interp, int, char**) {
    // Stands as the answer when the clipboard gives no text.
    kit::set_result(interp, "");
    if (char* text = clipboard_get_text()) {
        kit::set_result(interp, text);
        // This text is a system string and goes back through SysFreeString, unlike the console
        // text in clipboard_gettext, which is released with free.
        SysFreeString(text);
    }
    return YAREL_OK;
}

int clipboard_clear_sub(yarelInterp* interp, int, char**) {
    if (!clipboard_is_empty()) clipboard_clear();
    kit::set_result(interp, "");
    return YAREL_OK;
}

int clipboard_isempty(yarelInterp* interp, int, char**) {
    kit::set_result_bool(interp, clipboard_is_empty() != 0);
    return YAREL_OK;
}

int clipboard_printscreen(yarelInterp* interp, int, char**) {
    press_print_screen();
    kit::set_result(interp, "");
    return YAREL_OK;
}

int clipboard_gettext(yarelInterp* interp, int argc, char** argv) {
    char* text = read_console_text(1);
    if (!text) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    // "-append" is recognised only as the fourth word, the same place as in clipboard_set; argv[2]
    // is not read here.
    const bool append = argc > 3 && strcmp(argv[3], "-append") == 0;
    const bool stored = clipboard_set_text(text, append ? 1 : 0) != 0;
    // The console text becomes the result even when it could not be stored; in that case only the
    // status tells of the failure.
    kit::set_result(interp, text);
    free(text);
    return stored ? YAREL_OK : YAREL_ERROR;
}

// Any other subcommand word puts its text on the clipboard.
int clipboard_set(yarelInterp* interp, int argc, char** argv) {
    // The table guarantees just the subcommand word, so the text in argv[2] has to be checked for
    // here.
    if (argc < 3) return yarelArityError(interp, argc, argv);
    const bool append = argc > 3 && strcmp(argv[3], "-append") == 0;
    const bool stored = clipboard_set_text(argv[2], append ? 1 : 0) != 0;
    sleep_ms(10);
    // A failed store shows as a false result with status OK, whereas clipboard_gettext answers
    // YAREL_ERROR.
    kit::set_result_bool(interp, stored);
    return YAREL_OK;
}

// A word that is not listed here goes to clipboard_set, so adding a name takes that word away from
// the form that stores text.
const kit::Subcommand clipboardSubcommands[] = {
    {"get", clipboard_get},
    {"clear", clipboard_clear_sub},
    {"isempty", clipboard_isempty},
    {"printscreen", clipboard_printscreen},
    {"gettext", clipboard_gettext},
};

int yarelCommandClipboard(yarelInterp* interp, int argc, char** argv, void*) {
    return kit::dispatch(interp, argc, argv, clipboardSubcommands, clipboard_set);
}

// ---- Sound ----

// The WAV image that plays from memory, kept until the next play_wav or
// stop_wav.
char*& held_image = yarelSystemState.held_wav_image;

// May be called with nothing held: free accepts null, and resetting the pointer keeps a second
// call from freeing the same image twice.
void release_held_image() {
    free(held_image);
    held_image = nullptr;
}

int yarelCommandPlayWav(yarelInterp* interp, int argc, char** argv, void*) {
    int loop = 0, var_given = 0;
    const char* var = nullptr;
    // "-loop" is a plain flag, while "-var" also stores the word after it in var.
    const kit::Option options[] = {
        {"-loop", &loop, nullptr},
        {"-var", &var_given, &var},
    };
    // A -var without a word after it is passed over.
    kit::scan_options(argc, argv, 1, options, std::size(options), nullptr, 0, nullptr);
    // Without "-var" the first argument names a wave file; with it the sound comes from a variable
    // holding the encoded image.
    if (!var_given) {
        release_held_image();
        kit::set_result_bool(interp, play_wave(argv[1], int16_t(loop), 1) != 0);
        return YAREL_OK;
    }
    // From here to the decoding check, held_image is untouched, so a bad name or bad contents
    // leave the image of the current sound in place.
    yarelVar* v = yarelGetVar(interp, var, -1);
    if (!v || v->type != YAREL_VAR_AUTO) return kit::command_error(interp, "%s: Invalid variable '%s'", argv[0], var);
    char* image = nullptr;
    // The decoder allocates the image and returns its size. Zero, a negative size or a null image
    // are all refused, and whatever was allocated is freed.
    int size = DecodeString64(v->val, &image);
    if (size <= 0 || !image) {
        free(image);
        return kit::command_error(interp, "%s: Invalid variable contents '%s'", argv[0], var);
    }
    // The image that played before may still be read until the new one
    // starts: it goes once the new one is in place.
    char* previous = held_image;
    // Ownership passes to held_image even if the start below fails; the next play_wav or stop_wav
    // then frees it.
    held_image = image;
    const bool started = play_wave_image(held_image, uint32_t(size), int16_t(loop)) != 0;
    free(previous);
    kit::set_result_bool(interp, started);
    return YAREL_OK;
}

int yarelCommandStopWav(yarelInterp* interp, int, char**, void*) {
    // The sound may be reading the held image, so it is stopped before the image is freed.
    stop_sound();
    release_held_image();
    kit::set_result(interp, "1");
    return YAREL_OK;
}

// Without a speaker the beep lasts its time in silence.
int yarelCommandBeep(yarelInterp* interp, int argc, char** argv, void*) {
    int32_t frequency = 700, duration = 200;
    // A "-" keeps the default, so a later word can be given alone: "beep - 500" uses frequency 700
    // and duration 500.
    if (argc > 1 && strcmp(argv[1], "-") != 0) frequency = kit::read_atol(argv[1]);
    if (argc > 2 && strcmp(argv[2], "-") != 0) duration = kit::read_atol(argv[2]);
    if (frequency < 0) frequency = 0;
    if (duration < 0) duration = 0;
    platform_beep(uint32_t(frequency), uint32_t(duration));
    kit::set_result(interp, "");
    return YAREL_OK;
}

// ---- Other programs ----

// Words after the command word are cut so that the command text they make
// (prefix, then the words separated by blanks) stays within limit
// characters.
std::vector<std::string> cut_to_limit(const std::string& prefix, std::vector<std::string> words, size_t limit) {
    // The prefix counts against the limit. With no prefix, limit 10 and the words "abcd" and
    // "efghij", 4 are used, the blank makes 5, and the second word is cut to "efghi", which makes
    // exactly 10.
    size_t used = prefix.size();
    for (size_t i = 0; i < words.size(); ++i) {
        // The first word has no blank counted before it, because a prefix brings its own.
        size_t gap = i > 0 ? 1 : 0;
        // A word needs room for its blank and at least one character; otherwise it and all later
        // words are dropped, so no text ends in a lone blank.
        if (used + gap >= limit) {
            words.resize(i);
            break;
        }
        used += gap;
        // A word that ends exactly at the limit is kept whole. One that passes it is shortened and
        // becomes the last.
        if (used + words[i].size() > limit) {
            words[i].resize(limit - used);
            words.resize(i + 1);
            break;
        }
        used += words[i].size();
    }
    return words;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        // Words are joined without quotes, so "echo" and "a b" become "echo a b" and the shell
        // splits them again. Empty words at the front add no blank.
        if (!text.empty()) text += ' ';
        text += w;
    }
    return text;
}

int yarelCommandShell(yarelInterp* interp, int argc, char** argv, void*) {
    // The command word is skipped only when it is "shell"; under another name it is itself the
    // first word of the command to run.
    const int first = kit::equals_nocase(argv[0], "shell") ? 1 : 0;
    std::vector<std::string> given;
    for (int i = first; i < argc; ++i) given.push_back(argv[i]);
    std::vector<std::string> words;
    if (const char* comspec = command_interpreter()) {
        // With COMSPEC "cmd.exe" the prefix is 11 characters long, which leaves 249 of the 260 for
        // the given words.
        std::vector<std::string> kept = cut_to_limit(std::string(comspec) + " /K ", given, SHELL_TEXT_LIMIT);
        // /K makes the interpreter run the words and then stay open, where run_program uses /C to
        // have it end.
        words = {comspec, "/K"};
        words.insert(words.end(), kept.begin(), kept.end());
    } else {
        const char* user_shell = environment_value("SHELL");
        words = {user_shell && *user_shell ? user_shell : "/bin/sh"};
        if (!given.empty()) {
            // "-c" takes the command as one argument, so the words are joined. Without words the
            // shell starts with no arguments and is interactive.
            words.push_back("-c");
            words.push_back(joined(cut_to_limit("", given, SHELL_TEXT_LIMIT)));
        }
    }
    if (given.empty()) printf("Type EXIT to exit the shell and return to %s\r\n\r\n", "Yarel");
    flush_output();
    int code = 0;
    bool started;
    {
        // Must come before the new title is set, since it reads the title to restore. The block
        // ends once the child has, so the old title is back before the result is set.
        SavedTitle title;
        console_set_title("Command Shell");
        started = platform_run_and_wait(words, &code);
    }
    // The result says only that the shell was started; its exit code is not passed on.
    kit::set_result(interp, started ? "0" : "");
    return started ? YAREL_OK : YAREL_ERROR;
}

// Runs the words from argv[first] on as a program and its arguments (through
// COMSPEC /C when it is set) and waits for it: the result is its exit code.
int run_program(yarelInterp* interp, int argc, char** argv, int first) {
    std::vector<std::string> words;
    // /C makes the interpreter end after the command, so the wait below returns.
    if (const char* comspec = command_interpreter()) words = {comspec, "/C"};
    for (int i = first; i < argc; ++i) words.push_back(child_word(argv[i]));
    // Cleared early so that both error returns below leave an empty result.
    kit::set_result(interp, "");
    // Only possible without COMSPEC, when "exec" stands alone; otherwise the list already holds
    // the interpreter and its switch.
    if (words.empty()) return YAREL_ERROR;
    flush_output();
    int code = 0;
    bool started;
    {
        SavedTitle title;
        started = platform_run_and_wait(words, &code);
    }
    if (!started) return YAREL_ERROR;
    // A non-zero exit code is not an error of the command: the script gets the number and the
    // status stays OK.
    kit::set_result_int(interp, int32_t(code));
    return YAREL_OK;
}

// "exec program ?arg ...?" runs the words after its own; "@ ..." puts "@"
// first.
int yarelCommandExec(yarelInterp* interp, int argc, char** argv, void*) { return run_program(interp, argc, argv, 1); }
// With COMSPEC set, "@ dir" starts the interpreter with the three arguments "/C", "@" and "dir".
int yarelCommandAt(yarelInterp* interp, int argc, char** argv, void*) { return run_program(interp, argc, argv, 0); }

}  // namespace

// Called through the evaluator's hook and not through the command table, so no word count has been
// checked before and the guard below does it.
int yarelExecUnknownWord(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 1 || !argv || !argv[0]) return YAREL_ERROR;
    // The word "exec" reaches here only when that command is gone: its
    // words are the program, as they would be for the command.
    return run_program(interp, argc, argv, kit::equals_nocase(argv[0], "exec") ? 1 : 0);
}

namespace {

// The command text of a spawn as the messages show it: each word between
// double quotes when it holds a blank.
std::string spawn_text(const std::vector<std::string>& words) {
    // This text is for messages only; the child is started from the separate words, so the quotes
    // never reach it.
    std::string text;
    for (const std::string& w : words) {
        if (!text.empty()) text += ' ';
        if (w.find(' ') != std::string::npos) text += "\"" + w + "\"";
        else text += w;
    }
    return text;
}

// Shared by the ways a spawn can fail to start, including an empty word list, for which the
// message shows an empty program name. The text is printed only in verbose or debug mode; the
// status and the empty result are the same either way.
int spawn_failed(yarelInterp* interp, char** argv, const std::vector<std::string>& words) {
    if (kit::verbose_or_debug()) {
        printf("%s: Error creating child process for:\n'%s'\r\nCommand:'%s'\r\n", argv[0],
               words.empty() ? "" : words[0].c_str(), spawn_text(words).c_str());
        printf("%s: Try prefixing the command with: cmd.exe /c or $::env(COMSPEC) /c\r\n", argv[0]);
        fflush(stdout);
    }
    kit::set_result(interp, "");
    return YAREL_ERROR;
}

int yarelCommandSpawn(yarelInterp* interp, int argc, char** argv, void*) {
    const char* target = argv[1];
    bool echo = false, nowait = false;
    // Index of the program word, moved on by one for each option found. In "spawn out -echo
    // -nowait prog a" both options are counted, start becomes 4, and the child gets "prog" and
    // "a".
    int start = 2;
    // Only the two words after the command are options.
    for (int i = 2; i <= 3 && i < argc; ++i) {
        if (strcmp(argv[i], "-echo") == 0) {
            echo = true;
            ++start;
        } else if (strcmp(argv[i], "-nowait") == 0) {
            nowait = true;
            ++start;
        }
    }
    std::vector<std::string> words;
    for (int i = start; i < argc; ++i) words.push_back(child_word(argv[i]));
    if (words.empty()) return spawn_failed(interp, argv, words);

    std::string output;
    flush_output();
    {
        SavedTitle title;
        if (nowait) {
            // A detached child is neither read nor waited for, so output stays empty.
            if (!platform_start_detached(words)) return spawn_failed(interp, argv, words);
        } else {
            platform_piped_child child;
            if (!platform_start_piped(words, &child)) return spawn_failed(interp, argv, words);
            std::vector<char> chunk(PIPE_CHUNK);
            for (;;) {
                long got = platform_pipe_read(child.read_fd, chunk.data(), chunk.size());
                // Zero means the pipe's end and a negative value a failed read; both end the loop,
                // and the output collected so far is kept.
                if (got <= 0) break;
                // A chunk is taken as text: up to its first zero byte.
                const size_t n = strnlen(chunk.data(), size_t(got));
                // A chunk that begins with a zero byte adds nothing, but reading goes on.
                if (n == 0) continue;
                output.append(chunk.data(), n);
                if (echo) {
                    fwrite(chunk.data(), 1, n, stdout);
                    // Flushed per chunk so that echoed output appears while the child is still
                    // running.
                    fflush(stdout);
                }
            }
            platform_pipe_close(child.read_fd);
            // The wait comes after the pipe has been read out: a child blocked on a full pipe
            // would never end, and both sides would hang.
            platform_wait_child(child.pid);
        }
    }
    // Also reached with -nowait, where the target is given an empty text.
    if (output.empty()) return yarelSetOrGetVar(interp, target, "", 1);
    // The stored text is the escaped form in a new heap string, which is either handed over or
    // freed below.
    char* escaped = yarelEscapeString(output.c_str());
    if (!escaped) return YAREL_ERROR;
    // A target beginning with "-" names no variable: the output itself becomes the result, and the
    // string passes to the interpreter.
    if (target[0] == '-') {
        kit::take_result(interp, escaped);
        return YAREL_OK;
    }
    int status = yarelSetOrGetVar(interp, target, escaped, 1);
    // The length is that of the escaped text, so it can be larger than the number of characters
    // the child wrote. It is set even when storing the variable failed, which only the status
    // shows.
    kit::set_result_int(interp, int64_t(strlen(escaped)));
    free(escaped);
    return status;
}

// ---- Environment and system errors ----

int yarelCommandSetenv(yarelInterp* interp, int, char** argv, void*) {
    // A failed change gives a false result, not an error status.
    kit::set_result_bool(interp, platform_set_environment(argv[1], argv[2]));
    return YAREL_OK;
}

int yarelCommandGetenv(yarelInterp* interp, int, char** argv, void*) {
    const char* value = environment_value(argv[1]);
    // An unset variable and an empty one look the same to the script. The value is escaped into a
    // new string, which the result takes over.
    kit::take_result(interp, yarelEscapeString(value ? value : ""));
    return YAREL_OK;
}

int yarelCommandGetWinError(yarelInterp* interp, int, char**, void*) {
    // Codes above 2147483647 come out negative: 4294967295 is shown as -1. The win_error command
    // casts its number back to unsigned, so such a value can be passed to it as it is.
    kit::set_result_int(interp, int32_t(get_last_error()));
    return YAREL_OK;
}

int yarelCommandWinError(yarelInterp* interp, int, char** argv, void*) {
    // Remains the answer after "clear" and for a number that has no message text.
    kit::set_result(interp, "");
    if (strcmp(argv[1], "clear") == 0) {
        set_last_error(0);
        return YAREL_OK;
    }
    char* text = error_message_text(uint32_t(kit::read_atol(argv[1])));
    if (text) kit::take_result(interp, text);
    return YAREL_OK;
}

}  // namespace

// @ At (the handler of the symbol command, spelled out)
const yarelCommandSpec yarelOsCommands[] = {
    {"@", yarelCommandAt, 1, -1},
    {"beep", yarelCommandBeep, 1, -1},
    {"clipboard", yarelCommandClipboard, 2, -1},
    {"doevents", yarelCommandDoevents, 1, -1},
    {"elevate", yarelCommandElevate, 1, -1},
    {"exec", yarelCommandExec, 1, -1},
    {"get_win_error", yarelCommandGetWinError, 1, -1},
    {"getenv", yarelCommandGetenv, 2, -1},
    {"getsid", yarelCommandGetsid, 2, -1},
    {"hostname", yarelCommandHostname, 1, -1},
    {"is_admin", yarelCommandIsAdmin, 1, 1},
    {"is_elevated", yarelCommandIsElevated, 1, 1},
    {"mem_used", yarelCommandMemUsed, 1, -1},
    {"pid", yarelCommandPid, 1, -1},
    {"play_wav", yarelCommandPlayWav, 2, -1},
    {"setenv", yarelCommandSetenv, 3, -1},
    {"shell", yarelCommandShell, 1, -1},
    {"sleep", yarelCommandSleep, 2, 2},
    {"spawn", yarelCommandSpawn, 3, -1},
    {"stop_wav", yarelCommandStopWav, 1, -1},
    {"sysfree", yarelCommandSysfree, 2, 2},
    {"tid", yarelCommandTid, 1, -1},
    {"username", yarelCommandUsername, 1, -1},
    {"win_error", yarelCommandWinError, 2, -1},
    {nullptr, nullptr},
};
