// Helpers shared by the Win32 platform layer. Internal to platform/: this
// header names no Windows type, so the POSIX files may include it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The size of the primary screen from the system metrics; false when the
// system gives none.
bool platform_win32_screen_size(int* width, int* height);

// Stores GetLastError() (already in the program's numbering) in the
// last-error cell and returns it.
uint32_t platform_win32_store_last_error();

// The system's message text for a code, without the final full stop and
// line end; empty when the system has none.
std::string platform_win32_message_text(uint32_t code);

// An entry point of a system library, loaded by name on first use; null
// when the library or the entry is missing.
void* platform_win32_entry(const char* library, const char* name);

// The command-line form of one argument, quoted so that the runtime's
// argument splitter gives the word back unchanged.
std::string platform_win32_quote_argument(const std::string& word);

// Seconds since 1970 UTC of a FILETIME given as its 64-bit count of 100 ns
// steps since 1601.
int64_t platform_win32_filetime_to_unix(uint64_t filetime);

// Sets errno from a Win32 error code (for callers that read errno after a
// failed platform call, as they do after the runtime's file calls).
void platform_win32_set_errno(uint32_t code);

// The command line of a child started from words: each word quoted as
// platform_win32_quote_argument does, joined by blanks. A batch file
// (.bat or .cmd) runs through the command interpreter named by COMSPEC.
std::string platform_win32_command_line(const std::vector<std::string>& words);

// A new temporary file, open for reading and writing in binary mode and
// removed when it is closed; null when none can be made. The runtime's
// tmpfile fails now and then while other programs call it side by side
// (about one call in a hundred under wine); GetTempFileNameA creates a name
// that no other process holds.
FILE* platform_win32_temporary_file();
