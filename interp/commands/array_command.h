// The `array` command with its subcommands, and the two commands it forwards
// to: `dim` (a new array of a given table size) and `array_set` (pairs into
// an array). Arrays are variables of type array whose value is "<array>" and
// whose hash table holds the elements; several subcommands treat an array as
// a vector with the subscripts 0, 1, 2 ...
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// Stores the items of list as name(base), name(base + 1) ... creating the
// array (100 buckets) when it is missing. *count (may be null) receives the
// number of items; with is_const the array becomes constant, with nocase
// lookups ignore letter case. Clears the interpreter's result. 0 ok, 1 error.
int yarelArraySetInt(yarelInterp* interp, const char* name, const char* list, int32_t* count, int32_t base,
                     int is_const, int nocase);

// The `array` handler; `unset` (define_remove.cpp) runs it for array
// variables, guarded as the registered command is:
// kit::guarded<yarelCommandArray, yarelArrayWhere>, which reports an
// unexpected failure naming yarelArrayWhere.
int yarelCommandArray(yarelInterp* interp, int argc, char** argv, void* privdata);
inline constexpr char yarelArrayWhere[] = "yarelCommandArray";

extern const yarelCommandSpec yarelArrayCommands[];
