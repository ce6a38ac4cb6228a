// The number conversion commands: decimal, hexadecimal, octal, binary and
// other bases, IPv4 texts and 32-bit numbers, hexadecimal byte dumps, bit
// reversal and packed numeric texts.
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelNumberConversionCommands[];
