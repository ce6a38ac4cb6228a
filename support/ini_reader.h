// Single values from INI files. There is no writer and no cache: every call
// opens, scans and closes the file.
#pragma once

// Size of the result buffer (the value text and its terminator).
constexpr int INI_VALUE_BUFFER = 256;

// The value of key in the first section of that name (both compared
// without regard to case), in a static buffer overwritten by every call;
// null when an argument is null or empty, the file is missing or cannot be
// opened, or the section or the key is not found.
char* ini_read_value(const char* path, const char* section, const char* key);

// 1 when the key was found with a non-empty value, else 0; *value is 0
// first, then 1 for yes/true (any case) and 1, 0 for anything else.
int ini_read_bool(const char* path, const char* section, const char* key, int* value);

// Clears buffer (INI_VALUE_BUFFER bytes) and copies a found value into it;
// 1 found, 0 not.
int ini_read_string(char* buffer, const char* path, const char* section, const char* key);
