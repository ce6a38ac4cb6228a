// The branching commands `if` and `switch`, with the switch body splitter.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// Splits the braced pattern/body list of `switch` into words (a new string
// array in *out, freed with argv_free; *out must be null on entry). Blanks,
// tabs, CRs and LFs separate; {..} and ".." group without substitution; a
// [..] word keeps its brackets; an empty group becomes the text "{}".
// Returns the word count.
int yarelSplitSwitchBody(const char* text, char*** out);

extern const yarelCommandSpec yarelConditionCommands[];
