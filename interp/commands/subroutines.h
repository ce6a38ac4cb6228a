// Calling procedures by name and jumping between labelled blocks: `sub`,
// `gosub`, `call`, `goto`, `goto_block`, and `halt`/`resume`, which switch
// the evaluator's single-step mode.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// Capacity of the gosub return stack of one goto_block run; returns pushed
// beyond it are lost (the gosub then goes on after its target block).
enum { YAREL_GOSUB_STACK_CAPACITY = 1000 };

extern const yarelCommandSpec yarelSubroutineCommands[];
