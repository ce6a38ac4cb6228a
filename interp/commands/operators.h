// The operator commands: arithmetic, bitwise and logical operators,
// comparisons, compound assignments, string comparisons, the conditional
// `?`, `+++`, `~`/`!` and the increment commands, all in prefix form
// (+ $a 1, > $i 10, += total 5). Each handler tells its operation from the
// command word it was called with.
//
// Also the number reading and writing shared with the expression engine
// and the math functions.
#pragma once
#include <cstdint>
#include <string>

#include "interp/yarel_records.h"

// ---- Number texts ----

// Integer reading of the operator commands: "0x"/"&h" hexadecimal, "0b"/"&b"
// binary, "0o" octal (prefixes in either case), anything else decimal with
// 64-bit wrapping. Returns 1 (and *out 0) for another text beginning with
// "&", else 0.
int yarelReadInteger(const char* text, int64_t* out);

// printf into a std::string of whatever length the text needs.
std::string yarelFormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An integer result as signed decimal, or unsigned with is_unsigned.
std::string yarelIntegerText(int64_t value, bool is_unsigned = false);

// A real result as "%.15f" (fifteen decimals, whatever the magnitude).
std::string yarelRealText(double value);

// The work of the operator command "op a b" done directly, for the
// expression engine: when handler is the handler of the arithmetic or the
// comparison commands, both operands are plain decimal integers (an
// optional "-" and up to 18 digits) and the operation cannot fail, writes
// the result text that handler would set into out (at least 32 bytes),
// sets *length and returns true. Otherwise returns false having done
// nothing; the command must then be run.
bool yarelOperatorQuick(yarelCmdHandler handler, const char* op, const char* a, const char* b, char* out,
                        int* length);

// Marks incr, decr and the comparison commands as commands that may run
// while a value edited in place keeps its gap (interp/value_cache.h): they
// reach variables only by name.
void yarelMarkStepCommandsGapKeeping();

extern const yarelCommandSpec yarelOperatorCommands[];
