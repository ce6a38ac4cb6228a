// Debugging and introspection commands: defined, trace, debug, expand,
// explain, dummy, dumpmem, dump, @>, checkheap, watch, assert, cmdcount.
// The trace and watch lists live in the interpreter record; the evaluator
// reads them.
#pragma once
#include <cstdint>

#include "interp/process_state.h"
#include "interp/yarel_records.h"

// The program text read by the command line's `load`, listed by `dump`
// (a heap string, or null while none is loaded).
extern char*& cli_program_text;

int yarelCommandDefined(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandTrace(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandDebug(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandExpand(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandExplain(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandDummy(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandDumpmem(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandDump(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandSubstEval(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandCheckheap(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandWatch(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandAssert(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandCmdcount(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelDebugCommands[];
