// `info`: questions about the running interpreter and the machine, and
// `functions`, the names of the expression functions.
#pragma once

#include "interp/yarel_records.h"

// The Windows version text in the forms the words after argv[1] select
// ("-list", "-vernum", "-truever", compared exactly); the result is set.
int yarelInfoWinver(yarelInterp* interp, int argc, char** argv);

extern const yarelCommandSpec yarelInfoCommands[];
