// Running script text from elsewhere: a file (`source`), the command's own
// words (`eval`) and a fresh interpreter (`interp`).
#include "interp/commands/source_eval.h"
#include "interp/process_state.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "interp/array_elements.h"
#include "interp/command_table.h"
#include "interp/command_kit.h"
#include "interp/eval.h"
#include "interp/hooks.h"
#include "interp/number_literals.h"
#include "interp/preprocessor.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "platform/runtime.h"
#include "support/paths_files.h"

using kit::frame_level;

// Turns a file, the command's own words or a code argument into script text and hands it to
// yarelEval. The file and eval paths run in the calling interpreter; the third builds a child,
// copies variables into it and frees it before returning. Text results are copied into a
// std::string before later steps can overwrite or free them. The table at the end binds the
// handlers to their command words.
static_assert(int(YAREL_SCRIPT_PATH_MAX) == int(YAREL_PROCESS_SCRIPT_PATH_MAX), "one path size");
// A reference to the array, not a pointer, so sizeof on it gives the full buffer size for
// snprintf.
char (&current_script_path)[YAREL_SCRIPT_PATH_MAX + 1] = yarelProcess.current_script_path;

namespace {

// Puts the preprocessor option back on every way out of `source`.
struct PreprocessorOptionGuard {
    int16_t saved;
    PreprocessorOptionGuard() : saved(opt_preprocessor) { opt_preprocessor = 1; }
    ~PreprocessorOptionGuard() { restore(); }
    void restore() { opt_preprocessor = saved; }
};

// Replaces the script's argument vector (argv and argc of the current
// frame) with values. escape passes each value through yarelEscapeString.
void install_arguments(yarelInterp* interp, const std::vector<std::string>& values, bool escape) {
    // The const mark comes off before the old array is unset. Unsetting it first matters when the
    // new vector is shorter: going from three values to one would otherwise leave elements 1 and 2
    // behind.
    yarelClearVarConst(interp, "argv");
    if (yarelGetVar(interp, "argv", -1)) yarelForceUnsetVar(interp, "argv");
    for (size_t i = 0; i < values.size(); ++i) {
        char sub[24];
        snprintf(sub, sizeof sub, "%d", (int)i);
        char* escaped = escape ? yarelEscapeString(values[i].c_str()) : nullptr;
        yarelArraySet(interp, "argv", sub, escaped ? escaped : values[i].c_str(), 0, 1, 1);
        free(escaped);
    }
    char count[24];
    snprintf(count, sizeof count, "%d", (int)values.size());
    set_var(interp, "argc", count, -1);
    yarelSetVarConst(interp, "argv");
    yarelSetVarConst(interp, "argc");
}

int yarelCommandSource(yarelInterp* interp, int argc, char** argv, void*) {
    PreprocessorOptionGuard option;
    const char* file = argv[1];
    if (!file_exists(file)) {
        return kit::command_error(interp, "%s: File '%s' not found", argv[0], file);
    }
    char* data = nullptr;
    int32_t size = read_file_data(file, &data, 0, "rb", 0);
    if (size < 0 || (size > 0 && !data)) {
        free(data);
        return kit::command_error(interp, "eval: Error reading file '%s'", file);
    }
    // An empty file succeeds with an empty result before the script path or the argument vector is
    // touched.
    if (size == 0 || !data || data[0] == '\0') {
        free(data);
        kit::set_result(interp, "");
        return 0;
    }

    char path[PATH_BUFFER_SIZE] = "";
    full_path(file, path);
    snprintf(current_script_path, sizeof current_script_path, "%s", path);

    // The preprocessing calls take the address of text and may replace the buffer, so from here on
    // text is what gets freed, not data.
    char* text = data;
    if (opt_preprocessor) {
        if (yarelPreprocess(&text, "source", 1, 1, 0) > 0) yarelConvertNumberLiterals(&text);
    }

    // The caller's argument vector, kept to be put back afterwards.
    int caller_count = 0;
    std::vector<std::string> caller_args;
    if (yarelVar* count = yarelGetVar(interp, "argc", -1); count && count->val && *count->val) {
        caller_count = kit::read_atoi(count->val);
        if (caller_count < 0) caller_count = 0;
        yarelVar* vector = yarelGetVar(interp, "argv", -1);
        if (vector && vector->table) {
            for (int i = 0; i < caller_count; ++i) {
                char sub[24];
                snprintf(sub, sizeof sub, "%d", i);
                char* value = nullptr;
                // A missing element is kept as an empty string, so later values stay at their own
                // index.
                caller_args.emplace_back(yarelArrayGet(interp, "argv", sub, &value, 0) && value ? value : "");
            }
        }
    }

    std::vector<std::string> args;
    // Starts at word 1, so the file name becomes element 0: "source f a b" gives argc 3.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    install_arguments(interp, args, true);

    // Must come before yarelEval: the forced preprocessor setting covers only this file's text,
    // and the script runs under the caller's setting.
    option.restore();
    int st = yarelEval(interp, text ? text : "", 0);
    free(text);
    std::string result = yarelResultText(interp);

    if (caller_count > 0) {
        // The kept copies are the stored (already escaped) values: they go
        // back unchanged, so the caller's vector is exactly as it was.
        caller_args.resize((size_t)caller_count);
        install_arguments(interp, caller_args, false);
    }
    kit::set_result(interp, result);
    // Status 2 stops at the file's edge and becomes 0; other statuses pass through to the caller.
    return st == 2 ? 0 : st;
}

}  // namespace

int yarelCommandEval(yarelInterp* interp, int argc, char** argv, void*) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        const char* w = argv[i];
        if (w[0] == '{') {
            // Finds the brace matching the first one, so inner pairs survive: "{a {b} c}" goes
            // through depths 1, 2, 1, 0 and adds "a {b} c".
            int depth = 0;
            const char* close = nullptr;
            for (const char* p = w; *p; ++p) {
                if (*p == '{') ++depth;
                else if (*p == '}' && --depth == 0) {
                    close = p;
                    break;
                }
            }
            if (close) text.append(w + 1, (size_t)(close - w - 1));
        } else {
            text += w;
        }
        // Leading empty words add no space, since text is still empty then.
        if (i + 1 < argc && !text.empty()) text += ' ';
    }
    if (text.empty()) {
        kit::set_result(interp, "");
        return 0;
    }
    // The status goes back unchanged, so unlike source a 2 reaches the caller.
    return yarelEval(interp, text.c_str(), 0);
}

namespace {

int yarelCommandInterp(yarelInterp* interp, int argc, char** argv, void*) {
    yarelInterp* saved_main = _pglobal_interp;
    yarelInterp* child = (yarelInterp*)calloc(1, sizeof(yarelInterp));
    if (!child) {
        return kit::command_error(interp, "%s: Failed to create an interpreter", argv[0]);
    }
    yarelInitInterp(child);
    yarelRegisterCoreCommands(child, 0);
    yarelSetStartupVars(child, 0, nullptr);

    // Every return after yarelInitInterp has to go through this, and anything wanted from the
    // child must be copied first. It also puts back the global interpreter pointer saved on entry.
    auto tear_down = [&]() {
        yarelFreeInterp(child);
        free(child);
        _pglobal_interp = saved_main;
    };

    // The code is word 1 unless that word already opens the -var options.
    const char* code = argc >= 2 && strcmp(argv[1], "-var") != 0 ? argv[1] : nullptr;
    // Each -var copies its variable in turn, and the first failure ends it.
    for (int i = code ? 2 : 1; i < argc; ++i) {
        if (strcmp(argv[i], "-var") != 0 || i + 1 >= argc) continue;
        // Stepping past the name here keeps a variable called "-var" from being read as another
        // option.
        const char* name = argv[++i];
        yarelVar* var = yarelGetVar(interp, name, -1);
        // An existing variable with an empty value is refused just like a missing one.
        if (!var || !var->val || !*var->val) {
            tear_down();
            return kit::command_error(interp, "%s: Variable '%s' not found", argv[0], name);
        }
        if (set_var(child, name, var->val, -1) != 0) {
            tear_down();
            return kit::command_error(interp, "%s: Failed to set variable '%s'", argv[0], name);
        }
    }

    if (code) {
        int st = yarelEval(child, code, 0);
        // These statuses end the command, with 5 reported as 0. Any other, including plain success
        // with 0, falls through to the interactive command line on the same child, which still
        // holds what the code defined.
        if (st == 1 || st == 2 || st == 3 || st == 5) {
            std::string result = yarelResultText(child);
            tear_down();
            kit::set_result(interp, result);
            return st == 5 ? 0 : st;
        }
    }

    if (!yarelHooks.commandLine) {
        tear_down();
        return kit::command_error(interp, "%s: No interactive command line is available", argv[0]);
    }
    int exit_value = yarelHooks.commandLine(child);
    tear_down();
    return exit_value != 0 ? 1 : 0;
}

}  // namespace

// The first number is the least word count, command word included: source reads argv[1] unchecked
// and so needs 2, while interp takes 1 and tests argc itself. The null entry ends the table.
const yarelCommandSpec yarelSourceCommands[] = {
    {"eval", yarelCommandEval, 2, -1},
    {"interp", yarelCommandInterp, 1, -1},
    {"source", yarelCommandSource, 2, -1},
    {nullptr, nullptr},
};
