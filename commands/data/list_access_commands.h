// The read-only list commands: llength, lcount, is_list, lindex, lrange,
// lsearch, in, ni, lrand, all and any.
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelListAccessCommands[];
