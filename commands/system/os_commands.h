// The operating-system commands: rights and elevation, host, account and
// network facts, process and thread identifiers and memory, running other
// programs (`exec`, `@`, `shell`, `spawn`), sleeping and message pumping,
// the clipboard, sound, environment variables and the last system error.
#pragma once

#include "interp/yarel_records.h"

// Runs an unknown command word as a program: the evaluator calls it while
// autoexec is on, with the whole word vector of that command
// (yarelHooks.exec).
int yarelExecUnknownWord(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelOsCommands[];
