// Interpreter state, results and error reports.
#include "interp/interp_state.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/hooks.h"
#include "interp/value_cache.h"
#include "interp/options.h"
#include "interp/registry.h"
#include "interp/variables.h"
#include "platform/heap_blocks.h"
#include "interp/short_text.h"
#include "support/console.h"
#include "support/stack.h"
#include "support/strings.h"

yarelInterp*& _pglobal_interp = yarelProcess.current_interp;
int32_t& on_error_active = yarelProcess.on_error_active;
int32_t& error_quiet_once = yarelProcess.error_quiet_once;
int32_t& single_step = yarelProcess.single_step;
int32_t& debug_on = yarelProcess.debug_on;
int32_t& handler_depth = yarelProcess.handler_depth;
int16_t& trace_to_file = yarelProcess.trace_to_file;
int32_t& expand_marker_line = yarelProcess.expand_marker_line;
int32_t& ndebug_flag = yarelProcess.ndebug_flag;
int32_t& eval_depth = yarelProcess.eval_depth;
int32_t& yarel_position_marker = yarelProcess.position_marker;
int32_t& yarel_last_report_printed = yarelProcess.last_report_printed;

// Indexed by status code, so the order is fixed: 0 is ok, 1 error, 2 return, up to 8, defined.
// yarelStatusName checks that range before it reads the table.
const char* const yarelStatusNames[9] = {"ok",   "error", "return", "break",  "continue",
                                         "exit", "stop",  "goto",   "defined"};
// Indexed by the number given to yarelSetErrorCode, which turns anything outside 0..7 into 7, the
// plain "Error".
const char* const yarelErrorTexts[8] = {"No error",
                                        "Syntax error",
                                        "Expected integer",
                                        "Stack overflow",
                                        "Error calling Velement",
                                        "Memory allocation",
                                        "Can't unset a struct member",
                                        "Error"};
// Indexed by variable type. The bound in yarelTypeName is written out as 10, so a name added here
// needs that test changed too.
const char* const _type_name[11] = {"auto",    "const",      "array", "struct",  "field", "pointer",
                                    "variant", "dictionary", "stack", "unknown", "list"};

// Buffered text is flushed before the colour changes; otherwise words written earlier could still
// come out in the new colour.
static void report_colour(int attribute) {
    fflush(stdout);
    set_text_attribute(attribute);
}
static void report_colour_reset() {
    fflush(stdout);
    reset_text_colour();
}

static void out(const char* text) { fputs(text, stdout); }

// ---- The stack of running command lines ----

Stack& yarelTraceStack = yarelInterpLayer.trace_stack;

// A null or empty line is stored as one blank, so each accepted push adds an entry and the
// matching pop removes that one, not the line of an enclosing command.
int yarelTraceStackPush(const char* line) {
    return yarelTraceStack.pushstr(line && *line ? line : " ") >= 0 ? 1 : 0;
}

void yarelTraceStackPop() { yarelTraceStack.pop(); }

int yarelTraceStackDepth() { return yarelTraceStack.size(); }

// Callers count from the newest line while the stack counts from the oldest, so the index is
// turned round: with 3 lines, i = 0 reads slot 2 and i = 2 reads slot 0.
const char* yarelTraceStackLine(int i) {
    if (i < 0 || i >= yarelTraceStack.size()) return nullptr;
    return yarelTraceStack.get_string(yarelTraceStack.size() - 1 - i);
}

void yarelTraceStackClear() { yarelTraceStack.clear(); }

// ---- Routines ----

namespace {

// The usable size of the last result block made here. Result blocks are
// made only by yarelInitInterp and yarelSetResult, which keep this in step,
// so the size is asked of the heap once per block instead of on every set.
const char*& sized_block = yarelInterpLayer.sized_block;
size_t& sized_block_size = yarelInterpLayer.sized_block_size;

// The size is remembered by the block's address alone. Code that frees or replaces the result
// block must therefore set sized_block to null: malloc may hand out the same address with another
// size, and a stale, larger size would let a copy run past the block.
size_t result_block_size(const char* block) {
    if (block != sized_block) {
        sized_block = block;
        sized_block_size = platform_heap_block_size(block);
    }
    return sized_block_size;
}

}  // namespace

// Pointers already in the record are overwritten, not freed, so this is for a fresh record only.
// calloc leaves the root frame with level 0 and no parent or procedure name, which is what
// yarelGetCallFrame stops at and yarelProcName reports as "root".
void yarelInitInterp(yarelInterp* interp) {
    YAREL_MARK_POSITION();
    if (!interp) return;
    interp->level = 0;
    interp->callframe = static_cast<yarelCallFrame*>(calloc(1, sizeof(yarelCallFrame)));
    interp->commands = nullptr;
    interp->command_count = 0;
    interp->commands_sorted = 0;
    interp->command_counter = 0;
    interp->trace_text = nullptr;
    interp->trace_names = nullptr;
    interp->trace_count = 0;
    interp->trace_on = 0;
    interp->result = strdup("");
    interp->result_len = 0;
    sized_block = nullptr;
    _pglobal_interp = interp;
}

// Walks towards the root until a frame's level is no deeper than the one asked for. With frames at
// levels 3, 2, 1 and 0, asking for 1 passes two frames and stops at 1, while asking for 5 answers
// the current frame, 3, at once.
yarelCallFrame* yarelGetCallFrame(yarelInterp* interp, int level) {
    if (!interp) return nullptr;
    if (level < 0) level = 0;
    yarelCallFrame* frame = interp->callframe;
    while (frame) {
        if (frame->level <= level || frame->level == 0 || !frame->parent) return frame;
        frame = frame->parent;
    }
    // Reached only when there is no current frame, so this answers null; in the loop a frame
    // without a parent is returned.
    return frame;
}

// Keeps a copy, in the block already held when the text suits it and in a new one otherwise. A
// positive len is taken as given, so that many bytes must be readable at text; a len below 1 means
// up to the terminator.
int yarelSetResult(yarelInterp* interp, const char* text, int len) {
    if (!interp) return 0;
    // A result lent from a variable's value goes back to it unfreed; text
    // may be a piece of it (the block lives on with the variable).
    yarelReturnLentResult(interp);
    // Only a result longer than 64 bytes has its block measured. A block above 256 bytes falls
    // through to the general path, which swaps it for a one-byte block, so an empty result does
    // not hold on to a large one.
    if (text && !*text && len < 1 && interp->result &&
        (interp->result_len <= 64 || result_block_size(interp->result) <= 256)) {
        // The empty result, set at the start of every evaluation: one byte
        // fits any block, and a short result lives in a small one.
        interp->result[0] = '\0';
        interp->result_len = 0;
        return 0;
    }
    char* copy = nullptr;
    int copy_len = 0;
    if (text) {
        if (len < 1) {
            copy_len = (int)yarelTextLength(text);
        } else {
            copy_len = len;
        }
        // The result's own block takes the text when it fits there (and is
        // not far larger); the text may be a piece of the old result.
        char* cur = interp->result;
        if (cur) {
            const size_t cap = result_block_size(cur);
            const size_t n = (size_t)copy_len;
            // n < cap leaves room for the terminator. A block above 256 bytes is reused only when
            // the text fills at least a quarter of it: in a block of 4096 bytes, 1024 bytes are
            // copied in place, but 1023 get a new block and the big one is freed.
            if (n < cap && (cap <= 256 || n >= cap / 4)) {
                // A piece of the old result lies after its start.
                yarelCopyBytes(cur, text, n);
                // Written after the copy, because text may lie in this same block and the byte at
                // n may be one of those still to be read.
                cur[n] = '\0';
                interp->result_len = copy_len;
                return 0;
            }
        }
        copy = static_cast<char*>(malloc((size_t)copy_len + 1));
        if (copy) {
            memcpy(copy, text, (size_t)copy_len);
            copy[copy_len] = '\0';
        } else {
            // Without memory the result becomes null with length 0, which yarelResultText gives as
            // "".
            copy_len = 0;
        }
    }
    // A new block (which may sit where a freed one was) is sized afresh.
    sized_block = nullptr;
    // Freed only now, since the text just copied may have been a piece of this block.
    free(interp->result);
    interp->result = copy;
    interp->result_len = copy_len;
    return 0;
}

// Takes over block on every path: it is either freed here or becomes the result, so the caller
// must not use or free it afterwards.
void yarelAdoptResult(yarelInterp* interp, char* block, size_t len) {
    if (!interp) {
        free(block);
        return;
    }
    // A short text goes where short results live (the result's own block),
    // and so does a text too long for the result's length.
    if (!block || len <= 256 || len > static_cast<size_t>(INT_MAX)) {
        const int n = len <= static_cast<size_t>(INT_MAX) ? static_cast<int>(len) : 0;
        yarelSetResult(interp, block ? block : "", n);
        free(block);
        return;
    }
    // A lent result has to go back first, or the free below would release a block that a variable
    // still holds.
    yarelReturnLentResult(interp);
    sized_block = nullptr;
    free(interp->result);
    interp->result = block;
    interp->result_len = static_cast<int>(len);
}

// The pointer belongs to the interpreter and is good only until the result is next set or adopted;
// a caller that runs another command meanwhile needs its own copy.
const char* yarelResultText(const yarelInterp* interp) {
    yarelGapBeforeResultRead(interp);
    return interp && interp->result ? interp->result : "";
}

const char* yarelProcName(yarelInterp* interp) {
    if (!interp || !interp->callframe || !interp->callframe->proc_name) return "root";
    return interp->callframe->proc_name;
}

// Looking up a name has a side effect: given an interpreter and a code in range, it also writes
// ::errorCode. A null interp gives the name alone.
const char* yarelStatusName(yarelInterp* interp, int code) {
    if (code < 0 || code > 8) return "Unhandled error";
    if (interp) {
        char number[16];
        snprintf(number, sizeof number, "%d", code);
        set_var(interp, "::errorCode", number, -1);
    }
    return yarelStatusNames[code];
}

const char* yarelTypeName(int type) {
    if (type < 0 || type > 10) return "error";
    return _type_name[type];
}

// Set while ::errorMsg is being stored, so that a failure to store it (which
// reports through here again) cannot recurse.
static int32_t& storing_error_message = yarelProcess.storing_error_message;

// The guard is one flag for the process, so a store asked for while another is under way is
// dropped whichever variable or interpreter it names.
static void store_global(yarelInterp* interp, const char* name, const char* value) {
    if (!interp || storing_error_message) return;
    storing_error_message = 1;
    set_var(interp, name, value, -1);
    storing_error_message = 0;
}

// Trailing blanks and line ends are cut from a copy, so the stacked lines stay as they were
// pushed.
static void print_trace_stack() {
    out("\r\n");
    int depth = yarelTraceStackDepth();
    for (int i = 0; i < depth; ++i) {
        const char* line = yarelTraceStackLine(i);
        std::string text = line ? line : "";
        while (!text.empty() && strchr("\r\n\t ", text.back())) text.pop_back();
        report_colour(i == 0 ? 14 : 6);
        out(i == 0 ? "   At:" : "   In:");
        report_colour_reset();
        out(" ");
        out(line ? text.c_str() : "[???]");
        fflush(stdout);
        clear_to_eol(' ');
        out("\r\n");
    }
}

// The order of steps matters: the message goes to ::errorMsg first, then the quiet flag is tested,
// then on_error runs, then comes the printout. A script can thus read ::errorMsg inside on_error
// and after a quiet report, and a quiet report does not run the handler. While on_error runs this
// returns at once, so an error in the handler cannot start it again.
int yarelReportError(yarelInterp* interp, const char* format, ...) {
    if (on_error_active) return 0;
    // The next line overwrites the marker. Each later return puts the caller's value back, so that
    // an exception report does not name this routine instead.
    const int32_t saved_marker = yarel_position_marker;
    YAREL_MARK_POSITION();
    if (!console_state.open) console_open(0);
    console_restore();
    if (!format || !*format) {
        yarel_position_marker = saved_marker;
        return 1;
    }
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (interp) store_global(interp, "::errorMsg", message);
    // Used up by the first report that gets this far; a report with an empty format has returned
    // earlier and leaves the flag set.
    if (error_quiet_once) {
        error_quiet_once = 0;
        yarel_position_marker = saved_marker;
        return 1;
    }
    // The handler's own status is not looked at: that it ran is enough to leave out the printout.
    if (yarelCallOnError(interp)) {
        yarel_position_marker = saved_marker;
        return 0;
    }
    if (single_step || debug_on || opt_verbose) {
        if (single_step) {
            report_colour(224);
            out("Breakpoint ");
        } else if (opt_stacktrace) {
            report_colour(79);
            out("Error: ");
        } else {
            report_colour_reset();
        }
        if (opt_verbose) {
            size_t n = strlen(message);
            // The line end is cut off and printed again after the colour is reset, so the break
            // itself comes out in the normal colour. A message without one leaves the line open.
            if (n > 0 && message[n - 1] == '\n') {
                while (n > 0 && (message[n - 1] == '\r' || message[n - 1] == '\n')) message[--n] = '\0';
                out(message);
                out(" ");
                report_colour_reset();
                out("\r\n");
            } else {
                out(message);
                out(" ");
                report_colour_reset();
            }
            yarel_last_report_printed = 1;
        }
        if (opt_stacktrace) print_trace_stack();
        report_colour_reset();
    }
    yarel_position_marker = saved_marker;
    return 1;
}

// The flag is raised before the lookup, so reports made by the lookup or the handler are dropped.
// An exception is caught here and counts as not having run, which lets the flag be lowered on that
// path too.
int yarelCallOnError(yarelInterp* interp) {
    on_error_active = 1;
    int ran = 0;
    try {
        yarelCmd* cmd = interp ? yarelGetCommand(interp, "on_error") : nullptr;
        if (cmd && cmd->handler) {
            // The table may change while the handler runs: take what the call
            // needs out of the record first.
            yarelCmdHandler handler = cmd->handler;
            void* privdata = cmd->privdata;
            const bool is_proc = (cmd->flags & 1) && privdata;
            // A heap copy, because handlers receive writable words; yarelJoinArgs, for one, edits
            // them in place.
            char* word = strdup("on_error");
            char* words[2] = {word, nullptr};
            // Keeps the procedure's data alive through the call, even if the handler removes or
            // redefines on_error.
            if (is_proc) yarelRetainProcData(static_cast<yarelProcData*>(privdata));
            handler(interp, 1, words, privdata);
            if (is_proc) yarelReleaseProcData(static_cast<yarelProcData*>(privdata));
            free(word);
            ran = 1;
        }
    } catch (...) {
        yarelReportException("on_error", nullptr);
        ran = 0;
    }
    on_error_active = 0;
    return ran;
}

// Unlike yarelReportError, this neither uses up error_quiet_once nor runs on_error.
int yarelSetErrorCode(yarelInterp* interp, int number, const char* context) {
    if (number < 0 || number > 7) number = 7;
    if ((debug_on || opt_verbose) && context) {
        printf("%s: %s\r\n", context, yarelErrorTexts[number]);
    }
    char text[16];
    snprintf(text, sizeof text, "%d", number);
    store_global(interp, "::errorCode", text);
    store_global(interp, "::errorMsg", yarelErrorTexts[number]);
    return 0;
}

void yarelReportException(const char* where, const char* detail) {
    if (!opt_verbose && !debug_on) return;
    report_colour(12);
    // The number is the position marker, so it names the routine that last marked itself, not the
    // place of the throw.
    if (where) printf("\r\nException in '%s' at line %d", where, yarel_position_marker);
    if (detail && *detail) printf(" (%s)", detail);
    report_colour_reset();
    out("\r\n");
}

// A request for help is served here as well: it becomes "help" plus the command's name, and no
// error is stored. This needs argc > 1, so the command word itself is not taken for the request.
int yarelArityError(yarelInterp* interp, int argc, char** argv) {
    report_colour_reset();
    if (argc > 1 && argv && argv[argc - 1] &&
        (strcmp(argv[argc - 1], "/?") == 0 || equals_nocase_ascii(argv[argc - 1], "--help")) &&
        yarelHooks.help) {
        char* words[3] = {strdup("help"), strdup(argv[0] ? argv[0] : ""), nullptr};
        int status = yarelHooks.help(interp, 2, words, nullptr);
        free(words[0]);
        free(words[1]);
        return status;
    }
    if (argc < 1 || !argv) return 1;
    const char* name = argv[0] ? argv[0] : "";
    printf("Wrong number of args (%d) for '%.50s' in %s\r\n\r\n", argc, name, yarelProcName(interp));
    out("Arg\tValue\r\n");
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i] ? argv[i] : "";
        if (strlen(word) >= 30) {
            printf("%d:\t%-.50s...\r\n", i, word);
        } else {
            printf("%d:\t%-.50s\r\n", i, word);
        }
    }
    printf("\r\nArguments may need enclosing [] {} or \"\". Try: help %s\r\n", name);
    store_global(interp, "::errorCode", "6");
    store_global(interp, "::errorMsg", "Wrong number of arguments");
    return YAREL_STOP;
}
