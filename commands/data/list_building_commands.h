// The list commands that build or edit list text: list, args, lappend,
// lassign, lset, lremove, lreplace and lreverse.
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelListBuildCommands[];
// Marks lset as a command that may run while a value it edited in place
// keeps its gap, and lappend as one that may run while a result is lent
// (interp/value_cache.h).
void yarelMarkListEditors();
