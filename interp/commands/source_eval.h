// Running script text from elsewhere: `source` (a script file, with its own
// argument vector), `eval` (the words as a script) and `interp` (a fresh
// interpreter, handed to the interactive command line afterwards).
#pragma once
#include <stdint.h>

#include "interp/process_state.h"
#include "interp/yarel_records.h"

// Longest script path kept, without the terminator.
enum { YAREL_SCRIPT_PATH_MAX = 260 };

// The full path of the script file last run by `source` (and loaded by the
// command line's `load`); empty while none. Read by `info`, the
// preprocessor's file macro and the command line's console title.
extern char (&current_script_path)[YAREL_SCRIPT_PATH_MAX + 1];

int yarelCommandSource(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandEval(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandInterp(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelSourceCommands[];
