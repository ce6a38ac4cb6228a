// Raising, trapping and ending. `error` raises a script error with its own
// message and code, `try` traps errors (1) and stops (6), `catch` turns any
// status into 0, and `die`, `exit` and `stop` end the running script with
// the statuses exit (5) and stop (6).
#include "interp/commands/errors_exits.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "interp/command_kit.h"
#include "interp/eval.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/variables.h"
#include "platform/runtime.h"
#include "support/console.h"

using kit::frame_level;

namespace {

// Runs script with the one-shot quiet flag raised when quiet is set, so
// that the first error report inside it is stored but not printed.
int eval_maybe_quiet(yarelInterp* interp, const char* script, bool quiet) {
    if (quiet) error_quiet_once = 1;
    int st = yarelEval(interp, script, 0);
    if (quiet) error_quiet_once = 0;
    return st;
}

int yarelCommandError(yarelInterp* interp, int argc, char** argv, void*) {
    int status = 1;
    yarelInterp* main_interp = _pglobal_interp;
    if (main_interp) {
        set_var(main_interp, "::errorMsg", argv[1], -1);
        if (argc >= 3) set_var(main_interp, "::errorInfo", argv[2], -1);
        if (argc >= 4) {
            set_var(main_interp, "::errorCode", argv[3], -1);
            status = kit::read_atol(argv[3]);
        }
        if (argc >= 5) set_var(main_interp, "::errorLine", argv[4], -1);
    } else if (argc >= 4) {
        status = kit::read_atol(argv[3]);
    }
    kit::set_result(interp, argv[1]);
    return status;
}

int yarelCommandTry(yarelInterp* interp, int argc, char** argv, void*) {
    if (strcmp(argv[2], "catch") != 0) {
        return kit::command_error(interp, "%s: Error: Syntax is: try {code} catch {code}", argv[0]);
    }
    const bool quiet = kit::has_word(argc, argv, 4, "-quiet");
    set_var(interp, "errorInfo", "", -1);
    set_var(interp, "errorCode", "0", -1);
    set_var(interp, "errorLine", "0", -1);
    int st = eval_maybe_quiet(interp, argv[1], quiet);
    if (st == 1 || st == 6) return eval_maybe_quiet(interp, argv[3], quiet);
    return st;
}

int yarelCommandCatch(yarelInterp* interp, int argc, char** argv, void*) {
    const char* var = argc >= 3 ? argv[2] : nullptr;
    const bool quiet = kit::has_word(argc, argv, 2, "-quiet");
    // The variable name may be changed by the script in place (its words
    // are ours until we return), so keep a copy.
    std::string var_name = var ? var : "";
    if (var) set_var(interp, var_name.c_str(), "", -1);
    if (interp == _pglobal_interp) {
        set_var(interp, "::errorInfo", "", -1);
        set_var(interp, "::errorCode", "0", -1);
        set_var(interp, "::errorLine", "0", -1);
    }
    int st = eval_maybe_quiet(interp, argv[1], quiet);
    std::string kept = yarelResultText(interp);
    if (st != 0) {
        if (yarelGetVar(interp, "::errorMsg", -1)) {
            set_var(interp, "::errorMsg", kept.c_str(), -1);
            if (var)
                set_var(interp, var_name.c_str(),
                        kept.empty() ? "catch: Exception trapped setting variable arg" : kept.c_str(), -1);
        } else if (var) {
            set_var(interp, var_name.c_str(), "catch: Exception accessing errorMsg", -1);
        }
    } else if (var && !kept.empty()) {
        set_var(interp, var_name.c_str(), kept.c_str(), -1);
    }
    kit::set_result_int(interp, st);
    return 0;
}

int yarelCommandDie(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc >= 2) {
        yarelUnescapeString(argv[1]);
        printf("%s\r\n", argv[1]);
        fflush(stdout);
    }
    // The word after the last -code that has one.
    const int code_at = kit::find_word(argc - 1, argv, 2, "-code");
    if (code_at >= 0) kit::set_result(interp, argv[code_at + 1]);
    reset_text_colour();
    return 5;
}

int yarelCommandExit(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc >= 2) kit::set_result(interp, argv[1]);
    return 5;
}

int yarelCommandStop(yarelInterp*, int, char**, void*) { return 6; }

}  // namespace

const yarelCommandSpec yarelErrorCommands[] = {
    {"catch", yarelCommandCatch, 2, -1},
    {"die", yarelCommandDie, 1, -1},
    {"error", yarelCommandError, 2, -1},
    {"exit", yarelCommandExit, 1, -1},
    {"stop", yarelCommandStop, 1, -1},
    {"try", yarelCommandTry, 4, -1},
    {nullptr, nullptr},
};
