// Making an interpreter usable: registering every built-in command, the
// predefined constants and variables, and taking an interpreter apart.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// Registers the commands of every command family present: the core's own
// tables, then the libraries' tables from yarelHooks.commandTables, and
// `exit` last. The second argument is not read (callers pass 0).
void yarelRegisterCoreCommands(yarelInterp* interp, int16_t unused = 0);
// Creates the predefined constants and variables (argc, argv, env, pi ...).
int yarelSetStartupVars(yarelInterp* interp, int argc, char** argv);
// Removes the predefined variables, drops the frames, frees the command
// table and the result, and zeroes the record. Always 0.
int yarelFreeInterp(yarelInterp* interp);

// The build date and time reported in tcl_date.
extern const char* const yarelBuildDate;   // "May 14 2023"
extern const char* const yarelBuildTime;   // "21:31:01"
