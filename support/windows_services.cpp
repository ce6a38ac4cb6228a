// Wrappers over the system services: error texts, rights, the clipboard
// (the system's, or a plain text held by this process where there is no
// shared one), the network, sound, process memory, shortcuts, the folder
// dialog (a console prompt where there are no windows) and GUID texts.
#include "support/windows_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/accounts.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/last_error.h"
#include "platform/shell_links.h"
#include "platform/sound.h"
#include "platform/system_errors.h"
#include "platform/system_info.h"
#include "platform/window_messages.h"
#include "support/console.h"
#include "support/paths_files.h"
#include "support/strings.h"
#include "support/support_state.h"
#include "support/system_strings.h"
#include "support/windows_version.h"

namespace {

// The clipboard where the system has no shared one: one plain text, or
// nothing at all.
std::string& clipboard_text = supportState.clipboard_text;
// Turns true in clipboard_set_text and false in clipboard_clear. Since the setter refuses empty
// texts, a true flag goes with a non-empty clipboard_text, and clipboard_is_empty can rely on the
// flag alone.
bool& clipboard_holds_text = supportState.clipboard_holds_text;

// Result comes from malloc and is released with free, not SysFreeString. A null source gives an
// empty heap string, so null means the allocation failed.
char* heap_copy(const char* s) {
    if (!s) s = "";
    size_t n = std::strlen(s);
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out) std::memcpy(out, s, n + 1);
    return out;
}

// Nulling the pointer lets the record-freeing functions below run twice on the same record.
void free_text(char** s) {
    std::free(*s);
    *s = nullptr;
}

}  // namespace

// ---- Errors ----

char* error_message_text(uint32_t code) {
    // Code 0 stands for the calling thread's last error, so a caller cannot ask for the text of
    // code 0 itself.
    if (code == 0) code = get_last_error();
    const char* text = platform_error_text(code);
    if (text && *text) {
        // The loop strips line ends and full stops in any mix: "Access is denied.\r\n" becomes
        // "Access is denied". A text made of nothing else ends up empty and counts as no text.
        std::string s = text;
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == '.')) s.pop_back();
        if (!s.empty()) return heap_copy(s.c_str());
    }
    if (code == 12003) return heap_copy("Internet extended error");
    return nullptr;
}

void report_last_error(const char* message, int16_t show) {
    // Read before anything else, because later calls may overwrite the last error.
    uint32_t code = get_last_error();
    char* text = error_message_text(code);
    if (show) {
        char box[256];
        std::snprintf(box, sizeof box, "%s: (GetLastError: %u)", message ? message : "", unsigned(code));
        // The error text goes in as the caption and the caller's message with the code as the
        // body. With no error text the caption is empty.
        message_box(box, text ? text : "", 0x40);
    } else {
        std::string s = text ? text : "";
        while (!s.empty() && (s.back() == '\n' || s.back() == '.')) s.pop_back();
        // The code is printed signed here but unsigned in the box: 0x80004005 shows as -2147467259
        // here and as 2147500037 there.
        std::printf("GetLastError(%d) [%s]\n", int32_t(code), s.c_str());
        std::fflush(stdout);
    }
    std::free(text);
}

// Without dialogs the text goes to standard output and nobody is asked; the return value is a
// fixed answer chosen from the button set.
int message_box(const char* text, const char* caption, uint32_t flags) {
    if (platform_dialogs_available()) return platform_message_box(nullptr, text, caption, flags);
    // A box without a title shows its text alone.
    if (caption && *caption) std::printf("%s: %s\r\n", caption, text ? text : "");
    else std::printf("%s\r\n", text ? text : "");
    std::fflush(stdout);
    // Only the low four bits name the button set; icon bits are masked off. Flags 0x24 give 4 and
    // so answer 7, while 0x40 gives 0 and answers 1.
    switch (flags & 0x0F) {
    case 0: return 1;  // OK
    case 2: return 5;  // Abort, Retry, Ignore: Ignore
    case 4: return 7;  // Yes, No: No
    default: return 2; // the others have Cancel
    }
}

// ---- Messages and keys ----

void pump_messages() { platform_pump_messages(); }

// Systems from version 5 on copy the whole screen for the key alone; older
// ones are asked for the active window with Alt.
void press_print_screen() { platform_press_print_screen(os_major_version() >= 5); }

// ---- Accounts and rights ----

char* account_sid_string(const char* account) {
    char sid[1024];
    if (!account || !platform_account_sid(account, sid, sizeof sid)) return nullptr;
    return heap_copy(sid);
}

int16_t token_is_elevated() { return platform_is_elevated() ? 1 : 0; }

int16_t token_is_admin() { return platform_is_admin() ? 1 : 0; }

// Builds one command line from the words after words[0], each quoted and followed by a blank, and
// returns its length. The words {"p", "a b", "", "c"} give "a b" "c" with a trailing blank, length
// 10. Null and empty words are dropped.
int elevation_parameters(int count, char** words, char* out) {
    if (!out) return 0;
    constexpr size_t LIMIT = 2048;
    size_t n = 0;
    out[0] = 0;
    auto add = [&](const char* s, size_t len) {
        // Text past 2048 characters is cut off. The terminator comes on top of that, so out must
        // hold 2049 bytes, as params in elevate_self does.
        size_t room = LIMIT - n;
        if (len > room) len = room;
        std::memcpy(out + n, s, len);
        n += len;
        out[n] = 0;
    };
    for (int i = 1; words && i < count; ++i) {
        if (!words[i] || !*words[i]) continue;
        add("\"", 1);
        add(words[i], std::strlen(words[i]));
        add("\" ", 2);
    }
    return int(n);
}

// Returns 1 both when the process is already elevated, where nothing is started, and when the
// elevated start succeeds. A caller that must tell these apart has to ask token_is_elevated first.
int16_t elevate_self(void* owner, int count, char** words) {
    reset_text_colour();
    if (token_is_elevated()) return 1;
    char params[2049];
    elevation_parameters(count, words, params);
    return platform_run_elevated(owner, count > 0 && words ? params : nullptr) ? 1 : 0;
}

// ---- Clipboard ----

char* clipboard_get_text() {
    if (platform_clipboard_shared()) {
        size_t length = 0;
        char* text = platform_clipboard_text(&length);
        char* copy = text ? SysAllocStringByteLen(text, uint32_t(length)) : nullptr;
        std::free(text);
        return copy;
    }
    if (!clipboard_holds_text || clipboard_text.empty()) return nullptr;
    return SysAllocStringByteLen(clipboard_text.data(), uint32_t(clipboard_text.size()));
}

// A null or empty text returns 0 and leaves the clipboard as it was; emptying it is the job of
// clipboard_clear. Appending to an empty private clipboard simply stores the text.
int16_t clipboard_set_text(const char* text, int16_t append) {
    if (!text || !*text) return 0;
    if (platform_clipboard_shared()) return platform_clipboard_put(text, std::strlen(text), append != 0) ? 1 : 0;
    if (append && clipboard_holds_text && !clipboard_text.empty()) {
        clipboard_text += text;
    } else {
        clipboard_text = text;
    }
    clipboard_holds_text = true;
    return 1;
}

int16_t clipboard_clear() {
    if (platform_clipboard_shared()) return platform_clipboard_empty() ? 1 : 0;
    clipboard_text.clear();
    clipboard_holds_text = false;
    return 1;
}

int16_t clipboard_is_empty() {
    if (platform_clipboard_shared()) return platform_clipboard_is_empty() ? 1 : 0;
    return clipboard_holds_text ? 0 : 1;
}

// ---- Network ----

int get_network_params(NetworkParams* params, int) {
    if (!params) return NETWORK_NULL_RECORD;
    // Zeroing comes before the first call that can fail, so free_network_params can take the
    // record after a failure too. It also drops old pointers, so a record that was filled before
    // must be freed first.
    std::memset(params, 0, sizeof *params);
    char buf[256];
    if (!platform_host_name(buf, sizeof buf)) return NETWORK_PARAMS_FAILED;
    params->host_name = heap_copy(buf);
    platform_domain_name(buf, sizeof buf);
    params->domain_name = heap_copy(buf);
    char** dns[3] = {&params->dns1, &params->dns2, &params->dns3};
    for (int i = 0; i < 3; ++i)
        if (platform_dns_server(i, buf, sizeof buf)) *dns[i] = heap_copy(buf);
    params->dns_enabled = params->dns1 ? 1 : 0;
    return NETWORK_DONE;
}

// Fills in the adapter count, and with select non-zero also the details of adapter n, counted from
// 0. An n out of range still returns NETWORK_DONE, with the detail fields left zero.
int get_adapter_info(AdapterInfo* info, int16_t n, int16_t select) {
    if (!info) return NETWORK_NULL_RECORD;
    std::memset(info, 0, sizeof *info);
    int count = platform_list_adapters(nullptr, 0);
    if (count < 0) return NETWORK_ADAPTERS_FAILED;
    info->adapter_count = int16_t(count > 32767 ? 32767 : count);
    if (!select || n < 0 || n >= count) return NETWORK_DONE;
    platform_adapter* list = static_cast<platform_adapter*>(std::calloc(size_t(count), sizeof(platform_adapter)));
    if (!list) return NETWORK_ADAPTERS_FAILED;
    int got = platform_list_adapters(list, count);
    // The list is fetched separately from the count and may come back shorter, so n is checked
    // again before list[n] is read.
    if (got <= n) {
        std::free(list);
        return NETWORK_DONE;
    }
    const platform_adapter& a = list[n];
    info->adapter_index = a.index;
    info->adapter_name = heap_copy(a.name);
    // A second copy of the name, not a shared pointer, because free_adapter_info frees both
    // fields.
    info->description = heap_copy(a.name);
    size_t plain = 0, dashed = 0;
    // Writes the address in two forms: bytes 0x00 and 0x1A become "001A" and "00-1A". Each write
    // leaves the last byte of its array for the terminator, so a long address is cut.
    for (int i = 0; i < a.hardware_length; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%.2X", a.hardware[i]);
        for (int k = 0; k < 2; ++k) {
            if (plain < sizeof info->mac - 1) info->mac[plain++] = hex[k];
            if (dashed < sizeof info->mac_dashed - 1) info->mac_dashed[dashed++] = hex[k];
        }
        if (i + 1 < a.hardware_length && dashed < sizeof info->mac_dashed - 1) info->mac_dashed[dashed++] = '-';
    }
    info->mac[plain] = 0;
    info->mac_dashed[dashed] = 0;
    info->adapter_type = int16_t(a.type);
    info->ip_address = heap_copy(a.ip_address);
    info->ip_mask = heap_copy(a.ip_mask);
    info->gateway = heap_copy(a.gateway);
    std::free(list);
    return NETWORK_DONE;
}

int network_adapter_count() {
    AdapterInfo info;
    // With select 0 no texts are allocated. A failed query counts as 0 adapters.
    int count = get_adapter_info(&info, 0, 0) == NETWORK_DONE ? info.adapter_count : 0;
    free_adapter_info(&info);
    return count;
}

void free_network_params(NetworkParams* p) {
    if (!p) return;
    free_text(&p->host_name);
    free_text(&p->domain_name);
    free_text(&p->dns1);
    free_text(&p->dns2);
    free_text(&p->dns3);
    p->node_type = p->routing_enabled = p->proxy_enabled = p->dns_enabled = 0;
}

// The record must have been zeroed or filled by get_adapter_info, since every text pointer is
// freed. Those that function never sets are still null, which free accepts.
void free_adapter_info(AdapterInfo* a) {
    if (!a) return;
    char** texts[] = {&a->ip_address, &a->ip_mask, &a->adapter_name, &a->description, &a->gateway,
                      &a->dhcp_server, &a->primary_wins, &a->secondary_wins};
    for (char** t : texts) free_text(t);
    a->adapter_count = 0;
    a->adapter_index = 0;
    a->adapter_type = 0;
    a->dhcp_enabled = 0;
    a->have_wins = 0;
    a->lease_obtained = a->lease_expires = 0;
    a->mac[0] = 0;
    a->mac_dashed[0] = 0;
}

// ---- Sound ----

int16_t play_wave(const char* name_or_image, int16_t loop, int16_t is_file) {
    // An empty name is the stop request that stop_sound uses. It returns 0, the same as a failure
    // to play.
    if (!name_or_image || !*name_or_image) {
        platform_sound_stop();
        return 0;
    }
    if (is_file) return platform_sound_play_file(name_or_image, loop != 0) ? 1 : 0;
    // An image carries its length in its RIFF header. The tag is compared
    // as text, so a short name that is no image is never read past its end.
    if (std::strncmp(name_or_image, "RIFF", 4) != 0) return 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(name_or_image);
    // The length is little-endian and leaves out the 8 bytes of tag and length field. Bytes 24 08
    // 00 00 (hex) give 2084, so 2092 bytes are played.
    uint32_t size = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    // The bound keeps size + 8 below 2^31.
    if (size > 0x7ffffff0u) return 0;
    return play_wave_image(name_or_image, size + 8, loop);
}

int16_t play_wave_image(const void* image, uint32_t size, int16_t loop) {
    if (!image || size == 0) {
        platform_sound_stop();
        return 0;
    }
    return platform_sound_play_memory(image, size, loop != 0) ? 1 : 0;
}

int16_t stop_sound() {
    play_wave(nullptr, 0, 0);
    return 0;
}

// ---- Process memory ----

int64_t process_memory_used(int32_t pid) {
    // Process 0 is refused here with -3, while private_working_set_kb accepts it and reports
    // failure as 0. The units differ as well: bytes here, kilobytes there.
    if (pid <= 0) return -3;
    int64_t bytes = platform_process_resident_bytes(pid);
    return bytes < 0 ? -3 : bytes;
}

int64_t private_working_set_kb(int32_t pid) {
    if (pid < 0) return 0;
    int64_t kb = platform_process_private_kb(pid);
    return kb < 0 ? 0 : kb;
}

// ---- Shortcuts, folders, GUIDs ----

char* resolve_shortcut(const char* path) {
    if (!path || !*path || !file_exists(path)) return nullptr;
    char target[PATH_BUFFER_SIZE];
    if (!platform_shortcut_target(path, target, sizeof target)) return nullptr;
    return SysAllocStringByteLen(target, uint32_t(std::strlen(target)));
}

// Returns 1 only when the whole target fits: a target of 4 characters needs size 5. In the other
// cases with a usable buffer, out is left as an empty string.
int16_t shortcut_target(const char* path, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (!path || !*path) return 0;
    char extension[PATH_BUFFER_SIZE];
    path_extension(path, extension);
    if (!equals_nocase_ascii(extension, ".lnk")) return 0;
    char* target = resolve_shortcut(path);
    if (!target) return 0;
    // Copied only when it fits with its terminator.
    const size_t n = std::strlen(target);
    const bool fits = n < size_t(size);
    if (fits) std::memcpy(out, target, n + 1);
    SysFreeString(target);
    return fits ? 1 : 0;
}

char* browse_for_folder(void* owner, uint32_t flags, const char* start_folder, const char* title) {
    if (platform_dialogs_available()) {
        char folder[PATH_BUFFER_SIZE];
        if (!platform_folder_dialog(owner, flags, start_folder, title && *title ? title : "Select a folder", folder,
                                    sizeof folder))
            return nullptr;
        return SysAllocStringByteLen(folder, uint32_t(std::strlen(folder)));
    }
    std::string label = std::string(title && *title ? title : "Select a folder") + ": ";
    char folder[256];
    // The limit of 255 leaves one byte of folder for the terminator. An empty answer counts as a
    // cancelled dialog and gives null.
    if (!console_prompt_line(label.c_str(), start_folder, folder, 255, 0) || !*folder) return nullptr;
    return SysAllocStringByteLen(folder, uint32_t(std::strlen(folder)));
}

char* new_guid_text() {
    unsigned char b[16];
    if (!platform_random_bytes(b, sizeof b)) return nullptr;
    // Fixes the version digit and keeps the low four bits random: 0xAB becomes 0x4B. The next line
    // sets the top two bits of b[8] to 10, so 0xFF becomes 0xBF.
    b[6] = uint8_t((b[6] & 0x0F) | 0x40);  // random (version 4) layout
    b[8] = uint8_t((b[8] & 0x3F) | 0x80);
    uint32_t d1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    unsigned d2 = unsigned(b[4]) << 8 | b[5];
    unsigned d3 = unsigned(b[6]) << 8 | b[7];
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", unsigned(d1), d2, d3,
                  b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    // The text has 36 characters, in upper case and without braces. Unlike the folder and shortcut
    // results it is a plain heap string, released with free.
    return heap_copy(text);
}
