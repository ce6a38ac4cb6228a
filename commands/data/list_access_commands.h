// The read-only list commands: llength, lcount, is_list, lindex, lrange,
// lsearch, in, ni, lrand, all and any.
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelListAccessCommands[];

// Marks the commands of the family that only read their words, so the
// evaluator may hand them variable values without copying them.
void yarelMarkListReaders();
