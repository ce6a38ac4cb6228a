// Small commands that ask about variables, values and commands (is_empty,
// is_set, type, chain, varname ...) and three listings of variables for
// debugging (inspect, walk, vars). Truth results are "1" and "0".
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelVarTestCommands[];
