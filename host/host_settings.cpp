/*
 * Turns the command line, the INI file and the environment into one HostSettings record, and that
 * record into the argument vector for the simulation script. The caller owns the record and must
 * clear it first, because the switch scan only sets flags. host_locate_ini has to run before
 * host_read_ini, which takes its path from the record; after that the settings can be printed as a
 * table or passed on as switches. Script preparation and the seed lookup stand apart and use no
 * settings.
 */
#include "host/host_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/number_literals.h"
#include "interp/preprocessor.h"
#include "platform/filesystem.h"
#include "platform/process_paths.h"
#include "support/console.h"
#include "support/heap_strings.h"
#include "support/ini_reader.h"
#include "support/strings.h"
#include "support/system_strings.h"

const char* const HOST_SCREENSAVER_DESCRIPTION = "Wystane Signalbox Screensaver";
const char* const HOST_INI_NAME = "wystane.ini";
const char* const HOST_INI_SECTION = "Config";

// The slot number indexes this array, the switch array below and HostSettings::paths alike, so all
// three must keep the order of HostPathSlot. Slot 3, for example, is read from "SoundNormal" and
// handed on as "/soundnormal".
const char* const host_path_keys[HOST_PATH_SLOTS] = {
    "Script", "SoundLeft", "SoundRight", "SoundNormal", "SoundReverse", "SoundAnnun", "SoundCircD", "SoundCircW",
};
const char* const host_path_switches[HOST_PATH_SLOTS] = {
    "/script",       "/soundleft",  "/soundright", "/soundnormal",
    "/soundreverse", "/soundannun", "/soundcircd", "/soundcircw",
};

namespace {

// The special-folder id of the user's local application data.
constexpr int FOLDER_LOCAL_APPDATA = 28;
// Most %NAME% references expand_env_vars replaces.
constexpr int MAX_ENV_REFERENCES = 10000;


// Copies text into a path buffer, cut at PATH_MAX_CHARS characters.
void copy_path(char* out, const char* text) {
    // snprintf ends the buffer with a zero even when it cuts, and a null source gives an empty
    // string, so the result can always be read as a string.
    std::snprintf(out, PATH_BUFFER_SIZE, "%s", text ? text : "");
}

const char* truth(int value) { return value ? "True" : "False"; }

// Leaves the colour at grey, so whatever is printed after a rule starts in the normal colour.
void print_dashes() {
    set_text_attribute(WHITE);
    std::printf("%s\r\n", std::string(79, '-').c_str());
    set_text_attribute(GREY);
}

}  // namespace

// Zeroing the bytes is enough because the record holds just integers, character arrays and
// pointers: flags become off, paths empty and pointers null.
void host_settings_clear(HostSettings* settings) { std::memset(settings, 0, sizeof *settings); }

// Arguments it does not know are passed over without a message, and a flag once set is not cleared
// again, so repeated switches do no harm.
void host_scan_switches(int argc, char** argv, HostSettings* settings) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        if (equals_nocase_ascii(arg, "/debug")) {
            // accepted; changes nothing
        } else if (equals_nocase_ascii(arg, "/echo")) {
            settings->echo = 1;
        } else if (equals_nocase_ascii(arg, "/config") || equals_nocase_ascii(arg, "/info")) {
            settings->show_config = 1;
        }
    }
}

// Arguments are judged one at a time, so position matters: "/?" followed by an argument with a
// quote gives help, while the reverse order gives the quote error. Other words starting with "/"
// are neither counted nor checked.
HostArgumentVerdict host_check_arguments(int argc, char** argv, HostSettings* settings) {
    int plain = 0;
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i] ? argv[i] : const_cast<char*>("");
        // On Windows a backslash before the closing quote of a path makes that quote a literal
        // character, so it ends up inside the argument. This test comes first and so covers
        // switches as well as plain arguments.
        if (std::strchr(arg, '"')) {
            std::printf("Syntax error: Embedded \" found. Don't end quoted paths with a \\ character\n");
            std::fflush(stdout);
            return HOST_ARGUMENTS_QUOTE;
        }
        // An empty argument does not start with "/" either, so it counts as a plain one.
        if (arg[0] != '/') {
            // Tested before the store, which keeps the index within 0 to 9.
            if (plain >= HOST_MAX_PLAIN_ARGUMENTS) {
                std::printf("Too many parameters");
                std::printf(": use Wystane /? for help\n");
                std::fflush(stdout);
                return HOST_ARGUMENTS_TOO_MANY;
            }
            // Keeps the pointer from argv, not a copy of the text.
            settings->plain_arguments[plain++] = arg;
            continue;
        }
        if (std::strcmp(arg, "/?") == 0) return HOST_ARGUMENTS_HELP;
    }
    return HOST_ARGUMENTS_OK;
}

char* shell_folder_path(int folder_id) {
    if (folder_id != FOLDER_LOCAL_APPDATA) return nullptr;
    char path[PATH_BUFFER_SIZE];
    // An empty path is treated as a failure, so a non-null result has at least one character.
    if (!platform_local_appdata_dir(path, sizeof path) || !path[0]) return nullptr;
    return SysAllocStringByteLen(path, uint32_t(std::strlen(path)));
}

// The user folder is settled first because the choice of INI path at the end depends on whether it
// is known.
void host_locate_ini(HostSettings* settings) {
    settings->user_folder[0] = 0;
    if (char* appdata = shell_folder_path(FOLDER_LOCAL_APPDATA)) {
        std::string folder = appdata;
        SysFreeString(appdata);
        // back() needs a non-empty string, which holds because shell_folder_path returns null for
        // an empty path.
        if (folder.back() != '/' && folder.back() != '\\') folder += PLATFORM_PATH_SEPARATOR;
        folder += "wystane";
        folder += PLATFORM_PATH_SEPARATOR;
        // A path that is too long is not cut, which would name a different folder. user_folder
        // stays empty instead, and the INI path falls back to the program folder.
        if (folder.size() <= size_t(PATH_MAX_CHARS)) {
            copy_path(settings->user_folder, folder.c_str());
            // Made whether or not the INI file is later taken from it; a
            // failure is not reported.
            if (!directory_exists(settings->user_folder)) make_directories(settings->user_folder);
        }
    }

    settings->program_folder[0] = 0;
    if (char* module = get_module_directory(nullptr)) {
        full_path(module, settings->program_folder);
        free_dynamic(&module);
        append_separator(settings->program_folder, PLATFORM_PATH_SEPARATOR);
    }

    std::string beside_program = std::string(settings->program_folder) + HOST_INI_NAME;
    // The user folder's path is chosen even when no INI file exists there yet. If the program
    // folder is unknown, the first candidate is the bare file name, relative to the current
    // directory.
    if (file_exists(beside_program.c_str()) || !settings->user_folder[0]) {
        copy_path(settings->ini_path, beside_program.c_str());
    } else {
        copy_path(settings->ini_path, (std::string(settings->user_folder) + HOST_INI_NAME).c_str());
    }
}

void host_read_ini(HostSettings* settings) {
    const char* ini = settings->ini_path;
    ini_read_bool(ini, HOST_INI_SECTION, "Silent", &settings->silent);
    ini_read_bool(ini, HOST_INI_SECTION, "Status", &settings->status);
    ini_read_bool(ini, HOST_INI_SECTION, "NoOpenSignal", &settings->no_open_signal);
    ini_read_bool(ini, HOST_INI_SECTION, "ShowDemo", &settings->show_demo);
    for (int slot = 0; slot < HOST_PATH_SLOTS; ++slot) {
        char value[INI_VALUE_BUFFER];
        // Emptied before the read, so every early continue below leaves the slot unconfigured.
        settings->paths[slot][0] = 0;
        if (!ini_read_string(value, ini, HOST_INI_SECTION, host_path_keys[slot]) || !value[0]) continue;
        char* text = nullptr;
        // The value is moved to a heap string because expand_env_vars may free and rebuild the
        // text it is given.
        strcat_dynamic(&text, value, 0);
        // Expansion comes before the slash change, so backslashes inside a variable's value are
        // turned too: with TEMP set to C:\Tmp, "%TEMP%\a.wav" becomes "C:/Tmp/a.wav".
        expand_env_vars(&text);
        if (!text) continue;
        // Every backslash becomes "/" on every system, as the INI file's
        // help recommends writing them: both systems read "/" in paths.
        for (char* p = text; *p; ++p)
            if (*p == '\\') *p = '/';
        copy_path(settings->paths[slot], text);
        free_dynamic(&text);
    }
}

// Works in one pass, and inserted values are not scanned again, so a "%" inside a value stays.
// With X set to 1, "a%X%b%" gives "a1b": "a" is copied, X is replaced, "b" is copied and the last
// "%" is dropped. The text may move to a new block, so other pointers to the old one must not be
// used afterwards.
char* expand_env_vars(char** text) {
    if (!text || !*text) return text ? *text : nullptr;
    const char* s = *text;
    std::string out;
    int references = 0;
    size_t i = 0;
    const size_t n = std::strlen(s);
    while (i < n) {
        const char* percent = std::strchr(s + i, '%');
        if (!percent || references >= MAX_ENV_REFERENCES) {
            out.append(s + i);
            break;
        }
        out.append(s + i, size_t(percent - (s + i)));
        // Counts each opening "%", including those of "%%" and a lone "%", towards the limit.
        ++references;
        const char* close = std::strchr(percent + 1, '%');
        if (!close) {
            // A lone "%" is dropped; the text after it stays.
            i = size_t(percent - s) + 1;
            continue;
        }
        std::string name(percent + 1, size_t(close - percent - 1));
        if (!name.empty()) {
            // The exact spelling is tried first, so it wins where names differing only in case can
            // exist side by side.
            const char* value = std::getenv(name.c_str());
            if (!value) value = platform_getenv_nocase(name.c_str());
            if (value) out.append(value);
        }
        i = size_t(close - s) + 1;
    }
    // A text of just "%NOPE%", with NOPE unset, is therefore returned unexpanded.
    if (out.empty()) return *text;
    // The old block can go now, since the result was collected in a separate string.
    free_dynamic(text);
    strcat_dynamic(text, out.c_str(), 0);
    return *text;
}

void host_print_configuration(const HostSettings* settings) {
    set_text_attribute(YELLOW);
    std::printf("Program Configuration v1.06 14th May 2023\r\n");
    set_text_attribute(GREY);
    print_dashes();
    std::printf("Application path:          %s\r\n", settings->program_folder);
    std::printf("Configuration (INI) file:  %s\r\n", settings->ini_path);
    print_dashes();
    std::printf("Cmd Arg       INI Option   Value\r\n");
    print_dashes();
    // These values come from the INI file alone: the switch scan does not record /silent, /status,
    // /noopen or /demo.
    std::printf("/SILENT       Silent       %s\r\n", truth(settings->silent));
    std::printf("/STATUS       Status       %s\r\n", truth(settings->status));
    std::printf("/NOOPEN       NoOpenSignal %s\r\n", truth(settings->no_open_signal));
    std::printf("/DEMO         ShowDemo     %s\r\n", truth(settings->show_demo));
    // Each row carries its own slot number, so the display order is free to differ from the slot
    // order.
    static const struct {
        const char* label;
        int slot;
    } rows[] = {
        {"/SCRIPT       Script       ", HOST_SCRIPT},       {"/SOUNDANNUN   SoundAnnun   ", HOST_SOUND_ANNUN},
        {"/SOUNDCIRCD   SoundCircD   ", HOST_SOUND_CIRCD},  {"/SOUNDCIRCW   SoundCircW   ", HOST_SOUND_CIRCW},
        {"/SOUNDLEFT    SoundLeft    ", HOST_SOUND_LEFT},   {"/SOUNDRIGHT   SoundRight   ", HOST_SOUND_RIGHT},
        {"/SOUNDNORMAL  SoundNormal  ", HOST_SOUND_NORMAL}, {"/SOUNDREVERSE SoundReverse ", HOST_SOUND_REVERSE},
    };
    for (const auto& row : rows) {
        const char* path = settings->paths[row.slot];
        // An empty path is not missing but "Unconfigured", and prints in grey. Red marks a path
        // that is set but has no file behind it.
        const bool missing = path[0] && !file_exists(path);
        if (missing) set_text_attribute(RED);
        std::printf("%s%s\r\n", row.label, path[0] ? path : "Unconfigured");
        if (missing) set_text_attribute(GREY);
    }
    print_dashes();
    std::fflush(stdout);
}

// With argv of "wystane" and "/echo", Silent true and Script set to "a.txt", the vector is
// wystane.exe, wystane, /echo, /silent, /script, a.txt, and the count is 6.
char** host_build_script_arguments(int argc, char** argv, const HostSettings* settings, int* count) {
    char** vector = nullptr;
    int n = 0;
    auto add = [&](const char* word) {
        // argv_append takes an array of words, so the single word is wrapped in one; the vector
        // goes in by address and the new length comes back.
        char* one[1] = {const_cast<char*>(word)};
        n = argv_append(&vector, n, one, 1, 0);
    };
    add("wystane.exe");
    for (int i = 0; i < argc; ++i) add(argv[i] ? argv[i] : "");
    if (settings->silent) add("/silent");
    if (settings->status) add("/status");
    if (settings->no_open_signal) add("/noopen");
    if (settings->show_demo) add("/demo");
    for (int slot = 0; slot < HOST_PATH_SLOTS; ++slot) {
        // Skipping an empty slot keeps a switch from being added without its path.
        if (!settings->paths[slot][0]) continue;
        add(host_path_switches[slot]);
        add(settings->paths[slot]);
    }
    *count = n;
    return vector;
}

// Both steps work through the pointer and may change the text. On failure the number rewrite is
// skipped and the caller still has to free *script, as main does.
bool host_prepare_script(char** script) {
    if (yarelPreprocess(script, "", 1, 0, 0) < 1) return false;
    yarelConvertNumberLiterals(script);
    return true;
}

// The whole text must be digits, so "-1" and " 5" are refused, while "007" gives 7. *seed is
// written only on success.
bool host_seed_from_environment(uint32_t* seed) {
    const char* text = std::getenv("WYSTANE_SEED");
    if (!text || !*text) return false;
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        // Checking after every digit also keeps the 64-bit sum from overflowing, however long the
        // text: "4294967296" is refused at its last digit.
        if (value > 0xFFFFFFFFu) return false;
    }
    *seed = static_cast<uint32_t>(value);
    return true;
}
