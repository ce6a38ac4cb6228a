// The state of the host program in one record: the program's interpreter,
// which outlives main (the exit handlers and the exit command may still
// reach it after main has returned or while exit runs).
#pragma once

#include "interp/yarel_records.h"

struct HostState {
    yarelInterp interp;
};

extern HostState hostState;

// Clears the record (the interpreter must have been freed).
void host_reset_state();
