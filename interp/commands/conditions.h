// The branching commands `if` and `switch`, with the switch body splitter
// and the real-number reading that `if` and `switch` use for their tests.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// Reads the number at the start of text the way the C runtime's atof does:
// leading white space, an optional sign, digits with at most one decimal
// point, an optional exponent; reading stops at the first other character.
// No number in front (or a null text) reads as 0.0. Words such as "inf" or
// "0x10" are not numbers here.
double yarelReadReal(const char* text);

// Splits the braced pattern/body list of `switch` into words (a new string
// array in *out, freed with argv_free; *out must be null on entry). Blanks,
// tabs, CRs and LFs separate; {..} and ".." group without substitution; a
// [..] word keeps its brackets; an empty group becomes the text "{}".
// Returns the word count.
int yarelSplitSwitchBody(const char* text, char*** out);

extern const yarelCommandSpec yarelConditionCommands[];
