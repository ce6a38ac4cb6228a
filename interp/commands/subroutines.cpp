// Calling script procedures by name and jumping between labelled blocks.
// Status 7 (goto) carries a jump target in the result from `goto` to the
// `goto_block` that runs it; outside one, nothing consumes it.
#include "interp/commands/subroutines.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/eval.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/procedures.h"
#include "interp/registry.h"
#include "interp/commands/source_eval.h"
#include "interp/variables.h"
#include "support/heap_strings.h"
#include "support/strings.h"

using kit::frame_level;
using kit::equals_nocase;
using command_util::Words;

namespace {

// Control flow for scripts, built on the evaluator: some handlers define or run procedures, some
// move between blocks of code, and two switch single stepping. `sub` forwards its words to the
// handler of `proc`, while `gosub` and `call` look up a name and run what they find. `goto_block`
// is a small interpreter of its own: it keeps a current block index and a return stack, hands the
// code of a block to the `eval` handler and steers by the status that comes back.
int yarelCommandSub(yarelInterp* interp, int, char** argv, void*) {
    yarelCmd* proc = yarelGetCommand(interp, "proc");
    if (argv[1][0] == '\0' || !proc) {
        return kit::command_error(interp, "%s: Name may not be empty", argv[0]);
    }
    yarelCmdHandler handler = proc->handler;
    void* data = proc->privdata;
    // The empty word takes the place of the parameter list between name and body, so a sub is a
    // procedure without parameters.
    Words words{"sub", argv[1], "", argv[2]};
    if (!words.ok()) return 1;
    return handler(interp, words.count(), words.data(), data) != 0 ? 1 : 0;
}

int yarelCommandGosub(yarelInterp* interp, int, char** argv, void*) {
    const char* name = argv[1];
    bool target = false;
    for (int i = 0; i < interp->command_count; ++i) {
        const yarelCmd& cmd = interp->commands[i];
        // Only a record with the lowest flag bit set and exactly this name qualifies; a command
        // without that flag ends in the error below.
        if ((cmd.flags & 1) && cmd.name && strcmp(cmd.name, name) == 0) {
            target = true;
            break;
        }
    }
    yarelCmd* cmd = target ? yarelGetCommand(interp, name) : nullptr;
    if (!cmd) {
        return kit::command_error(interp, "%s: '%s' is not a valid proc or sub", argv[0], name);
    }
    // Handler and data are copied out of the record first, because the record may move or vanish
    // while the procedure runs.
    yarelCmdHandler handler = cmd->handler;
    void* data = cmd->privdata;
    Words words{name};
    if (!words.ok()) return 1;
    int st = handler(interp, words.count(), words.data(), data);
    // Status 2 ends only the procedure, so the caller sees 0. Other statuses pass through
    // unchanged.
    return st == 2 ? 0 : st;
}

int yarelCommandCall(yarelInterp* interp, int argc, char** argv, void*) {
    yarelCmd* cmd = yarelGetCommand(interp, argv[1]);
    if (cmd && cmd->flags != 0) {
        // Only an error comes out of a procedure called this way.
        int st = yarelCallProc(interp, argc - 1, argv + 1, cmd->privdata);
        return st == 1 ? 1 : 0;
    }
    // A name without flags is run as script text instead. The words are joined and parsed again,
    // so their grouping is lost: `call puts {a b}` evaluates `puts a b`, which is three words.
    std::string text;
    try {
        for (int i = 1; i < argc; ++i) {
            if (i > 1) text += ' ';
            text += argv[i];
        }
    } catch (...) {
        return kit::command_error(interp, "call: Error calling command");
    }
    return yarelEval(interp, text.c_str(), 0);
}

int yarelCommandGoto(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result(interp, argv[1]);
    return 7;
}

int yarelCommandGotoBlock(yarelInterp* interp, int, char** argv, void*) {
    char** elements = nullptr;
    int n = TclTokenised3(argv[1], &elements, 0);
    // The list must consist of label and code pairs: four elements give two blocks, while none,
    // one or three are an error.
    if (n <= 1 || n % 2 != 0) {
        argv_free(&elements, n);
        return kit::command_error(interp, "%s: Invalid argument", argv[0]);
    }
    std::vector<std::string> labels, codes;
    for (int i = 0; i < n; i += 2) {
        labels.emplace_back(elements[i] ? elements[i] : "");
        codes.emplace_back(elements[i + 1] ? elements[i + 1] : "");
    }
    argv_free(&elements, n);
    // Variable references in the labels are substituted once, up front.
    for (std::string& label : labels) {
        if (label.find('$') == std::string::npos) continue;
        // Variables only; bracketed commands and escapes in a label stay as text. A label whose
        // substitution fails is kept as written.
        char* s = yarelSubst(interp, label.c_str(), 1, 0, 0);
        if (s) label = s;
        free(s);
    }

    const size_t blocks = labels.size();
    std::vector<size_t> returns;  // the gosub return stack
    bool in_gosub = false;
    // The first of several equal labels wins, and the value `blocks`, one past the last index,
    // means not found. Case matters here, unlike in the search for a `goto` run inside a block.
    auto find_exact = [&](const std::string& target) -> size_t {
        for (size_t j = 0; j < blocks; ++j)
            if (labels[j] == target) return j;
        return blocks;
    };
    auto after_gosub = [&](size_t current) -> size_t {
        in_gosub = false;
        if (returns.empty()) return current + 1;
        size_t back = returns.back();
        returns.pop_back();
        return back + 1;
    };

    int st = 0;
    size_t cur = 0;
    while (cur < blocks) {
        const std::string& label = labels[cur];
        const std::string& code = codes[cur];
        // An entry labelled goto or gosub is a jump, and its code is the target label. With the
        // entries gosub, end and s, where gosub names s, index 0 is pushed and block 2 runs; when
        // it finishes, after_gosub gives 0 + 1 and block 1 runs. Block 2 then runs again by
        // falling through, unless block 1 ends the run or jumps.
        if (label == "goto" || label == "gosub") {
            size_t j = find_exact(code);
            if (j == blocks) {
                return kit::command_error(interp, "goto: label '%s' not found", code.c_str());
            }
            if (label == "gosub") {
                in_gosub = true;
                if (returns.size() < YAREL_GOSUB_STACK_CAPACITY) returns.push_back(cur);
            } else {
                in_gosub = false;
            }
            cur = j;
            continue;
        }

        // Empty code counts as status 0 with an empty result, so a bare label can serve as a jump
        // target.
        if (code.empty()) {
            kit::set_result(interp, "");
            st = 0;
        } else {
            // Lets the code read its own label; a block with an empty label leaves the earlier
            // value of `this` in place.
            if (!label.empty()) set_var(interp, "this", label.c_str(), -1);
            Words words{"eval", code.c_str()};
            if (!words.ok()) return 1;
            st = yarelCommandEval(interp, words.count(), words.data(), nullptr);
        }

        // Statuses 1, 5 and 6 leave at once and reach the caller, and 3 ends the whole run with 0.
        // Status 2 ends a subroutine, or the run when no gosub is active. One without a case, such
        // as 0 or 4, moves on.
        switch (st) {
            case 1:
            case 5:
            case 6:
                return st;
            case 3:
                return 0;
            case 2:
                if (!in_gosub) return 0;
                cur = after_gosub(cur);
                break;
            case 7: {
                std::string target = yarelResultText(interp);
                if (target.empty()) break;  // the same block again
                size_t j = blocks;
                for (size_t k = 0; k < blocks; ++k) {
                    if (equals_nocase(labels[k].c_str(), target.c_str())) {
                        j = k;
                        break;
                    }
                }
                if (j == blocks) {
                    return kit::command_error(interp, "goto: label '%s' not found", target.c_str());
                }
                // in_gosub keeps its value, so a block reached by `goto` from a subroutine still
                // returns to the place after the gosub.
                cur = j;
                break;
            }
            default:
                cur = in_gosub ? after_gosub(cur) : cur + 1;
                break;
        }
    }
    // This is the status of the last block run; those of earlier blocks were overwritten on the
    // way.
    return st;
}

// "halt" starts single stepping when breakpoints are on; "resume" ends it.
// Which of the two goes by the command word (case blind), whichever of the
// two handlers is called with it.
int halt_resume(char** argv) {
    // With breakpoints off, `halt` is accepted and changes nothing. The evaluator looks at
    // single_step before it runs a command, so stepping begins with the command after `halt`.
    if (equals_nocase(argv[0], "halt")) {
        if (opt_breakpoint) single_step = 1;
    } else if (equals_nocase(argv[0], "resume")) {
        single_step = 0;
    }
    return 0;
}

int yarelCommandHalt(yarelInterp*, int, char** argv, void*) { return halt_resume(argv); }
int yarelCommandResume(yarelInterp*, int, char** argv, void*) { return halt_resume(argv); }

}  // namespace

// The counts include the command word. The evaluator checks them before a handler runs, which is
// why the handlers read argv[1], and `sub` argv[2], without testing argc.
const yarelCommandSpec yarelSubroutineCommands[] = {
    {"call", yarelCommandCall, 2, -1},
    {"gosub", yarelCommandGosub, 2, -1},
    {"goto", yarelCommandGoto, 2, -1},
    {"goto_block", yarelCommandGotoBlock, 2, -1},
    {"halt", yarelCommandHalt, 1, -1},
    {"resume", yarelCommandResume, 1, -1},
    {"sub", yarelCommandSub, 3, -1},
    {nullptr, nullptr},
};
