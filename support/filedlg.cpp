// The open and save file dialogs: the system's, or console prompts where
// there are no windows.
#include "support/filedlg.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dialogs.h"
#include "platform/filesystem.h"
#include "support/console.h"
#include "support/system_strings.h"

namespace {

// One name and mask pair of 21 characters; the last "|" leaves an empty name, which ends the list
// for file_dialog_filter_entries.
const char ALL_FILES[] = "All Files (*.*)|*.*||";

// An empty result means the platform call failed; ask_path then leaves a relative name as it was
// typed.
std::string current_folder() {
    char folder[4096];
    return platform_current_directory(folder, sizeof folder) ? std::string(folder) : std::string();
}

// The length is passed in bytes, so the text is copied as it stands, without conversion to wide
// characters.
char* system_copy(const std::string& s) { return SysAllocStringByteLen(s.data(), uint32_t(s.size())); }

// Shows the dialog's prompt; the entered path joined to the folder when
// relative, or "" when cancelled or empty.
std::string ask_path(const char* filter, const char* title, const char* initial_folder, const char* start_name) {
    char built[FILE_DIALOG_FILTER_MAX + 1];
    build_dialog_filter(filter, built);
    std::string folder = initial_folder && *initial_folder ? initial_folder : current_folder();
    // Leaves before anything is printed; the callers take the empty path as a cancelled dialog.
    if (console_keyboard_closed()) return "";
    char* storage = nullptr;
    const char* names[32];
    const char* masks[32];
    int n = file_dialog_filter_entries(built, &storage, names, masks, 32);
    std::string types;
    // The names point into storage, so they are copied into types before it is freed.
    for (int i = 0; i < n; ++i) types += std::string(i ? ", " : "") + names[i];
    std::free(storage);
    console_printf("%s\r\nFolder: %s\r\nTypes: %s\r\n", title, folder.c_str(), types.c_str());
    char name[256];
    if (!console_prompt_line("File name: ", start_name, name, 255, 0) || !*name) return "";
    std::string path = name;
    // A leading slash, backslash or drive colon marks a path that stands alone; otherwise "a.txt"
    // in "/home/u" becomes "/home/u/a.txt", with a separator added only when the folder lacks one.
    if (path[0] != '/' && path[0] != '\\' && !(path.size() > 1 && path[1] == ':')) {
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
        path = folder + path;
    }
    return path;
}

// The system's dialog: the built filter with every "|" turned into the
// NUL the dialog expects (the text ends in two NULs), the title and folder
// given or their defaults, the explorer style added; the chosen path, or
// "" when cancelled or empty.
std::string system_dialog(bool save, void* owner, const char* filter, const char* title, const char* initial_folder,
                          int16_t flags) {
    char built[FILE_DIALOG_FILTER_MAX + 2];
    const int n = build_dialog_filter(filter, built);
    // The builder's terminator is at n, and this is the second NUL. With n at its limit of 260 it
    // lands at 261, the last byte of built.
    built[n + 1] = 0;
    for (int i = 0; i < n; ++i)
        if (built[i] == '|') built[i] = 0;
    std::string folder = initial_folder && *initial_folder ? initial_folder : current_folder();
    char name[261] = "";
    // Going through uint16_t stops sign extension: flags of 0x8000 would otherwise become
    // 0xFFFF8000 and switch on unrelated high bits.
    const uint32_t all_flags = OFN_EXPLORER | uint32_t(uint16_t(flags));
    if (!platform_file_dialog(save, owner, built, title, folder.c_str(), all_flags, name, sizeof name)) return "";
    return name;
}

}  // namespace

int build_dialog_filter(const char* filter, char* out) {
    if (!out) return 0;
    std::string text;
    const char* f = filter ? filter : "";
    // One "|" anywhere means the caller already wrote pairs, so commas are then left alone.
    if (std::strchr(f, '|')) {
        text = f;
    } else {
        const char* p = f;
        while (*p) {
            const char* comma = std::strchr(p, ',');
            std::string mask = comma ? std::string(p, size_t(comma - p)) : std::string(p);
            // "*.c,,*.h" gives "*.c|*.c|*.h|*.h|": an empty mask is passed over, since an empty
            // name would end the list early.
            if (!mask.empty()) text += mask + "|" + mask + "|";
            if (!comma) break;
            p = comma + 1;
        }
    }
    if (text.size() > size_t(FILE_DIALOG_FILTER_MAX)) text.resize(FILE_DIALOG_FILTER_MAX);
    if (!text.empty() && text.back() != '|' && text.size() < size_t(FILE_DIALOG_FILTER_MAX)) text += '|';
    // At most 238 characters plus these 21 make 259, so the addition fits whole within the limit
    // of 260.
    if (text.size() < 239) text += ALL_FILES;
    if (text.size() > size_t(FILE_DIALOG_FILTER_MAX)) text.resize(FILE_DIALOG_FILTER_MAX);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return int(text.size());
}

// Cuts the copy in place at each "|", so names and masks stay valid only until *storage is freed.
// The caller owns that copy even when the count is 0.
int file_dialog_filter_entries(const char* built, char** storage, const char** names, const char** masks, int max) {
    if (!storage) return 0;
    *storage = nullptr;
    if (!built) return 0;
    size_t len = std::strlen(built);
    char* copy = static_cast<char*>(std::malloc(len + 1));
    if (!copy) return 0;
    std::memcpy(copy, built, len + 1);
    *storage = copy;
    int count = 0;
    char* p = copy;
    while (*p && count < max) {
        char* bar = std::strchr(p, '|');
        if (!bar || bar == p) break;  // an empty name ends the list
        *bar = 0;
        char* mask = bar + 1;
        char* end = std::strchr(mask, '|');
        if (end) *end = 0;
        if (names) names[count] = p;
        if (masks) masks[count] = mask;
        ++count;
        // A last mask without its closing "|", as after a cut filter, still counts as a pair.
        if (!end) break;
        p = end + 1;
    }
    return count;
}

char* open_file_dialog(void* owner, const char* filter, const char* title, const char* initial_folder, int16_t flags) {
    title = title && *title ? title : "Open File";
    // Both ways report a cancel as an empty path, which becomes null here; owner and flags have no
    // effect on the console prompt.
    std::string path = platform_dialogs_available() ? system_dialog(false, owner, filter, title, initial_folder, flags)
                                                    : ask_path(filter, title, initial_folder, "");
    return path.empty() ? nullptr : system_copy(path);
}

char* save_file_dialog(void* owner, const char* filter, const char* title, const char* initial_folder,
                       const char* default_name, int16_t flags) {
    title = title && *title ? title : "Save File";
    std::string path = platform_dialogs_available() ? system_dialog(true, owner, filter, title, initial_folder, flags)
                                                    : ask_path(filter, title, initial_folder, default_name);
    if (!path.empty()) return system_copy(path);
    // The default is returned as given, not joined to the folder, so a caller cannot tell from a
    // non-null result that the user confirmed a name.
    if (default_name && *default_name) return system_copy(default_name);
    return nullptr;
}
