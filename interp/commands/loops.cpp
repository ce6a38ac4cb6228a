// The looping commands. Each runs its condition and body texts with
// yarelEval and decides from the body's status whether to go on: break (3)
// and continue (4) are consumed by the loops, every other non-zero status
// passes outward unchanged. Each loop has its own truth test: `for` and
// `do` read an integer, `while` treats only +, -, . and 0 texts as false.
#include "interp/commands/loops.h"

#include <inttypes.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/commands/conditions.h"
#include "interp/eval.h"
#include "interp/expressions.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/value_cache.h"
#include "interp/variables.h"
#include "platform/runtime.h"
#include "support/hash_table.h"
#include "support/heap_strings.h"
#include "support/strings.h"

using kit::frame_level;
using kit::equals_nocase;

namespace {

// Adds step to *counter unless the sum leaves the signed 64-bit range.
bool add_would_overflow(int64_t counter, int64_t step) {
    if (step > 0) return counter > INT64_MAX - step;
    if (step < 0) return counter < INT64_MIN - step;
    return false;
}

std::string real_text(double v) {
    char buf[512];
    snprintf(buf, sizeof buf, "%.15f", v);
    return buf;
}

// A variable's value when it exists and has one, else null.
const char* value_of(yarelInterp* interp, const char* name) {
    yarelVar* var = yarelGetVar(interp, name, -1);
    return var && var->val && *var->val ? var->val : nullptr;
}

// Runs a loop condition with the expression option on; the value is a new
// heap string or null.
int expr_condition(yarelInterp* interp, const char* cond, char** value) {
    *value = nullptr;
    return yarelExprEval(interp, cond, value);
}

// The node of exactly this key (byte for byte), or null.
hash_table_node* find_exact(hash_table* table, const char* key) {
    return table ? table->find_exact(key) : nullptr;
}

}  // namespace

int yarelIsZero(const char* text) {
    if (!text) return 0;
    for (const char* p = text; *p; ++p)
        if (*p != '+' && *p != '-' && *p != '.' && *p != '0') return 0;
    return 1;
}

namespace {

int yarelCommandFor(yarelInterp* interp, int, char** argv, void*) {
    const char* init = argv[1];
    const char* cond = argv[2];
    const char* next = argv[3];
    const char* body = argv[4];
    if (yarelEval(interp, init, 0) != 0) {
        return kit::command_error(interp, "for: Failed to initialise for {%s}", init);
    }
    // The body runs once before the condition is first tested.
    for (;;) {
        int st = yarelEvalLoopBody(interp, body);
        if (st == 3 || (st != 0 && st != 4)) yarelGapBeforeResultRead(interp);
        if (st == 3) return 0;
        if (st != 0 && st != 4) return st;
        if (yarelEval(interp, next, 0) != 0) {
            return kit::command_error(interp, "for: Error processing arg 3 (%s)", next);
        }
        bool go_on;
        if (opt_flow_by_eval) {
            st = yarelEval(interp, *cond ? cond : "1", 0);
            if (st != 0) return st;
            go_on = kit::read_atoi(interp->result) != 0;
        } else {
            char* value = nullptr;
            st = expr_condition(interp, cond, &value);
            go_on = kit::read_atoi(interp->result) != 0 && kit::read_atoi(value) != 0;
            free(value);
            if (st != 0) return st;
        }
        if (!go_on) return 0;
    }
}

int yarelCommandWhile(yarelInterp* interp, int, char** argv, void*) {
    const char* cond = argv[1];
    const char* body = argv[2];
    for (;;) {
        if (opt_flow_by_eval) {
            int st = yarelEval(interp, cond, 0);
            if (st == 1 || st == 5 || st == 6) return st;
            if (yarelIsZero(interp->result)) return 0;
        } else {
            char* value = nullptr;
            expr_condition(interp, cond, &value);
            bool stop = interp->last_code == 1 || (value && kit::read_atoi(value) == 0);
            free(value);
            if (stop) return 0;
        }
        int st = yarelEvalLoopBody(interp, body);
        if (st == 3 || (st != 0 && st != 4)) yarelGapBeforeResultRead(interp);
        if (st == 3) return 0;
        if (st != 0 && st != 4) return st;
    }
}

int yarelCommandDo(yarelInterp* interp, int argc, char** argv, void*) {
    const char* body;
    const char* cond;
    bool until;
    if (argc == 4 && (equals_nocase(argv[1], "while") || equals_nocase(argv[1], "until"))) {
        until = equals_nocase(argv[1], "until");
        cond = argv[2];
        body = argv[3];
    } else if (argc == 4) {
        body = argv[1];
        cond = argv[3];
        until = strcmp(argv[2], "until") == 0;
    } else {
        body = argv[1];
        cond = argv[2];
        until = false;
    }
    for (;;) {
        int st = yarelEval(interp, body, 0);
        if (st == 4) continue;  // continue runs the body again without a test
        if (st == 1 || st == 2 || st == 5 || st == 6) return st;
        if (st == 3 || st == 7) return 0;

        char* value = nullptr;
        int cst;
        const char* tested;
        if (opt_flow_by_eval) {
            cst = yarelEval(interp, cond, 0);
            tested = interp->result;
        } else {
            cst = expr_condition(interp, cond, &value);
            tested = value;
        }
        if (cst == 1 || cst == 5 || cst == 6) {
            free(value);
            kit::set_result(interp, "0");
            return cst;
        }
        int v = kit::read_atoi(tested);
        bool ends = until ? v != 0 : v == 0;
        if (ends) {
            free(value);
            kit::set_result(interp, "1");
            return 0;
        }
        if (cst == 2 || cst == 3 || cst == 7) {
            if (!opt_flow_by_eval) yarelSetResult(interp, value, 0);
            free(value);
            return 0;
        }
        free(value);
    }
}

int yarelCommandLoop(yarelInterp* interp, int argc, char** argv, void*) {
    const char* body = argv[argc - 1];
    if (argc <= 4) {
        // Count form: an internal counter from 0 towards count.
        int64_t count = kit::read_atoi64(argv[1]);
        int64_t step = argc == 4 ? kit::read_atoi64(argv[2]) : 1;
        bool down = step <= 0;
        int64_t counter = 0;
        while (down ? counter > count : counter < count) {
            int st = yarelEval(interp, body, 0);
            if (st == 3) return 0;
            if (st != 0 && st != 4) return st;
            // A counter that would leave the 64-bit range has passed count.
            if (add_would_overflow(counter, step)) return 0;
            counter += step;
        }
        return 0;
    }

    // Variable form: loop var start end ?step? body.
    const char* var = argv[1];
    int64_t start = kit::read_atoi64(argv[2]);
    int64_t end = kit::read_atoi64(argv[3]);
    bool has_step = argc >= 6;
    int64_t step = has_step ? kit::read_atoi64(argv[4]) : 1;
    if (step == 0) {
        return kit::command_error(interp, "%s: Invalid zero increment", argv[0]);
    }
    if (start > end) {
        if (has_step && step > 0) {
            return kit::command_error(interp, "%s: Invalid decrement %" PRId64, argv[0], step);
        }
        if (!has_step) step = -1;
    }
    bool up = step > 0;
    int64_t counter = start;
    for (;;) {
        int st = set_var(interp, var, kit::int_text(counter).c_str(), -1);
        if (up ? counter >= end : counter <= end) return st;
        int bst = yarelEval(interp, body, 0);
        // The body may move the counter.
        if (const char* v = value_of(interp, var)) counter = kit::read_atoi64(v);
        if (add_would_overflow(counter, step)) {
            // The next counter lies beyond the range and so beyond end: the
            // loop is over, with the body's status handled as at any end.
            if (bst == 0 || bst == 3 || bst == 4) return 0;
            return bst;
        }
        counter += step;
        if (bst == 3) return 0;
        if (bst != 0 && bst != 4) return bst;
    }
}

int yarelCommandFloop(yarelInterp* interp, int argc, char** argv, void*) {
    const char* var = argv[1];
    const char* body = argv[argc - 1];
    double start = kit::read_atof(argv[2]);
    double end = kit::read_atof(argv[3]);
    bool has_step = argc > 5;
    double step = has_step ? kit::read_atof(argv[4]) : 1.0;
    if (step == 0.0) {
        return kit::command_error(interp, "%s: Invalid zero increment", argv[0]);
    }
    if (start > end && !has_step) step = -1.0;
    bool up = step > 0.0;
    double counter = start;
    for (;;) {
        int st = set_var(interp, var, real_text(counter).c_str(), -1);
        if (up ? counter >= end : counter <= end) return st;
        int bst = yarelEval(interp, body, 0);
        if (const char* v = value_of(interp, var)) counter = kit::read_atof(v);
        counter += step;
        if (bst == 3) return 0;
        if (bst != 0 && bst != 4) return bst;
    }
}

int yarelCommandForeach(yarelInterp* interp, int argc, char** argv, void*) {
    int last = argc - 1;
    // A trailing -tail is accepted and has no effect; the body stands
    // before it.
    if (strcmp(argv[last], "-tail") == 0 && argc >= 5) --last;
    const char* body = argv[last];
    int list_words = last - 1;
    if (list_words % 2 != 0) {
        printf("%s requires matching pairs of lvalue and rvalue (%i found)\r\n", argv[0], list_words);
        fflush(stdout);
        return 1;
    }

    // The values of a pair are the elements the list splitter gives (a
    // null slot read as the empty text), read one at a time as the passes
    // use them up (the words stay as they are while the command runs).
    //
    // A list that is a variable's value lent uncopied (foreach only reads
    // its words) is walked where it is, pinned: it is copied only when the
    // body is about to change it or runs a command that could. A body lent
    // so is copied at once, since the passes run it.
    struct Pair {
        char** vars = nullptr;
        int nvars = 0;
        std::unique_ptr<yarelListWalk> values;
        int pin = -1;
        bool more = false;  // values holds a value not yet used
        // The walk, moved to the pinned text's copy once there is one.
        yarelListWalk& walk() {
            if (pin >= 0) values->rebase(yarelPinnedText(pin));
            return *values;
        }
    };
    std::vector<Pair> pairs((size_t)(list_words / 2));
    struct Release {
        std::vector<Pair>& pairs;
        ~Release() {
            for (Pair& p : pairs) {
                argv_free(&p.vars, p.nvars);
                yarelUnpinWord(p.pin);
            }
        }
    } release{pairs};
    size_t body_len;
    std::string body_copy;
    if (yarelBorrowedLength(body, &body_len)) {
        body_copy.assign(body, body_len);
        body = body_copy.c_str();
    }
    for (size_t k = 0; k < pairs.size(); ++k) {
        Pair& p = pairs[k];
        // The names are split into copies of their own before anything runs.
        p.nvars = yarelSplitList(argv[1 + 2 * k], &p.vars, nullptr, 0, 1);
        p.pin = yarelPinWord(argv[2 + 2 * k]);
        p.values = std::make_unique<yarelListWalk>(argv[2 + 2 * k]);
        p.more = p.values->next();
    }
    // The lent words are read from the pins from here on.
    yarelBorrowedWordsEnd();

    // Passes while a pair with variables has values left (as many as the
    // pair that needs the most), each pair using up its values nvars at a
    // time; a variable past the end of its list gets the empty text. A
    // pair without variables takes none.
    std::string value;
    for (;;) {
        bool left = false;
        for (const Pair& p : pairs) left = left || (p.nvars > 0 && p.more);
        if (!left) break;
        for (Pair& p : pairs) {
            for (int v = 0; v < p.nvars; ++v) {
                if (p.more) {
                    yarelListWalk& walk = p.walk();
                    value.assign(walk.data(), walk.length());
                    p.more = walk.next();
                } else {
                    value.clear();
                }
                if (set_var(interp, p.vars[v] ? p.vars[v] : "", value.c_str(), -1) != 0) return 1;
            }
        }
        int st = yarelEval(interp, body, 0);
        if (st == 3) break;
        if (st != 0 && st != 4) return st;
    }
    return 0;
}

// The loops take status 3 as break and 4 as continue.
int yarelCommandBreak(yarelInterp*, int, char**, void*) { return 3; }
int yarelCommandContinue(yarelInterp*, int, char**, void*) { return 4; }

}  // namespace

int yarelArrayForeach(yarelInterp* interp, int argc, char** argv) {
    if (argc < 4) return yarelArityError(interp, argc, argv);
    const char* sub = argv[0];
    const char* array_name = argv[1];
    const char* value_var = argv[2];
    const char* key_var = argc >= 5 ? argv[3] : nullptr;
    const char* body = argv[argc - 1];

    if (yarelGetVar(interp, value_var, -1))
        return kit::command_error(interp, "%s: Value iterator '%s' already exists", sub, value_var);
    if (key_var && yarelGetVar(interp, key_var, -1))
        return kit::command_error(interp, "%s: Subscript iterator '%s' already exists", sub, key_var);
    yarelVar* array = yarelGetVar(interp, array_name, -1);
    if (!array || array->type != YAREL_VAR_ARRAY)
        return kit::command_error(interp, "%s: '%s' is not an array", sub, array_name);
    if (!array->table) return kit::command_error(interp, "%s: Array '%s' does not exist", sub, array_name);

    // The keys are taken once, in listing order; each pass looks its key up
    // again, so elements removed by the body are skipped, values changed by
    // it are seen, and no pass ever holds on to a node the body may free.
    char** keys = nullptr;
    char** values = nullptr;
    int count = array->table->keys_and_values(&keys, &values);
    argv_free(&values, count);

    int status = 0;
    try {
        for (int i = 0; i < count; ++i) {
            yarelVar* current = yarelGetVar(interp, array_name, -1);
            if (!current || current->type != YAREL_VAR_ARRAY || !current->table) break;
            hash_table_node* node = find_exact(current->table, keys[i]);
            if (!node) continue;
            std::string value = node->value ? node->value : "";
            set_var(interp, value_var, value.c_str(), -1);
            if (key_var) set_var(interp, key_var, keys[i], -1);
            int st = yarelEval(interp, body, 0);
            if (st == 0 || st == 4 || st == 8) continue;
            status = st == 3 ? 0 : st;
            break;
        }
    } catch (...) {
        yarelReportException(sub, nullptr);
        status = 1;
    }
    argv_free(&keys, count);
    yarelUnsetVar(interp, value_var);
    if (key_var) yarelUnsetVar(interp, key_var);
    return status;
}

void yarelMarkForeachReader() { yarelMarkReadOnlyCommand(yarelCommandForeach, nullptr); }

const yarelCommandSpec yarelLoopCommands[] = {
    {"break", yarelCommandBreak, 1, 1},
    {"continue", yarelCommandContinue, 1, 1},
    {"do", yarelCommandDo, 3, -1},
    {"floop", yarelCommandFloop, 5, -1},
    {"for", yarelCommandFor, 5, 5},
    {"foreach", yarelCommandForeach, 4, -1},
    {"loop", yarelCommandLoop, 3, -1},
    {"while", yarelCommandWhile, 3, 3},
    {nullptr, nullptr},
};
