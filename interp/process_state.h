// The process-wide state of the interpreter layer in one record: what every
// interpreter of the process shares (the current interpreter, the error and
// debugging flags, the option switches and their save cells, the running
// script's path, nesting counters of the evaluator and the expression
// engine). The familiar names (opt_verbose, debug_on, handler_depth ...) are
// references into this record, so one reset puts all of it back.
#pragma once
#include <stdint.h>

#include "interp/hooks.h"
#include "interp/yarel_records.h"

enum { YAREL_PROCESS_OPTION_CELLS = 7, YAREL_PROCESS_SCRIPT_PATH_MAX = 260 };

struct yarelProcessState {
    // Interpreter state and error reports.
    yarelInterp* current_interp = nullptr;
    int32_t on_error_active = 0;
    int32_t error_quiet_once = 0;
    int32_t single_step = 0;
    int32_t debug_on = 0;
    int32_t handler_depth = 0;
    int16_t trace_to_file = 0;
    int32_t expand_marker_line = 0;
    int32_t ndebug_flag = 0;
    int32_t eval_depth = 0;
    int32_t position_marker = 0;
    int32_t last_report_printed = 0;
    int32_t storing_error_message = 0;

    // Interpreter options and their save cells (push and pop).
    int16_t opt_autoexec = 1;
    int32_t opt_console_echo = 0;
    int16_t opt_verbose = 1;
    int16_t opt_escape = 1;
    int16_t opt_flow_by_eval = 1;
    int16_t opt_preprocessor = 1;
    int32_t opt_stacktrace = 0;
    int32_t opt_breakpoint = 0;
    int32_t option_save_cells[YAREL_PROCESS_OPTION_CELLS] = {};
    bool option_save_cells_filled = false;

    // Source and eval: the script file running now and the last text `set`
    // was asked to show with util -source (owned, or null).
    char current_script_path[YAREL_PROCESS_SCRIPT_PATH_MAX + 1] = {};
    char* last_source_text = nullptr;

    // Nesting of the secondary substitution and of expression groups.
    int32_t subst_depth = 0;
    int32_t infix_depth = 0;

    // The expression compiler's constant folding switch.
    int16_t fold_constants = 1;

    // Debugging: the program text of the command line (owned, or null).
    char* cli_program_text = nullptr;

    // Limits for running untrusted text in a harness (the fuzzers): names
    // that yarelRegisterCoreCommands leaves out (a null-terminated list, or
    // null), and how many commands and evaluations may run before every
    // further one fails (0: no limit), with the count so far.
    const char* const* unregistered_commands = nullptr;
    int64_t step_limit = 0;
    int64_t steps_taken = 0;

    // The calls into the command libraries above the core (hooks.h), filled
    // once at start; the reset keeps them.
    yarelHookTable hooks = {};
};

extern yarelProcessState yarelProcess;

// Puts the whole record back to its values at process start: options at
// their built-in values, every flag and counter 0, no current interpreter,
// the stack of running command lines empty, the interpreter layer's record
// (interp_layer_state.h) put back too; the hook table is kept. Interpreters that still exist
// are not touched (their frames and tables are their own).
void yarelResetProcessState();
