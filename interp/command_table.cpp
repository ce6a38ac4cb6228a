// Registration of the built-in commands, the predefined variables and the
// teardown of an interpreter.
#include "interp/value_cache.h"
#include "interp/command_table.h"
#include "interp/interp_layer_state.h"
#include "interp/process_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/commands/array_command.h"
#include "interp/commands/array_conversion.h"
#include "interp/array_elements.h"
#include "interp/commands/conditions.h"
#include "interp/commands/define_remove.h"
#include "interp/commands/errors_exits.h"
#include "interp/eval.h"
#include "interp/expressions.h"
#include "interp/commands/functional.h"
#include "interp/commands/debugging.h"
#include "interp/hooks.h"
#include "interp/commands/info.h"
#include "interp/interp_state.h"
#include "interp/options.h"
#include "interp/list_text.h"
#include "interp/commands/loops.h"
#include "interp/commands/math_functions.h"
#include "interp/commands/operators.h"
#include "interp/procedures.h"
#include "interp/registry.h"
#include "interp/commands/source_eval.h"
#include "interp/commands/subroutines.h"
#include "interp/commands/var_tests.h"
#include "interp/variables.h"
#include "platform/process_environment.h"
#include "platform/process_paths.h"
#include "support/windows_version.h"

// Fills an interpreter with commands and startup variables, and later takes it apart. Registration
// walks a null-terminated list of spec tables, then the tables supplied through yarelHooks, and
// holds one command back to the end. Startup turns the program's arguments, its environment and
// some fixed texts into script variables, nearly all of them constants. Teardown forces those
// variables out of the root frame while the frames still exist, then releases the frames, the
// command table, the result and the name lists, and leaves a zeroed record.
const char* const yarelBuildDate = "May 14 2023";
const char* const yarelBuildTime = "21:31:01";

// The interpreter layer's command families, in registration order: the
// operator commands first, then the named commands.
static const yarelCommandSpec* const coreTables[] = {
    yarelOperatorCommands,
    yarelRegistryCommands,
    yarelEvalCommands,
    yarelVariableCommands,
    yarelProcCommands,
    yarelOptionCommands,
    yarelExprCommands,
    yarelMathCommands,
    yarelArrayCommands,
    yarelVarTestCommands,
    yarelDefineCommands,
    yarelArrayConvCommands,
    yarelConditionCommands,
    yarelLoopCommands,
    yarelSubroutineCommands,
    yarelErrorCommands,
    yarelFunctionalCommands,
    yarelSourceCommands,
    yarelInfoCommands,
    yarelDebugCommands,
    nullptr,
};

// True for a name of the process's list of commands not to register.
static bool is_left_out(const char* name) {
    // The list ends at a null pointer and names are compared exactly, letter case included. A null
    // list leaves nothing out.
    const char* const* list = yarelProcess.unregistered_commands;
    if (!list) return false;
    for (; *list; ++list)
        if (strcmp(*list, name) == 0) return true;
    return false;
}

// Walks one table up to the entry whose name is null; a null table does nothing. Because a name
// already present is refused, the earliest table wins for ordinary commands. For "exit" the spec
// met last wins, since each one found replaces *exit_spec.
static void register_table(yarelInterp* interp, const yarelCommandSpec* table, const yarelCommandSpec** exit_spec) {
    for (; table && table->name; ++table) {
        // Tested before the "exit" case, so a process that lists "exit" as left out gets no exit
        // command at all.
        if (is_left_out(table->name)) continue;
        if (strcmp(table->name, "exit") == 0) {
            *exit_spec = table;  // registered after every other command
            continue;
        }
        // A name that is already present is refused without a message.
        yarelRegisterCommandWords(interp, table->name, table->handler, nullptr, 0, table->min_words,
                                  table->max_words);
    }
}

void yarelRegisterCoreCommands(yarelInterp* interp, int16_t) {
    YAREL_MARK_POSITION();
    if (!interp) return;
    const yarelCommandSpec* exit_spec = nullptr;
    for (const yarelCommandSpec* const* t = coreTables; *t; ++t) register_table(interp, *t, &exit_spec);
    // These tables come after the core's, so a library entry cannot take over a name the core has
    // registered, except "exit".
    if (yarelHooks.commandTables)
        for (const yarelCommandSpec* const* t = yarelHooks.commandTables; *t; ++t)
            register_table(interp, *t, &exit_spec);
    // Still null when no table offers "exit" or when it was left out.
    if (exit_spec)
        yarelRegisterCommandWords(interp, exit_spec->name, exit_spec->handler, nullptr, 0, exit_spec->min_words,
                                  exit_spec->max_words);
}

// Overwrite defaults to 0; tcl_cli is the one caller here that passes 1.
static void make_const(yarelInterp* interp, const char* name, const char* value, int overwrite = 0) {
    yarelSetConst(interp, name, value, 1, overwrite);
}

// "May 14 2023" and "21:31:01" as 2023/May/14@21:31:01.
static std::string build_stamp() {
    char month[8] = "";
    int day = 0, year = 0;
    // Needs all three fields; otherwise the date text is returned as it stands, without the time.
    // "%3s" stores at most four bytes with its terminator, which fits month.
    if (sscanf(yarelBuildDate, "%3s %d %d", month, &day, &year) != 3) return std::string(yarelBuildDate);
    char text[64];
    snprintf(text, sizeof text, "%d/%s/%02d@%s", year, month, day, yarelBuildTime);
    return text;
}

// Returns 1 for a null interpreter, otherwise the status of the last set_var. The results of the
// earlier steps are not looked at.
int yarelSetStartupVars(yarelInterp* interp, int argc, char** argv) {
    YAREL_MARK_POSITION();
    if (!interp) return 1;
    char path[4096];
    // exe_name is made only when the platform gives a path that is not empty, so scripts may find
    // it absent.
    if (platform_executable_path(path, sizeof path) && path[0]) {
        char* escaped = yarelEscapeString(path);
        make_const(interp, "exe_name", escaped);
        free(escaped);
    }
    // Needs at least one argument after the program name. With the program name alone the other
    // branch runs: argc is "0", argv0 is empty and no argv array is made.
    if (argv && argc > 1) {
        make_const(interp, "argv0", argv[0] ? argv[0] : "");
        char number[16];
        snprintf(number, sizeof number, "%d", argc - 1);
        make_const(interp, "argc", number);
        for (int i = 1; i < argc; ++i) {
            // Script indexes start at 0 and leave the program name out: with a C argc of 3, the
            // script's argc is "2" and elements "0" and "1" hold argv[1] and argv[2].
            snprintf(number, sizeof number, "%d", i - 1);
            char* escaped = yarelEscapeString(argv[i]);
            yarelArraySet(interp, "argv", number, escaped, 0, 1, 1);
            free(escaped);
        }
        // The array as a whole is made constant only once its last element is in.
        yarelSetVarConst(interp, "argv");
    } else {
        make_const(interp, "argc", "0");
        make_const(interp, "argv0", "");
    }
    const int entries = platform_environment_count();
    bool any_env = false;
    for (int i = 0; i < entries; ++i) {
        const char* entry = platform_environment_entry(i);
        if (!entry || !*entry) continue;
        const char* eq = strchr(entry, '=');
        // Skips entries without "=" and those that begin with it, such as the "=C:=C:\dir" entries
        // Windows keeps, as they would give an empty name. The first "=" splits, so "A=b=c" gives
        // name "A" and value "b=c".
        if (!eq || eq == entry) continue;
        std::string name(entry, (size_t)(eq - entry));
        char* escaped = yarelEscapeString(eq + 1);
        yarelArraySet(interp, "env", name.c_str(), escaped, 0, 1, 1);
        free(escaped);
        any_env = true;
    }
    // With no usable entry there is no env array to mark.
    if (any_env) yarelSetVarConst(interp, "env");
    make_const(interp, "tcl_precision", "2");
    make_const(interp, "tcl_version", "1.27");
    // tcl_config names the interpreter's configuration file, which this
    // system does not have, so it is not made.
    make_const(interp, "tcl_threaded", "0");
    make_const(interp, "tcl_cli", "0", 1);
    make_const(interp, "tcl_date", build_stamp().c_str());
    // "True" only for a 32-bit process on a 64-bit system; this system has
    // no such test, so the answer is "False" unless one is installed.
    make_const(interp, "win64", is_wow64() ? "True" : "False");
    make_const(interp, "NAN", "-1.#IND00000000000");
    make_const(interp, "pi", "3.14159265358979323");
    make_const(interp, "qbf", "The quick brown fox jumps over the lazy dog");
    make_const(interp, "eof", "-1");
    make_const(interp, "true", "1");
    make_const(interp, "false", "0");
    // This and tcl_cgi go through set_var instead of make_const.
    set_var(interp, "autoexec_ran", "0", -1);
    return set_var(interp, "tcl_cgi", "0", -1);
}

// Releases what the record holds but not the record itself, which stays with the caller. The order
// matters: variables go before frames, and the result is settled before it is freed.
int yarelFreeInterp(yarelInterp* interp) {
    YAREL_MARK_POSITION();
    if (!interp) return 0;
    static const char* const predefined[] = {
        "argc",         "argv",     "argv0",        "env",           "eof",         "exe_name",
        "false",        "NAN",      "pi",           "qbf",           "autoexec_ran", "tcl_cli",
        "tcl_cgi",      "tcl_date", "tcl_precision", "tcl_threaded", "tcl_config",  "tcl_version",
        "true",         "win64",    "errorCode",    "errorInfo",     "errorLine",   "errorMsg",
    };
    if (interp->callframe) {
        // The predefined variables live in the root frame.
        yarelCallFrame* current = interp->callframe;
        // The root frame is made current for the lookups below, because the interpreter may be
        // torn down while a procedure's frame is current.
        interp->callframe = yarelGetCallFrame(interp, 0);
        // Names that were never made, such as tcl_config or an absent exe_name, are passed over by
        // the lookup.
        for (const char* name : predefined)
            if (yarelGetVar(interp, name, -1)) yarelForceUnsetVar(interp, name);
        // Put back so that the dropping loop starts from the frame that was current, not from the
        // root.
        interp->callframe = current;
    }
    while (interp->callframe) yarelDropCallFrame(interp);
    // Runs while the command table and the result are still in place, but after all frames are
    // gone.
    if (yarelHooks.releaseInterp) yarelHooks.releaseInterp(interp);
    if (interp->commands) yarelFreeCommandTable(interp);
    // The result may be a variable's value lent uncopied, so the loan is ended before the result
    // pointer is freed below.
    yarelReturnLentResult(interp);
    // The layer remembers one block by address; forgetting it here keeps that pointer from
    // outliving the freed result.
    if (interp->result == yarelInterpLayer.sized_block) yarelInterpLayer.sized_block = nullptr;
    free(interp->result);
    free(interp->trace_text);
    // The interpreter owns both the array and each name in it; the watch names below are held the
    // same way.
    if (interp->trace_names) {
        for (int i = 0; i < interp->trace_count; ++i) free(interp->trace_names[i]);
        free(interp->trace_names);
    }
    if (interp->watch_names) {
        for (int i = 0; i < interp->watch_count; ++i) free(interp->watch_names[i]);
        free(interp->watch_names);
    }
    // Cleared only when it names this interpreter, so tearing down one leaves another that is
    // current globally untouched.
    if (_pglobal_interp == interp) _pglobal_interp = nullptr;
    // Leaves null pointers and zero counts in place of the freed ones.
    memset(interp, 0, sizeof *interp);
    return 0;
}
