// Small commands that ask about variables, values and commands (is_empty,
// is_set, type, chain, varname ...) and three listings of variables for
// debugging (inspect, walk, vars). Truth results are "1" and "0".
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

int yarelCommandIsEmpty(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandIsSet(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandIsConst(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandIsNull(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandIsNumeric(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandIsProc(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandIsStatic(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandIsPointer(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandIsArray(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandSetResult(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandItem(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandType(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandChain(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandVarname(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandInspect(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandWalk(yarelInterp* interp, int argc, char** argv, void* privdata);
// Also run by the evaluator's debugger key.
int yarelCommandVars(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelVarTestCommands[];
