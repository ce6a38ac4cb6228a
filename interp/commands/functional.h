// Commands that build a command from others or that wait: `pipe`, `K`,
// `apply`, `let`, `after` and `vwait`.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

int yarelCommandPipe(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandK(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandApply(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandLet(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandAfter(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandVwait(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelFunctionalCommands[];
