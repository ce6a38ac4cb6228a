// The list commands that build or edit list text: list, args, lappend,
// lassign, lset, lremove, lreplace and lreverse.
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelListBuildCommands[];
