// Stacks: stack variables (type 8, value "<stack>", owning a bounded string
// Stack) and the `stack` command.
#pragma once

#include "interp/yarel_records.h"

// The `stack` handler: `clear` and `static` remove stack variables through
// it with the words "stack", "unset", name, "-nocomplain"
// (yarelHooks.stackCommand).
int yarelCommandStack(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelStackCommands[];
