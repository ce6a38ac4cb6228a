// Defining and removing variables and commands: `const`, `enum`, `append`,
// `swap`, `unset`, `clear`, `rename`, `undef` and `clearprocs`. The `unset`
// handler is also the deletion routine of other commands (array unset,
// clear, the stack, structure and dictionary commands, teardown), which call
// it with the words unset, a name and options.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// The `unset` handler; the array, dictionary, stack and structure commands
// and the teardown call it to delete variables.
int yarelCommandUnset(yarelInterp* interp, int argc, char** argv, void* privdata);

// The `clear` handler; the command line's reset (commands/system/cli_commands.cpp)
// runs it.
int yarelCommandClear(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelDefineCommands[];
