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

// The `dump` handler; `struct dump` (commands/data/struct_commands.cpp) runs it.
int yarelCommandDump(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelDebugCommands[];
