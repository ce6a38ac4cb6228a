// Commands that build a command from others or that wait: `pipe`, `K`,
// `apply`, `let`, `after` and `vwait`.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// The `apply` handler; the list queue commands (commands/data) run it per item.
int yarelCommandApply(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelFunctionalCommands[];
