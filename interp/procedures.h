// Procedures and call frames: `proc`, the call of a procedure, the release
// of a frame, and the commands that work across frames.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// yarelProcData and yarelProcParam (a procedure's private data) are declared
// with the registry, which frees them with the last record holding them.
#include "interp/registry.h"

// Frames reach this level at most; a call from a frame at this level fails.
constexpr int32_t proc_level_limit = 1000;

int yarelCallProc(yarelInterp* interp, int argc, char** argv, void* privdata);
void yarelDropCallFrame(yarelInterp* interp);
int yarelIsProcActive(yarelInterp* interp, const char* name);

// Builds the private data of a procedure from its parameter-list and body
// texts. cmdword names the command in messages. 0 ok (*out set), 1 after an
// error report.
int yarelMakeProcData(yarelInterp* interp, const char* cmdword, const char* params,
                      const char* body, yarelProcData** out);

int yarelCommandProc(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelProcCommands[];
