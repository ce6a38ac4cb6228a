// The shared clipboard, CF_TEXT only. Every routine opens the clipboard
// for the active window and closes it again.
#include "platform/clipboard.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// The clipboard's CF_TEXT while it is open: a copy, or null when it has
// none or it is empty.
char* copy_open_text(size_t* length) {
    HANDLE data = GetClipboardData(CF_TEXT);
    if (!data) return nullptr;
    const char* text = static_cast<const char*>(GlobalLock(data));
    if (!text) return nullptr;
    // The block may end without a terminator: never read past its size.
    const size_t room = GlobalSize(data);
    size_t n = 0;
    while (n < room && text[n]) ++n;
    char* copy = n ? static_cast<char*>(std::malloc(n + 1)) : nullptr;
    if (copy) {
        std::memcpy(copy, text, n);
        copy[n] = 0;
        if (length) *length = n;
    }
    GlobalUnlock(data);
    return copy;
}

// A movable block holding the two texts and a terminator; null when it
// cannot be had.
HGLOBAL make_block(const char* first, size_t first_length, const char* second, size_t second_length) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, first_length + second_length + 1);
    if (!block) return nullptr;
    char* p = static_cast<char*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    if (first_length) std::memcpy(p, first, first_length);
    if (second_length) std::memcpy(p + first_length, second, second_length);
    p[first_length + second_length] = 0;
    GlobalUnlock(block);
    return block;
}

}  // namespace

bool platform_clipboard_shared() { return true; }

char* platform_clipboard_text(size_t* length) {
    if (length) *length = 0;
    if (CountClipboardFormats() == 0 || !OpenClipboard(GetActiveWindow())) return nullptr;
    char* copy = nullptr;
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        if (format == CF_TEXT) {
            copy = copy_open_text(length);
            break;
        }
    }
    CloseClipboard();
    return copy;
}

bool platform_clipboard_put(const char* text, size_t length, bool append) {
    if (!text || !length) return false;
    if (!OpenClipboard(GetActiveWindow())) return false;
    size_t old_length = 0;
    char* old = append && CountClipboardFormats() > 0 ? copy_open_text(&old_length) : nullptr;
    HGLOBAL block = make_block(old, old_length, text, length);
    std::free(old);
    bool stored = false;
    if (block) {
        EmptyClipboard();
        stored = SetClipboardData(CF_TEXT, block) != nullptr;
        // The clipboard owns the block only when it took it.
        if (!stored) GlobalFree(block);
    }
    CloseClipboard();
    return stored;
}

bool platform_clipboard_empty() {
    if (!OpenClipboard(GetActiveWindow())) return false;
    const bool emptied = EmptyClipboard() != FALSE;
    CloseClipboard();
    return emptied;
}

bool platform_clipboard_is_empty() { return CountClipboardFormats() == 0; }
