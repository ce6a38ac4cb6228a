// The process-wide "last error" cell: a 32-bit code that failing platform
// services leave behind for a later report, in the numbering the program's
// messages use (0 means no error).
#pragma once

#include <cstdint>

uint32_t get_last_error();
void set_last_error(uint32_t code);
