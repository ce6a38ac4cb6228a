// Numeric, statistics and test commands: divisibility, character classes,
// decimals, mode, median and mean, ceil, atof and ftoa, min and max, ranges,
// digit grouping, fmod, byte comparison, Fibonacci numbers, truth texts,
// parts of reals, rounding and vulgar fractions.
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelNumericCommands[];
