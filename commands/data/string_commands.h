// The `string` command with its subcommands and the small text commands
// beside it: case, lengths, single characters and their codes, escaping,
// unwrapping and joining, filled texts and two comparisons.
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelStringCommands[];
// Marks the subcommands that only read their words (string length).
void yarelMarkStringReaders();
