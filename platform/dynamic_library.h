// Shared libraries loaded at run time (the plug-ins of `lib`): opening one
// by name, looking up its exported symbols, asking whether an address lies
// inside it, and closing it.
#pragma once

// Opens a shared library and runs its initialisers. A file name with a
// folder part (a "/" or "\\" in it) is opened at that path, written the way
// the program writes paths (backslashes and a leading "C:" allowed). A bare
// name is looked for in the program's own folder first and then by the
// system's library search; the current folder is not searched unless it is
// named ("./name.so"). Every symbol of the library is bound at once, so a
// library that needs something missing fails here, not later. Null when it
// cannot be opened (the last error cell then holds 126, "module not found").
void* platform_library_open(const char* file);

// The address of an exported symbol of an open library, or null when the
// library does not export it (the program's own symbols are never found
// through a library's handle).
void* platform_library_symbol(void* library, const char* name);

// True when address lies inside the code or data of the open library.
bool platform_library_contains(void* library, const void* address);

// Closes a library opened by platform_library_open; false when the handle
// is null or the system refuses.
bool platform_library_close(void* library);

// The extension of a shared library's file on this system: ".so", or
// ".dll" on Windows.
const char* platform_library_extension();
