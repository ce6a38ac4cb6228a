// The message box (MessageBoxA), the file dialogs (GetOpenFileNameA,
// GetSaveFileNameA) and the folder browser (SHBrowseForFolderA and
// SHGetPathFromIDListA, looked up by name in shell32).
#include "platform/dialogs.h"

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstring>

#include "platform/win32/library.h"

namespace {

using BrowseFn = LPITEMIDLIST(WINAPI*)(LPBROWSEINFOA);
using PathFromListFn = BOOL(WINAPI*)(LPCITEMIDLIST, LPSTR);

// The two shell functions with the library they come from. library must stay the first member:
// members are initialised in the order of declaration, and the other two are looked up through it.
struct FolderBrowser {
    Win32Library library{"shell32.dll"};
    BrowseFn browse = library.entry<BrowseFn>("SHBrowseForFolderA");
    PathFromListFn path_of = library.entry<PathFromListFn>("SHGetPathFromIDListA");
    bool complete() const { return browse && path_of; }
};

// Selects the start folder when the browser opens, shows the selected path
// as the status text and keeps the caption.
int CALLBACK browse_folder_callback(HWND window, UINT message, LPARAM lparam, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) {
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    } else if (message == BFFM_SELCHANGED) {
        // For this message lparam is the item list of the selected folder. It belongs to the
        // dialog and is not freed here; items without a file system path leave the status text as
        // it was.
        char path[MAX_PATH + 1] = "";
        FolderBrowser shell;
        if (shell.path_of && shell.path_of(reinterpret_cast<LPCITEMIDLIST>(lparam), path))
            SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    }
    SetWindowTextA(window, "Browse To Select a Folder");
    return 0;
}

}  // namespace

bool platform_dialogs_available() { return true; }

// Waits for the user and returns the id of the button pressed, or 0 when the box could not be
// shown. Null texts are shown as empty ones.
int platform_message_box(void* owner, const char* text, const char* caption, uint32_t flags) {
    return MessageBoxA(static_cast<HWND>(owner), text ? text : "", caption ? caption : "", flags);
}

// out works both ways: on entry it holds the file name to suggest, so it must be a terminated
// string, and on success it receives the chosen path. Cancelling or an error empties it. filter
// goes to the system as it is and must end with two zero bytes.
bool platform_file_dialog(bool save, void* owner, const char* filter, const char* title, const char* folder,
                          uint32_t flags, char* out, size_t outsize) {
    if (!out || outsize < 2) return false;
    char name[MAX_PATH + 1] = "";
    win32_copy_text(out, name, sizeof name);
    OPENFILENAMEA request;
    ZeroMemory(&request, sizeof request);
    request.lStructSize = sizeof request;
    request.hwndOwner = static_cast<HWND>(owner);
    request.lpstrFilter = filter;
    request.lpstrFile = name;
    // One less than the buffer's size, so the last byte stays free for the terminator set after
    // the call.
    request.nMaxFile = MAX_PATH;
    request.lpstrTitle = title;
    request.lpstrInitialDir = folder;
    request.Flags = flags;
    const BOOL chosen = save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
    name[MAX_PATH] = 0;
    if (!chosen || !name[0]) {
        out[0] = 0;
        return false;
    }
    return win32_copy_text(name, out, outsize);
}

// Returns false with out empty when shell32 lacks a function or the user cancels, and false as
// well when the choice has no path on disk.
bool platform_folder_dialog(void* owner, uint32_t flags, const char* start, const char* title, char* out,
                            size_t outsize) {
    if (!out || !outsize) return false;
    out[0] = 0;
    FolderBrowser shell;
    if (!shell.complete()) return false;
    char display[MAX_PATH + 1] = "";
    BROWSEINFOA request;
    ZeroMemory(&request, sizeof request);
    request.hwndOwner = static_cast<HWND>(owner);
    request.pszDisplayName = display;
    request.lpszTitle = title;
    request.ulFlags = flags | 0x8050;  // new dialog style, edit box, shareable
    request.iImage = -1;
    if (start && *start) {
        // The callback is set only with a start folder, so without one the status text and caption
        // are not touched either. start is passed as a pointer, which holds because the browser
        // returns before this function does.
        request.lpfn = browse_folder_callback;
        request.lParam = reinterpret_cast<LPARAM>(start);
    }
    LPITEMIDLIST chosen = shell.browse(&request);
    if (!chosen) return false;
    char path[MAX_PATH + 1] = "";
    const bool found = shell.path_of(chosen, path) && path[0];
    // The item list is the caller's to free, and is needed only until its path has been read.
    CoTaskMemFree(chosen);
    return found && win32_copy_text(path, out, outsize);
}
