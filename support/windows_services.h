// Careful wrappers over the system services the system commands and the
// `info` command use: error texts, the message pump, account identifiers,
// elevation, the clipboard, network parameters and adapters, sound,
// process memory, shortcuts, the folder dialog and GUID texts. Each returns
// a plain value and prints nothing (except report_last_error).
//
// Truth values are 16-bit, 1 for true. Heap strings belong to the caller
// (free_dynamic); system strings (support/system_strings.h) are released
// with SysFreeString.
#pragma once

#include <cstdint>

// ---- Errors ----

// Reports the last system error: with show, a message box with the text
// "%s: (GetLastError: %lu)" and the system text as its caption; without,
// "GetLastError(%li) [%s]\n" on standard output.
void report_last_error(const char* message, int16_t show);
// The system text of code (0: the last error) in a new heap string, null
// when there is none (12003: "Internet extended error").
char* error_message_text(uint32_t code);

// A message box. This system has no windows: the caption and the text are
// written to standard output as "caption: text\r\n"; the answer is the
// button that ends the box by default (OK 1 for an OK box; Cancel 2, No 7
// or Ignore 5 for boxes that have them).
int message_box(const char* text, const char* caption, uint32_t flags);

// ---- Messages and keys ----

// Dispatches pending window messages (there are none here).
void pump_messages();
// Synthesises a Print Screen key press (no such service here: nothing).
void press_print_screen();

// ---- Accounts and rights ----

// The string form of an account's security identifier; no such service
// here, null.
char* account_sid_string(const char* account);
// Effective user root.
int16_t token_is_elevated();
// Root, or a member of the groups root, sudo, wheel or admin.
int16_t token_is_admin();
// The parameter text of the elevated restart: words 1..count-1, each
// non-empty one written "\"word\" " (at most 2048 characters, the rest cut).
// out needs 2049 bytes; returns the length.
int elevation_parameters(int count, char** words, char* out);
// True when already elevated; otherwise the elevated restart is asked for,
// which this system cannot do: false.
int16_t elevate_self(void* owner, int count, char** words);

// ---- Clipboard (plain text, held by the process) ----

char* clipboard_get_text();
int16_t clipboard_set_text(const char* text, int16_t append);
int16_t clipboard_clear();
int16_t clipboard_is_empty();

// ---- Network ----

struct NetworkParams {
    char* host_name;
    char* domain_name;
    char* dns1;
    char* dns2;
    char* dns3;
    int32_t node_type;
    int32_t routing_enabled;
    int32_t proxy_enabled;
    int32_t dns_enabled;
};

struct AdapterInfo {
    char* ip_address;
    char* ip_mask;
    int16_t adapter_count;
    int32_t adapter_index;
    char* adapter_name;
    char* description;
    char mac[13];        // hexadecimal digits, no separators
    char mac_dashed[18]; // with dashes
    int16_t adapter_type;
    char* gateway;
    uint32_t dhcp_enabled;
    char* dhcp_server;
    int32_t have_wins;
    char* primary_wins;
    char* secondary_wins;
    int32_t lease_obtained;
    int32_t lease_expires;
};

// Status codes of the network routines.
constexpr int NETWORK_DONE = 0;
constexpr int NETWORK_NULL_RECORD = 1;
constexpr int NETWORK_NOT_AVAILABLE = 2;
constexpr int NETWORK_PARAMS_FAILED = 4;
constexpr int NETWORK_ADAPTERS_FAILED = 5;

int get_network_params(NetworkParams* params, int unused);
int get_adapter_info(AdapterInfo* info, int16_t n, int16_t select);
int network_adapter_count();
void free_network_params(NetworkParams* params);
void free_adapter_info(AdapterInfo* info);

// ---- Sound ----

// Plays a WAV file (is_file) or a WAV image (its bytes begin with the RIFF
// header and carry their own length) asynchronously, looping when asked;
// true when playback started. A null or empty name stops any sound and
// gives false.
int16_t play_wave(const char* name_or_image, int16_t loop, int16_t is_file);
// Same for an image of a known size.
int16_t play_wave_image(const void* image, uint32_t size, int16_t loop);
// Stops any sound; 0.
int16_t stop_sound();

// ---- Process memory ----

// Resident bytes of a process; -3 when it cannot be read (0 and negative
// ids name no process).
int64_t process_memory_used(int32_t pid);
// Private resident memory in KB (0: this process); 0 when it cannot be read.
int64_t private_working_set_kb(int32_t pid);

// ---- Shortcuts, folders, GUIDs ----

// Shortcut files: no such service here; null / false.
char* resolve_shortcut(const char* path);
int16_t shortcut_target(const char* path, char* out, int size);
// The folder dialog: a console prompt while standard input is a terminal,
// else cancelled (null). A system string.
char* browse_for_folder(void* owner, uint32_t flags, const char* start_folder, const char* title);
// A new random GUID as 36 upper-case characters; null when no random bytes.
char* new_guid_text();
