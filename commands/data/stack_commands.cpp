// `stack`: bounded stacks of strings held by stack variables. Item 0 is the
// bottom (pushed first), item count - 1 the top.
#include "commands/data/stack_commands.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/commands/define_remove.h"
#include "interp/eval.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/variables.h"
#include "support/stack.h"

namespace {

constexpr int MEMORY_ALLOCATION_ERROR = 5;

// Called only when no variable of that name exists. An empty plain variable is made first, then
// turned into a stack variable once its Stack is ready, so a failed allocation has only that
// variable to undo.
int stack_create(yarelInterp* interp, int argc, char** argv) {
    if (argc < 4) return yarelArityError(interp, argc, argv);
    const char* name = argv[2];
    if (set_var(interp, name, "", -1) != 0) {
        kit::set_result(interp, "0");
        return kit::command_error(interp, "%s create: '%s' failed", argv[0], name);
    }
    yarelVar* v = yarelGetVar(interp, name, -1);
    // A capacity below 1 is raised to 1, so "0" and "-3" both give a stack that holds one item.
    int32_t capacity = kit::read_atol(argv[3]);
    if (capacity < 1) capacity = 1;
    // The nothrow form turns a failed allocation into null, so a missing variable, a null stack
    // and an invalid one share the error path below.
    Stack* stack = v ? new (std::nothrow) Stack(capacity, 1) : nullptr;
    if (!stack || !stack->is_valid()) {
        // No stack: the variable goes again rather than stay half made.
        delete stack;
        yarelUnsetVar(interp, name);
        yarelSetErrorCode(interp, MEMORY_ALLOCATION_ERROR, argv[0]);
        kit::set_result(interp, "0");
        return YAREL_ERROR;
    }
    v->stack = stack;
    v->type = YAREL_VAR_STACK;
    // The empty text stored by set_var is freed before the "<stack>" marker replaces it; the items
    // live in v->stack, not in val.
    free(v->val);
    v->val = kit::dup_text("<stack>");
    v->changed = 1;
    kit::set_result(interp, "1");
    return YAREL_OK;
}

// Words are pushed left to right, so the last one ends on top, and the answer is the new item
// count. Nothing is rolled back on overflow: with capacity 2 and one item held, pushing a and b
// stores a, then fails on b.
int stack_push(yarelInterp* interp, int argc, char** argv, Stack* s) {
    for (int i = 3; i < argc; ++i) {
        if (s->size() >= s->capacity()) {
            kit::set_result(interp, "Stack overflow");
            return YAREL_ERROR;
        }
        // Empty words are skipped, but the capacity test comes first, so on a full stack even an
        // empty word is an overflow.
        if (*argv[i]) s->pushstr(argv[i]);
    }
    kit::set_result_int(interp, s->size());
    return YAREL_OK;
}

// Answers the item at a 0-based index counted from the bottom, or from the top when the last word
// is "-end". With three items, index 0 and "-end" give slot 3 - 1 - 0 = 2, the top.
int stack_item(yarelInterp* interp, int argc, char** argv, Stack* s) {
    const bool from_top = strcmp(argv[argc - 1], "-end") == 0;
    const int last_plain = from_top ? argc - 2 : argc - 1;
    // The default is argv[4], unless that word is the closing "-end". Without a default, a missing
    // item answers "{}".
    const char* fallback = last_plain >= 4 ? argv[4] : "{}";
    const int32_t index = kit::read_atol(argv[3]);
    const int32_t slot = from_top ? s->size() - 1 - index : index;
    // The index needs its own test: with "-end", index -1 would turn into slot size(), which is
    // not negative.
    const char* item = index >= 0 && slot >= 0 ? s->get_string(slot) : nullptr;
    kit::set_result(interp, item ? item : fallback);
    return YAREL_OK;
}

// The items as a list, from the top down or from the bottom up.
int stack_list(yarelInterp* interp, Stack* s, bool top_down) {
    // The vector borrows the stack's own strings, so the stack must not change before the list is
    // built.
    std::vector<char*> items;
    for (int32_t i = 0; i < s->size(); ++i) {
        const char* item = s->get_string(top_down ? s->size() - 1 - i : i);
        if (item && *item) items.push_back(const_cast<char*>(item));
    }
    if (items.empty()) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    kit::take_result(interp, yarelBuildList(items.data(), int(items.size()), 0));
    return YAREL_OK;
}

int stack_foreach(yarelInterp* interp, int argc, char** argv, yarelVar* v) {
    bool top_down = false;
    // Any word beginning with "-r" asks for the top-down order.
    for (int i = 5; i < argc; ++i)
        if (strncmp(argv[i], "-r", 2) == 0) top_down = true;
    // The words are copied because the body runs arbitrary commands between their uses.
    const std::string name = argv[2];
    const std::string var = argv[3];
    const std::string body = argv[4];
    Stack* s = v->stack;
    for (int32_t step = 0;; ++step) {
        // The body may push, pop or remove the stack: look again each time.
        yarelVar* now = yarelGetVar(interp, name.c_str(), -1);
        // The order of these tests matters: s may be deleted by the body, so s->size() is read
        // only after the variable is seen to hold the same stack. The size is read afresh, so
        // items pushed by the body lengthen the loop.
        if (!now || now->type != YAREL_VAR_STACK || now->stack != s || step >= s->size()) break;
        // The slot follows the current size: with three items, top-down steps 0, 1, 2 read slots
        // 2, 1, 0, but a push or pop in the body shifts the later ones.
        const char* item = s->get_string(top_down ? s->size() - 1 - step : step);
        const std::string value = item ? item : "";
        set_var(interp, var.c_str(), value.c_str(), -1);
        int status = yarelEval(interp, body.c_str(), 0);
        // A return in the body ends only the loop and counts as success; other statuses than
        // YAREL_OK go to the caller unchanged.
        if (status == YAREL_RETURN) return YAREL_OK;
        if (status != YAREL_OK) return status;
    }
    return YAREL_OK;
}

// Destroys the stack and hands the variable, now plain, to `unset`. A link
// to a stack only forgets the stack it shares; its target keeps it.
int stack_unset(yarelInterp* interp, int argc, char** argv, yarelVar* v) {
    const bool nocomplain = kit::has_word(argc, argv, 3, "-nocomplain");
    if (!v->parent) {
        yarelReleaseSharedData(v);
        delete v->stack;
    }
    // Pointer and type are reset before the unset handler runs, so it never meets a variable that
    // still points to a deleted stack.
    v->stack = nullptr;
    v->type = YAREL_VAR_AUTO;
    // The handler takes writable words, hence local strings instead of literals. They outlive the
    // call, and the name is a copy of its own.
    std::string w0 = "unset", w1 = argv[2], w2 = "-nocomplain";
    char* words[] = {w0.data(), w1.data(), nocomplain ? w2.data() : nullptr, nullptr};
    int status = yarelCommandUnset(interp, nocomplain ? 3 : 2, words, nullptr);
    kit::set_result(interp, status == YAREL_OK ? "1" : "0");
    return status;
}

// The subcommands run once the stack variable is known to exist.
yarelVar* stack_var(yarelInterp* interp, char** argv) { return yarelGetVar(interp, argv[2], -1); }
// Dereferences without a check: stack_command has already verified that the variable exists, is a
// stack and has its Stack.
Stack* stack_of(yarelInterp* interp, char** argv) { return stack_var(interp, argv)->stack; }

int stack_unknown(yarelInterp* interp, int, char** argv) {
    return kit::command_error(interp, "%s: Unknown argument '%s'", argv[0], argv[1]);
}

// The subcommands of three words.
const kit::Subcommand stack_short_subcommands[] = {
    {"peek",
     [](yarelInterp* interp, int, char** argv) -> int {
         Stack* s = stack_of(interp, argv);
         // The size test keeps an empty stack from asking for slot -1; the answer is then "".
         const char* top = s->size() > 0 ? s->get_string(s->size() - 1) : nullptr;
         kit::set_result(interp, top ? top : "");
         return YAREL_OK;
     }},
    {"pop",
     [](yarelInterp* interp, int, char** argv) -> int {
         kit::take_result(interp, stack_of(interp, argv)->popstr());
         return YAREL_OK;
     }},
    {"is_empty",
     [](yarelInterp* interp, int, char** argv) -> int {
         kit::set_result_bool(interp, stack_of(interp, argv)->is_empty() != 0);
         return YAREL_OK;
     }},
    {"size",
     [](yarelInterp* interp, int, char** argv) -> int {
         // Answers the capacity, not the number of items held, which is what count gives.
         kit::set_result_int(interp, stack_of(interp, argv)->capacity());
         return YAREL_OK;
     }},
    // count and clear are known only when they begin with a lower-case "c".
    {"count",
     [](yarelInterp* interp, int argc, char** argv) -> int {
         // Only the first letter is tested here: "Count" is refused, while "cOUNT" passes this
         // test.
         if (argv[1][0] != 'c') return stack_unknown(interp, argc, argv);
         kit::set_result_int(interp, stack_of(interp, argv)->size());
         return YAREL_OK;
     }},
    {"clear",
     [](yarelInterp* interp, int argc, char** argv) -> int {
         if (argv[1][0] != 'c') return stack_unknown(interp, argc, argv);
         stack_of(interp, argv)->clear();
         kit::set_result(interp, "1");
         return YAREL_OK;
     }},
    {"list", [](yarelInterp* interp, int, char** argv) { return stack_list(interp, stack_of(interp, argv), true); }},
    {"listr", [](yarelInterp* interp, int, char** argv) { return stack_list(interp, stack_of(interp, argv), false); }},
};

// The subcommands of four or more words.
const kit::Subcommand stack_long_subcommands[] = {
    {"push",
     [](yarelInterp* interp, int argc, char** argv) { return stack_push(interp, argc, argv, stack_of(interp, argv)); }},
    {"unset",
     [](yarelInterp* interp, int argc, char** argv) { return stack_unset(interp, argc, argv, stack_var(interp, argv)); }},
    {"item",
     [](yarelInterp* interp, int argc, char** argv) { return stack_item(interp, argc, argv, stack_of(interp, argv)); }},
    // foreach with fewer than five words is an unknown argument.
    {"foreach",
     [](yarelInterp* interp, int argc, char** argv) -> int {
         // Four words are enough to reach this table, but the loop reads its body from argv[4].
         if (argc < 5) return stack_unknown(interp, argc, argv);
         return stack_foreach(interp, argc, argv, stack_var(interp, argv));
     }},
};

// Settles the variable's state before any subcommand runs: create needs the name to be free, the
// others need an initialised stack variable. The handlers rely on this and look the variable up
// again by name.
int stack_command(yarelInterp* interp, int argc, char** argv) {
    const char* sub = argv[1];
    const char* name = argv[2];
    yarelVar* v = yarelGetVar(interp, name, -1);
    const bool create = kit::equals_nocase(sub, "create");
    if (!v) {
        if (create) return stack_create(interp, argc, argv);
        // With "-nocomplain", a missing variable is a success for any subcommand but create, not
        // just for unset.
        if (kit::has_word(argc, argv, 3, "-nocomplain")) {
            kit::set_result(interp, "1");
            return YAREL_OK;
        }
        kit::set_result(interp, "0");
        return kit::command_error(interp, "%s %s: '%s' not found", argv[0], sub, name);
    }
    if (create) {
        kit::set_result(interp, "0");
        return kit::command_error(interp, "%s %s: Variable '%s' already exists", argv[0], sub, name);
    }
    if (v->type != YAREL_VAR_STACK)
        return kit::command_error(interp, "%s %s: '%s' exists and is not a stack variable", argv[0], sub, name);
    if (!v->stack) {
        kit::set_result(interp, "0");
        return kit::command_error(interp, "%s %s: Stack '%s' not initialised", argv[0], sub, name);
    }
    // The word count alone picks the table, so "stack push s" without a value and "stack peek s x"
    // both end as unknown arguments.
    if (argc == 3) return kit::dispatch(interp, argc, argv, stack_short_subcommands, stack_unknown);
    return kit::dispatch(interp, argc, argv, stack_long_subcommands, stack_unknown);
}

}  // namespace

int yarelCommandStack(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    // argv[1] and argv[2] are read without further checks from here on, so the count is tested
    // even for callers that reach the handler directly.
    if (argc < 3) return yarelArityError(interp, argc, argv);
    // Strings and vectors used below can throw; an exception is reported and becomes YAREL_ERROR
    // instead of leaving the handler.
    try {
        return stack_command(interp, argc, argv);
    } catch (...) {
        yarelReportException("yarelCommandStack", nullptr);
        return YAREL_ERROR;
    }
}

// The header declares this array without a size, so the null entry marks its end and must stay
// last.
const yarelCommandSpec yarelStackCommands[] = {
    {"stack", yarelCommandStack, 3, -1},
    {nullptr, nullptr},
};
