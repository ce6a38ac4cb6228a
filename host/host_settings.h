// The program's start-up settings: the two passes over the command line, the
// INI file wystane.ini and where it is looked for, the configuration table
// of /config and /info, the expansion of %NAME% references and the
// argument vector handed to the simulation script. main() keeps one
// HostSettings of its own; nothing here is global.
#pragma once

#include <cstdint>

#include "support/paths_files.h"

// The screensaver's description, as the system's screensaver settings show it.
extern const char* const HOST_SCREENSAVER_DESCRIPTION;  // "Wystane Signalbox Screensaver"

// The INI file's name and its section.
extern const char* const HOST_INI_NAME;     // "wystane.ini"
extern const char* const HOST_INI_SECTION;  // "Config"

// The eight path settings, in their slot order.
enum HostPathSlot {
    HOST_SCRIPT = 0,
    HOST_SOUND_LEFT,
    HOST_SOUND_RIGHT,
    HOST_SOUND_NORMAL,
    HOST_SOUND_REVERSE,
    HOST_SOUND_ANNUN,
    HOST_SOUND_CIRCD,
    HOST_SOUND_CIRCW,
    HOST_PATH_SLOTS
};
// INI keys and script switches of the slots, in slot order.
extern const char* const host_path_keys[HOST_PATH_SLOTS];
extern const char* const host_path_switches[HOST_PATH_SLOTS];

// Most plain (not "/") arguments accepted.
constexpr int HOST_MAX_PLAIN_ARGUMENTS = 10;

struct HostSettings {
    int16_t echo;          // "/echo"
    int16_t show_config;   // "/config" or "/info"
    int silent;            // the four INI booleans, 0 unless read as true
    int status;
    int no_open_signal;
    int show_demo;
    char paths[HOST_PATH_SLOTS][PATH_BUFFER_SIZE];  // "" when not configured
    char program_folder[PATH_BUFFER_SIZE];          // with a trailing separator, or ""
    char user_folder[PATH_BUFFER_SIZE];             // with a trailing separator, or ""
    char ini_path[PATH_BUFFER_SIZE];
    char* plain_arguments[HOST_MAX_PLAIN_ARGUMENTS];  // filled, never read
};

// What the second pass over the arguments decided.
enum HostArgumentVerdict {
    HOST_ARGUMENTS_OK = 0,    // go on
    HOST_ARGUMENTS_HELP,      // "/?" was found: show the help
    HOST_ARGUMENTS_QUOTE,     // an argument holds a double quote (message printed)
    HOST_ARGUMENTS_TOO_MANY,  // an eleventh plain argument (message printed)
};
// Exit codes of the two failures.
constexpr int HOST_EXIT_QUOTE = 4;
constexpr int HOST_EXIT_TOO_MANY = 1;

// Zeroes the settings.
void host_settings_clear(HostSettings* settings);

// The seed that WYSTANE_SEED gives (a decimal number from 0 to 4294967295),
// so that a test can replay one run's random choices; false when the
// setting is absent or no such number, and the run is seeded from the time.
bool host_seed_from_environment(uint32_t* seed);

// First pass over argv[1..]: "/debug" (accepted), "/echo", "/config" and
// "/info", compared without regard to case.
void host_scan_switches(int argc, char** argv, HostSettings* settings);

// Second pass over argv[1..], in order: a double quote, the eleventh plain
// argument (both print their message on standard output, ending in LF),
// then "/?". The first of these found decides.
HostArgumentVerdict host_check_arguments(int argc, char** argv, HostSettings* settings);

// The path of a special folder; only 28 (the user's local application data)
// is known. A system string (free it with SysFreeString), or null when the
// folder is unknown or empty.
char* shell_folder_path(int folder_id);

// Finds the folders and the INI path: the program folder's wystane.ini when
// it exists, else the one in the user folder (<local app data>/wystane/,
// created when missing) when that folder is known, else the program
// folder's path again.
void host_locate_ini(HostSettings* settings);

// Reads the four booleans and the eight paths of section "Config" of the
// INI path. Paths have %NAME% references expanded and every backslash
// turned into "/".
void host_read_ini(HostSettings* settings);

// Replaces every %NAME% in the heap string *text by the value of the
// environment variable NAME; an unset name, "%%" and a "%" without its
// closing "%" are removed. At most 10000 references; the rest is copied
// unchanged. When nothing at all is left, the text stays as it was.
// Returns *text.
char* expand_env_vars(char** text);

// Prints the configuration table on standard output (lines end CR LF).
void host_print_configuration(const HostSettings* settings);

// The script's argument vector: "wystane.exe", every process argument
// (argv[0] included), the INI booleans as switches, then a switch and its
// path for each configured path slot. A string array of *count entries
// (free it with argv_free).
char** host_build_script_arguments(int argc, char** argv, const HostSettings* settings, int* count);

// Runs the preprocessor (empty source name, #if evaluated) and then the
// number-literal rewrite over the heap string *script. False when the
// preprocessor's result is below 1 (an error or #exit).
bool host_prepare_script(char** script);
