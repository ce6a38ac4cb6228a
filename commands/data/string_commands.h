// The `string` command with its subcommands and the small text commands
// beside it: case, lengths, single characters and their codes, escaping,
// unwrapping and joining, filled texts and two comparisons.
#pragma once

#include "interp/yarel_records.h"

// The to_wchar worker of the encoding commands, which `string to_wchar`
// runs with the words from the subcommand on ("to_wchar", source, target).
// The host fills it in when it installs the command libraries; while it is
// null the subcommand is reported as unhandled.
extern yarelCmdHandler yarelToWcharWorker;

extern const yarelCommandSpec yarelStringCommands[];
