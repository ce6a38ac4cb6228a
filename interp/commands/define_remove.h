// Defining and removing variables and commands: `const`, `enum`, `append`,
// `swap`, `unset`, `clear`, `rename`, `undef` and `clearprocs`. The `unset`
// handler is also the deletion routine of other commands (array unset,
// clear, the stack, structure and dictionary commands, teardown), which call
// it with the words unset, a name and options.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

int yarelCommandConst(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandEnum(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandAppend(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandSwap(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandUnset(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandClear(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandRename(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandUndef(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandClearprocs(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelDefineCommands[];
