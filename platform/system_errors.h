// System error numbers in the program's own numbering (that of its original
// target: 2 file not found, 5 access denied, ...), taken from the C
// library's errno, and their message texts.
#pragma once

#include <cstdint>

// The program's code for an errno value (0 for 0; 31 "general failure" for
// values that have no closer code).
uint32_t platform_error_from_errno(int err);

// Stores the code of the current errno in the last-error cell.
void platform_set_last_error_from_errno();

// The message text of a code, without a final full stop or line end; null
// for a code that has none.
const char* platform_error_text(uint32_t code);
