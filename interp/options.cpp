// The interpreter options and the commands option, autoexec and on.
#include "interp/options.h"
#include "interp/process_state.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "interp/command_kit.h"
#include "interp/eval.h"
#include "interp/interp_state.h"
#include "interp/variables.h"
#include "support/console.h"

// Holds the interpreter's switches and lets scripts read, change, save and restore them. The
// references are aliases of fields in yarelProcess, so a write through one changes the process
// record itself. Two ways of saving exist side by side: a caller-held snapshot of the eight
// values, and one save cell per option for push and pop. The cells are filled from the current
// values before the first push, pop or reset, and a return to the built-in values marks them
// unfilled again. The option command looks up a name, saves or restores first, and only then
// applies on or off.
int16_t& opt_autoexec = yarelProcess.opt_autoexec;
int32_t& opt_console_echo = yarelProcess.opt_console_echo;
int16_t& opt_verbose = yarelProcess.opt_verbose;
int16_t& opt_escape = yarelProcess.opt_escape;
int16_t& opt_flow_by_eval = yarelProcess.opt_flow_by_eval;
int16_t& opt_preprocessor = yarelProcess.opt_preprocessor;
int32_t& opt_stacktrace = yarelProcess.opt_stacktrace;
int32_t& opt_breakpoint = yarelProcess.opt_breakpoint;

namespace {

// One save cell per option (echo saves its console half only). They are
// filled once, from the values the options have when first needed.
static_assert(int(YAREL_OPTION_COUNT) == int(YAREL_PROCESS_OPTION_CELLS), "one save cell per option");
int32_t (&save_cells)[YAREL_PROCESS_OPTION_CELLS] = yarelProcess.option_save_cells;
bool& save_cells_filled = yarelProcess.option_save_cells_filled;

// The position in this array is the option number that yarelFindOption returns, so the order must
// match the YAREL_OPTION_ constants. A new option needs its name here and a case in both
// read_setting and write_setting.
const char* const option_names[YAREL_OPTION_COUNT] = {
    "autoexec", "echo", "escape", "expression", "preprocessor", "stacktrace", "breakpoint",
};

// Gives the stored value, not the on/off meaning: for the expression option, 1 means flow control
// uses eval, which users see as "off". Push and pop work on this raw form, so nothing is inverted
// on the way.
int32_t read_setting(int option) {
    switch (option) {
        case YAREL_OPTION_AUTOEXEC: return opt_autoexec;
        case YAREL_OPTION_ECHO: return opt_console_echo;
        case YAREL_OPTION_ESCAPE: return opt_escape;
        case YAREL_OPTION_EXPRESSION: return opt_flow_by_eval;
        case YAREL_OPTION_PREPROCESSOR: return opt_preprocessor;
        case YAREL_OPTION_STACKTRACE: return opt_stacktrace;
        case YAREL_OPTION_BREAKPOINT: return opt_breakpoint;
    }
    return 0;
}

// Writes the one variable and nothing else. The couplings between options (escape clearing
// autoexec, breakpoint turning on echo and stack trace) belong to the callers.
void write_setting(int option, int32_t value) {
    switch (option) {
        case YAREL_OPTION_AUTOEXEC: opt_autoexec = static_cast<int16_t>(value); break;
        case YAREL_OPTION_ECHO: opt_console_echo = value; break;
        case YAREL_OPTION_ESCAPE: opt_escape = static_cast<int16_t>(value); break;
        case YAREL_OPTION_EXPRESSION: opt_flow_by_eval = static_cast<int16_t>(value); break;
        case YAREL_OPTION_PREPROCESSOR: opt_preprocessor = static_cast<int16_t>(value); break;
        case YAREL_OPTION_STACKTRACE: opt_stacktrace = value; break;
        case YAREL_OPTION_BREAKPOINT: opt_breakpoint = value; break;
    }
}

// Gives every cell a value, so popping an option that was never pushed still restores something
// meaningful. It has to run before a cell is written: a fill coming after a push would overwrite
// the pushed value.
void fill_save_cells_once() {
    if (save_cells_filled) return;
    for (int i = 0; i < YAREL_OPTION_COUNT; i++) save_cells[i] = read_setting(i);
    save_cells_filled = true;
}

// Guards the indexing of save_cells, and also rejects the -1 that yarelFindOption gives for an
// unknown name.
bool valid_option(int option) { return option >= 0 && option < YAREL_OPTION_COUNT; }

// Looks a boolean key up in section "Config" of the interpreter's
// configuration file. Nothing sets that file's path in this system, so no
// key is ever found and the option keeps its value.
bool read_config_bool(const char* key, int32_t* out) {
    (void)key;
    (void)out;
    return false;
}

const char* on_off(int32_t v) { return v ? "on" : "off"; }

void print_settings_table() {
    console_printf("Option Settings:\r\n\r\n");
    console_printf("Subcommand    Arg  Comment\r\n");
    // The temporary string lives until the end of the full statement, so its c_str() stays valid
    // during the call.
    console_printf("%s\n", std::string(75, '-').c_str());
    console_printf("autoexec      %3s: Autoexec unknown (disables CLI C-like escapes if ON)\r\n", on_off(opt_autoexec));
    console_printf("echo          %3s: Echo command and error results\r\n", on_off(opt_console_echo));
    console_printf("escape        %3s: C-like escapes. (Disabled in CLI by autoexec ON)\r\n", on_off(opt_escape));
    // The stored flag is the inverse of the option, hence "off" when it is set.
    console_printf("expression    %3s: Flow control uses %s\r\n", opt_flow_by_eval ? "off" : "on",
                   opt_flow_by_eval ? "[eval]" : "[expr]");
    console_printf("preprocessor  %3s: Macro preprocessor\r\n", on_off(opt_preprocessor));
    console_printf("stacktrace    %3s: Debug stack trace\r\n", on_off(opt_stacktrace));
    console_printf("breakpoint    %3s: Debugging Breakpoints\r\n", on_off(opt_breakpoint));
}

}  // namespace

// The save cells are not part of the snapshot, so a push made between saving and restoring keeps
// its effect on a later pop.
yarelOptionSnapshot yarelSaveOptions(void) {
    yarelOptionSnapshot s;
    s.autoexec = opt_autoexec;
    s.console_echo = opt_console_echo;
    s.verbose = opt_verbose;
    s.escape = opt_escape;
    s.flow_by_eval = opt_flow_by_eval;
    s.preprocessor = opt_preprocessor;
    s.stacktrace = opt_stacktrace;
    s.breakpoint = opt_breakpoint;
    return s;
}

// Copies the values back as they were, applying no coupling between options; a null snapshot
// changes nothing.
void yarelRestoreOptions(const yarelOptionSnapshot* s) {
    if (!s) return;
    opt_autoexec = s->autoexec;
    opt_console_echo = s->console_echo;
    opt_verbose = s->verbose;
    opt_escape = s->escape;
    opt_flow_by_eval = s->flow_by_eval;
    opt_preprocessor = s->preprocessor;
    opt_stacktrace = s->stacktrace;
    opt_breakpoint = s->breakpoint;
}

int yarelFindOption(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < YAREL_OPTION_COUNT; i++)
        if (kit::equals_nocase(name, option_names[i])) return i;
    return -1;
}

// There is one cell per option, not a stack: a second push replaces the value of the first.
void yarelPushOption(int option) {
    if (!valid_option(option)) return;
    fill_save_cells_once();
    save_cells[option] = read_setting(option);
}

// The cell keeps its value after a pop. With stacktrace at 0, push, on, pop gives 0 again, and so
// does another pop.
void yarelPopOption(int option) {
    if (!valid_option(option)) return;
    fill_save_cells_once();
    write_setting(option, save_cells[option]);
}

void yarelResetOption(int option) {
    if (!valid_option(option)) return;
    // Done before the value changes, so that a later pop can return to the value from before the
    // reset. If breakpoint is 0 and nothing was filled yet, its cell takes 0, reset sets 1 and pop
    // brings back 0.
    fill_save_cells_once();
    int32_t v = 0;
    switch (option) {
        case YAREL_OPTION_AUTOEXEC:
            if (read_config_bool("AutoExec", &v)) opt_autoexec = static_cast<int16_t>(v);
            break;
        case YAREL_OPTION_ECHO:
            if (read_config_bool("ConsoleEcho", &v)) opt_console_echo = v;
            if (read_config_bool("Verbose", &v)) opt_verbose = static_cast<int16_t>(v);
            break;
        case YAREL_OPTION_ESCAPE:
            if (read_config_bool("BackslashEscapes", &v)) opt_escape = static_cast<int16_t>(v);
            // Escapes and autoexec exclude each other here as in yarelSetOption; this runs even
            // when no key was found.
            if (opt_escape) opt_autoexec = 0;
            break;
        case YAREL_OPTION_EXPRESSION:
            if (read_config_bool("FlowControlUsesExpression", &v)) opt_flow_by_eval = v ? 0 : 1;
            break;
        case YAREL_OPTION_PREPROCESSOR:
            if (read_config_bool("EnablePreprocessor", &v)) opt_preprocessor = static_cast<int16_t>(v);
            break;
        case YAREL_OPTION_STACKTRACE:
            if (read_config_bool("StackTrace", &v)) opt_stacktrace = v;
            break;
        case YAREL_OPTION_BREAKPOINT:
            opt_breakpoint = 1;  // there is no key: reset allows breakpoints
            break;
    }
}

// Any nonzero value of on is stored as 1. Save cells are neither filled nor changed here, so a
// caller that wants to undo the change must push first.
void yarelSetOption(int option, int on) {
    switch (option) {
        case YAREL_OPTION_ECHO:
            opt_console_echo = on ? 1 : 0;
            opt_verbose = on ? 1 : 0;
            break;
        case YAREL_OPTION_ESCAPE:
            opt_escape = on ? 1 : 0;
            // The coupling goes one way: turning escape on clears autoexec, but turning autoexec
            // on takes the default branch and leaves escape as it is.
            if (on) opt_autoexec = 0;
            break;
        case YAREL_OPTION_EXPRESSION:
            opt_flow_by_eval = on ? 0 : 1;
            break;
        default:
            if (valid_option(option)) write_setting(option, on ? 1 : 0);
            break;
    }
    // Turning breakpoints on brings console echo and the stack trace with it; turning them off
    // leaves both as they are.
    if (option == YAREL_OPTION_BREAKPOINT && opt_breakpoint) {
        opt_console_echo = 1;
        opt_stacktrace = 1;
    }
}

// Answers in the user's terms: echo counts as on only when both its halves are set, expression is
// the inverse of its flag, and an unknown number gives 0.
int yarelOptionIsOn(int option) {
    switch (option) {
        case YAREL_OPTION_ECHO: return opt_console_echo && opt_verbose;
        case YAREL_OPTION_EXPRESSION: return opt_flow_by_eval == 0;
        default: return valid_option(option) && read_setting(option) != 0;
    }
}

void yarelResetOptionsToBuiltin(void) {
    // The built-in values are the process record's starting values.
    static constexpr yarelProcessState builtin{};
    opt_autoexec = builtin.opt_autoexec;
    opt_console_echo = builtin.opt_console_echo;
    opt_verbose = builtin.opt_verbose;
    opt_escape = builtin.opt_escape;
    opt_flow_by_eval = builtin.opt_flow_by_eval;
    opt_preprocessor = builtin.opt_preprocessor;
    opt_stacktrace = builtin.opt_stacktrace;
    opt_breakpoint = builtin.opt_breakpoint;
    // Makes the next push, pop or reset refill the cells, so values saved before this call are not
    // brought back.
    save_cells_filled = false;
}

const char* yarelConfigPath(void) { return ""; }

// Without an option name it prints the table. Otherwise one action is taken, with reset winning
// over push and push over pop, and then on (which wins over off) is applied. So "option escape
// push on" saves the current value before setting 1.
int yarelCommandOption(yarelInterp* interp, int argc, char** argv, void*) {
    fill_save_cells_once();
    console_open(0);
    if (argc < 2) {
        print_settings_table();
        return YAREL_OK;
    }
    const bool want_on = kit::has_word_nocase(argc, argv, 2, "on");
    const bool want_off = kit::has_word_nocase(argc, argv, 2, "off");
    const bool want_push = kit::has_word_nocase(argc, argv, 2, "push");
    const bool want_pop = kit::has_word_nocase(argc, argv, 2, "pop");
    const bool want_reset = kit::has_word_nocase(argc, argv, 2, "reset");
    int option = yarelFindOption(argv[1]);
    if (option < 0) {
        // The message has no level tail; it is built on the heap so that a
        // long name is never cut.
        const char* cmd = argv[0] ? argv[0] : "option";
        // The fixed part of the message takes 21 characters and the terminator one more, so 32 is
        // enough beside the two names.
        size_t len = strlen(cmd) + strlen(argv[1]) + 32;
        char* msg = static_cast<char*>(malloc(len));
        if (msg) {
            snprintf(msg, len, "%s: Unknown option '%s'\r\n", cmd, argv[1]);
            // The message contains the user's word, so it is passed as an argument; used as the
            // format, a % in it would be interpreted.
            yarelReportError(interp, "%s", msg);
            kit::set_result(interp, msg);
            free(msg);
        }
        return YAREL_ERROR;
    }
    // Options whose on/off words still apply after a reset.
    bool on_off_after_reset = option == YAREL_OPTION_PREPROCESSOR || option == YAREL_OPTION_BREAKPOINT;
    if (want_reset) {
        yarelResetOption(option);
    } else if (want_push) {
        yarelPushOption(option);
    } else if (want_pop) {
        yarelPopOption(option);
    }
    if (!want_reset || on_off_after_reset) {
        if (want_on) yarelSetOption(option, 1);
        else if (want_off) yarelSetOption(option, 0);
    }
    // Repeats the coupling of yarelSetOption because reset and pop set opt_breakpoint without
    // going through it.
    if (option == YAREL_OPTION_BREAKPOINT && opt_breakpoint) {
        opt_console_echo = 1;
        opt_stacktrace = 1;
    }
    // Only the bare query "option name" sets a result here.
    if (argc == 2) kit::set_result(interp, yarelOptionIsOn(option) ? "ON" : "OFF");
    return YAREL_OK;
}

namespace {

// With one argument, any word other than ON turns autoexec off. With any other count, the state is
// printed and nothing changes.
int yarelCommandAutoexec(yarelInterp*, int argc, char** argv, void*) {
    if (argc == 2) {
        if (kit::equals_nocase(argv[1], "ON")) {
            opt_autoexec = 1;
        } else {
            opt_autoexec = 0;
            int32_t v = 0;
            if (read_config_bool("BackslashEscapes", &v)) opt_escape = static_cast<int16_t>(v);
        }
        return YAREL_OK;
    }
    fputs("Autoexec is ", stdout);
    fputs(opt_autoexec ? "ON\r\n" : "OFF\r\n", stdout);
    fflush(stdout);
    return YAREL_OK;
}

// Picks one script by number and evaluates it: "on 2 a b c" has argc 5, so n is 2, idx is 3 and
// "b" runs. argv[1] is read without a check of argc, so the caller must guarantee that it is
// there.
int yarelCommandOn(yarelInterp* interp, int argc, char** argv, void*) {
    // The case number, read as a decimal; anything below 1 counts as 1, and
    // a huge number simply selects no case (no overflow on the way).
    long long n = kit::read_strtoll(argv[1]);
    if (n < 1) n = 1;
    // Keeps n + 1 from overflowing; with n equal to argc, idx lies past the last word and the
    // default search follows.
    if (n > argc) n = argc;
    const char* chosen = nullptr;
    long long idx = n + 1;
    if (idx < argc) {
        if (strcmp(argv[idx], "-default") == 0) {
            if (idx + 2 < argc) chosen = argv[idx + 2];
            else if (idx + 1 < argc) chosen = argv[idx + 1];
            else chosen = "";
        } else {
            chosen = argv[idx];
        }
    } else {
        // The word after the last -default that has one.
        const int default_at = kit::find_word(argc - 1, argv, 3, "-default");
        if (default_at >= 0) chosen = argv[default_at + 1];
        if (!chosen) {
            return kit::command_error(interp, "%s: Jump %s out of range (%i case) and no default case was found)",
                                      argv[0], argv[1], argc - 2);
        }
    }
    // Stores the number as it was typed, not the clamped one: "on 0 a" runs "a" with this set to
    // "0". An out-of-range error returns earlier and leaves the variable alone.
    set_var(interp, "this", argv[1], -1);
    if (!chosen || !*chosen) return YAREL_OK;
    return yarelEval(interp, chosen, 0);
}

}  // namespace

// The handlers of autoexec and on are local to this source, so this table is how they are reached
// from outside. The entry with a null name marks the end.
const yarelCommandSpec yarelOptionCommands[] = {
    {"autoexec", yarelCommandAutoexec, 1, -1},
    {"on", yarelCommandOn, 3, -1},
    {"option", yarelCommandOption, 1, -1},
    {nullptr, nullptr},
};
