// `format`, `printf` and `scan`: texts built from a C-style format, and
// values read out of a text by one, each conversion taken apart by our own
// code and formatted or read one at a time.
#pragma once

#include <string>

#include "interp/yarel_records.h"

// One real conversion (e, f or g) as the 32-bit runtime writes it: an
// exponent has at least three digits ("1.500000e+000"). left and zero are
// the '-' and '0' flags, width the least length (0: none), precision the
// digits (below 0: the default of 6). Used by `format` and by `ftoa`.
std::string yarelWriteReal(double value, char conversion, bool left, bool zero, int width, int precision);

extern const yarelCommandSpec yarelFormatCommands[];
