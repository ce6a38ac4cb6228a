// Binary data in plain variables (`binary`) and `setb`, which writes a
// number of 1, 2, 4 or 8 bytes, or text, at the address a pointer variable
// or a structure member holds.
//
// A byte-count variable is a plain variable whose value holds raw bytes and
// a terminator and whose size field holds the number of bytes.
#pragma once

#include <cstdint>

#include "interp/yarel_records.h"

// Kinds of number literal that yarelParseRadixLiteral tells apart.
enum yarelRadixKind : int {
    YAREL_RADIX_NONE = 0,      // not a number (or empty)
    YAREL_RADIX_DECIMAL = 1,   // digits, signs and at most one dot
    YAREL_RADIX_HEX = 3,       // 0x or &h
    YAREL_RADIX_BINARY = 4,    // 0b or &b
    YAREL_RADIX_OCTAL0 = 5,    // a leading 0
    YAREL_RADIX_OCTAL = 6,     // 0o
};

// Reads a number literal for setb: its kind, its 64-bit value and its
// natural width in bytes (how many bytes the digits as written fill; 0 when
// the way it is written names no width).
int yarelParseRadixLiteral(const char* text, int64_t* value, int* natural_width);

// The setb command; `struct setb` calls it with the words from the
// subcommand on.
int yarelCommandSetb(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelBinaryCommands[];
