// Raising, trapping and ending: `error`, `try`, `catch`, `die`, `exit` and
// `stop`.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

int yarelCommandError(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandTry(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandCatch(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandDie(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandExit(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandStop(yarelInterp* interp, int argc, char** argv, void* privdata);

// The family's commands; yarelRegisterCoreCommands holds `exit` back and
// registers it after every other command.
extern const yarelCommandSpec yarelErrorCommands[];
