// The system's modal dialogs: the message box, the open and save file
// dialogs and the folder browser. Where the system has no windows
// platform_dialogs_available answers false; the caller then asks on the
// console instead.
#pragma once

#include <cstddef>
#include <cstdint>

bool platform_dialogs_available();

// A message box; the button that ended it (1 OK, 2 Cancel, ...), 0 when
// it could not be shown.
int platform_message_box(void* owner, const char* text, const char* caption, uint32_t flags);

// A file dialog. filter holds NUL-separated name and mask pairs ending in
// two NULs; folder and title are never null; out (outsize bytes, at most
// 260 used) starts with the proposed name. True when a path was chosen.
bool platform_file_dialog(bool save, void* owner, const char* filter, const char* title, const char* folder,
                          uint32_t flags, char* out, size_t outsize);

// The folder browser; start may be null. True when a non-empty folder was
// chosen into out; false when cancelled or its entry points are missing.
bool platform_folder_dialog(void* owner, uint32_t flags, const char* start, const char* title, char* out,
                            size_t outsize);
