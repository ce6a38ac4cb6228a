// The system's shared clipboard, plain text only. Where the system has no
// shared clipboard platform_clipboard_shared answers false and the caller
// keeps a text of its own instead.
#pragma once

#include <cstddef>

bool platform_clipboard_shared();

// The clipboard's text as a new malloc'd string; null when the clipboard
// holds no text (or cannot be opened). *length gets its length.
char* platform_clipboard_text(size_t* length);
// Puts text (length bytes) on the clipboard, after its present text when
// append is set and it holds one; true when the clipboard took it.
bool platform_clipboard_put(const char* text, size_t length, bool append);
// Empties the clipboard; true when emptied.
bool platform_clipboard_empty();
// True when the clipboard holds no format at all.
bool platform_clipboard_is_empty();
