// The random-number commands: `rnd` and `rnd64` (draws in a range from the
// Twister), `rndseq` (a draw that differs from the previous answer),
// `randomstr` (random text of a character class) and `srand` (seeds the
// runtime generator).
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelRandomCommands[];
