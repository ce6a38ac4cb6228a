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

// yarelOperatorQuick in two steps, for a caller that meets the same
// operator again and again: the kind of quick operation handler does under
// the word op (0 for none, which yarelOperatorQuick would refuse whatever
// the operands), learnt once; then the operation on two operands already
// read as plain decimal integers (yarelPlainInteger), with the same result
// text and the same refusals as yarelOperatorQuick.
int yarelOperatorQuickKind(yarelCmdHandler handler, const char* op);
bool yarelOperatorQuickInts(int kind, int64_t a, int64_t b, char* out, int* length);
// A plain decimal integer as yarelOperatorQuick takes one: an optional "-"
// and 1 to 18 digits, nothing else. No prefix can start such a text and it
// is never a real, so every reader of the operator commands gives it its
// decimal value, which fits 64 bits without wrapping. Read in line: the
// quick paths read one or two for every operation.
__attribute__((always_inline)) inline bool yarelPlainInteger(const char* text, int64_t* out) {
    const bool negative = text[0] == '-';
    const char* p = negative ? text + 1 : text;
    uint64_t v = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        digits++;
    }
    if (*p != 0 || digits == 0 || digits > 18) return false;
    *out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}
// Marks incr, decr and the comparison commands as commands that may run
// while a value edited in place keeps its gap (interp/value_cache.h): they
// reach variables only by name.
void yarelMarkStepCommandsGapKeeping();
// Marks the arithmetic, bitwise and logical commands as commands that may
// run while a result is lent or a word pinned (interp/value_cache.h): they
// read their words and set their own result, and reach no variable.
void yarelMarkMathLentKeeping();

extern const yarelCommandSpec yarelOperatorCommands[];
