// The interactive command line: the read-eval-print loop on the console
// (`cli`, and `interp` through the hook table), the one process-wide program
// text that `load` reads and `run` runs, the prompt's format (`prompt`) and
// the status of the line run last (`result`).
#pragma once

#include <cstddef>
#include <string>

#include "interp/yarel_records.h"

// The prompt format the loop starts with, and that `prompt -reset` restores.
extern const char* const YAREL_CLI_DEFAULT_PROMPT;  // "$u@$h$s$k$g"

// Runs the loop on interp until `exit` or the end of standard input; returns
// the exit value (the integer value of the last non-empty result, 0 when no
// line gave one). host may be null; format null or empty gives the plain
// "user@host> " / "Yarel> " prompt. Used by `cli` and the `interp` hook.
int yarelRunCli(yarelInterp* interp, const char* host, const char* format);

// The prompt text for a format, with its macros expanded (without the
// trailing blank the loop prints after it).
std::string yarelExpandPrompt(yarelInterp* interp, const char* host, const char* format);

// `run`, also reached by util -test through the hook table.
int yarelCommandRun(yarelInterp* interp, int argc, char** argv, void* privdata);
// The hook of `interp`: the loop with the default prompt.
int yarelCliHook(yarelInterp* interp);

extern const yarelCommandSpec yarelCliCommands[];
