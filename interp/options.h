// The interpreter options: process-wide switches shared by every interpreter
// of the process, and the commands that set them (`option`, `autoexec`) or
// choose a script by number (`on`).
#pragma once
#include <stdint.h>

#include "interp/process_state.h"
#include "interp/yarel_records.h"

// The switches, at their built-in values when the process starts.
extern int16_t& opt_autoexec;      // 1: an unknown command word runs through exec
extern int32_t& opt_console_echo;  // 1: the command line echoes results
extern int16_t& opt_verbose;       // 1: error and exception texts are printed
extern int16_t& opt_escape;        // 1: text and path commands decode backslashes
extern int16_t& opt_flow_by_eval;  // 1: conditions run as scripts (option expression off)
extern int16_t& opt_preprocessor;  // 1: source, load and the command line preprocess
extern int32_t& opt_stacktrace;    // 1: running command lines are kept for reports
extern int32_t& opt_breakpoint;    // 1: halt may enter single-step mode

// Option numbers, in the order `option` compares its names.
enum yarelOption : int {
    YAREL_OPTION_AUTOEXEC = 0,
    YAREL_OPTION_ECHO,
    YAREL_OPTION_ESCAPE,
    YAREL_OPTION_EXPRESSION,
    YAREL_OPTION_PREPROCESSOR,
    YAREL_OPTION_STACKTRACE,
    YAREL_OPTION_BREAKPOINT,
    YAREL_OPTION_COUNT
};

// A copy of every switch, for code that changes options for the time of its
// own work and puts them back afterwards.
struct yarelOptionSnapshot {
    int16_t autoexec;
    int32_t console_echo;
    int16_t verbose;
    int16_t escape;
    int16_t flow_by_eval;
    int16_t preprocessor;
    int32_t stacktrace;
    int32_t breakpoint;
};
yarelOptionSnapshot yarelSaveOptions(void);
void yarelRestoreOptions(const yarelOptionSnapshot* saved);

// The option number of a name (compared without regard to case), or -1.
int yarelFindOption(const char* name);
// Copies an option into its save cell / the save cell back into the option /
// re-reads it from the configuration file (never present in this system).
// The save cells are filled from the current values the first time any of
// these or `option` runs.
void yarelPushOption(int option);
void yarelPopOption(int option);
void yarelResetOption(int option);
// 1 when the option reads ON (echo: both halves on; expression: inverted).
int yarelOptionIsOn(int option);
// Sets an option on or off with its side effects (escape on turns autoexec
// off; breakpoint on turns echo and stacktrace on).
void yarelSetOption(int option, int on);
// Puts every switch back to its built-in value and forgets the save cells
// (for tests and for a process that starts over).
void yarelResetOptionsToBuiltin(void);
// The interpreter's configuration file; empty in this system.
const char* yarelConfigPath(void);

int yarelCommandOption(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelOptionCommands[];
