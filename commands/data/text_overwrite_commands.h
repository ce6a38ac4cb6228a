// Character-level commands beside the list commands: copying a substring
// into a variable, overwriting a variable's text in place from the left, the
// right or the centre, mapping substrings by a table of pairs, filtering by
// a character set, building texts from character ranges, and taking one
// character.
#pragma once

#include "interp/yarel_records.h"

// The `map` handler; `string map` runs it with the words from the
// subcommand on.
int yarelCommandMap(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelTextOverwriteCommands[];
