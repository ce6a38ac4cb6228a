// The list commands that build or edit list text: list, args, lappend,
// lassign, lset, lremove, lreplace and lreverse.
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelListBuildCommands[];
// Marks lset and list as commands that may run while a value lset edited
// in place keeps its gap, and lappend as one that may run while a result is
// lent (interp/value_cache.h).
void yarelMarkListEditors();
