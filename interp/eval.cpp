// The evaluator and the substitution routines.
#include "interp/eval.h"
#include "interp/process_state.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/interp_layer_state.h"
#include "interp/commands/operators.h"
#include "interp/hooks.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/value_cache.h"
#include "interp/options.h"
#include "interp/registry.h"
#include "interp/short_text.h"
#include "interp/token_cache.h"
#include "interp/variables.h"
#include "platform/stack_limit.h"
#include "support/console.h"
#include "support/date_format.h"
#include "support/hash_table.h"
#include "support/stack.h"

// The words of the command being gathered, kept in one buffer: each word's
// bytes and its terminator follow the previous word, so that gathering a
// command costs no allocation once the buffers have grown. seal() makes the
// argument vector (with a null slot after the last word) that the handler
// receives; it stays valid until the words are cleared. Every nesting depth
// of the evaluator has its own Words, reused from one evaluation to the next.
struct yarelEvalWordStore {
    char* buf = nullptr;       // the words' bytes, each word terminated
    size_t len = 0;
    size_t cap = 0;
    size_t* starts = nullptr;  // offset of each word in buf
    int count = 0;
    int starts_cap = 0;
    // One spare slot in front, then the vector: slot i + 1 points at word i
    // from its push on (moved with the bytes when they move), so sealing
    // only ends the vector. It has two slots more than starts.
    char** store = nullptr;
    int store_cap = 0;
    char** v = nullptr;        // the argument vector made by seal()
    // Borrowed words: a word whose start is kBorrowed points at a
    // variable's value instead of bytes in buf (up to kBorrowMax of them).
    static constexpr size_t kBorrowed = ~size_t(0);
    static constexpr size_t kLongWords = 64 * 1024;
    static constexpr int kBorrowMax = 8;
    int borrowed = 0;
    int borrowed_word[kBorrowMax] = {};
    size_t borrowed_len[kBorrowMax] = {};
    // For a word that is a link's text: the value block of the variable at
    // the end of its chain, which may hold the same text (else null).
    const char* borrowed_twin[kBorrowMax] = {};
    int pins[kBorrowMax] = {};  // while a bracketed command runs
    // The borrowed word that is the interpreter's result (a bracketed
    // command's long result), or -1: nothing may set the result before the
    // command has run or the word is copied.
    int result_word = -1;

    yarelEvalWordStore() = default;
    yarelEvalWordStore(const yarelEvalWordStore&) = delete;
    yarelEvalWordStore& operator=(const yarelEvalWordStore&) = delete;
    ~yarelEvalWordStore() {
        free(buf);
        free(starts);
        free(store);
    }
    __attribute__((always_inline)) bool room(size_t n) { return len + n <= cap || grow(n); }
    __attribute__((noinline)) bool grow(size_t n) {
        // Small stores double; a long word (a whole list value) gets an
        // eighth to spare, so that the store is not left twice its size.
        const size_t need = len + n;
        size_t c = cap ? cap : 256;
        if (need > kLongWords) c = need + need / 8;
        else while (c < need) c *= 2;
        void* grown = realloc(buf, c);
        if (!grown) return false;
        if (grown != buf)
            for (int i = 0; i < count; ++i)
                if (starts[i] != kBorrowed) store[i + 1] = static_cast<char*>(grown) + starts[i];
        buf = static_cast<char*>(grown);
        cap = c;
        return true;
    }
    bool more_words() {
        int c = starts_cap ? starts_cap * 2 : 16;
        void* grown = realloc(starts, sizeof(size_t) * (size_t)c);
        if (!grown) return false;
        starts = static_cast<size_t*>(grown);
        grown = realloc(store, sizeof(char*) * (size_t)(c + 2));
        if (!grown) return false;
        store = static_cast<char**>(grown);
        store_cap = c + 2;
        starts_cap = c;
        return true;
    }
    // A new word holding n bytes of data (data never points into buf).
    __attribute__((always_inline)) bool push(const char* data, size_t n) {
        if (count == starts_cap && !more_words()) return false;
        if (!room(n + 1)) return false;
        store[count + 1] = buf + len;
        starts[count++] = len;
        yarelCopyBytes(buf + len, data, n);
        len += n;
        buf[len++] = '\0';
        return true;
    }
    // A new word that is the n bytes of a variable's value at data, not
    // copied (a copy when no slot is left). The value must stay as it is
    // until the command has run or the word is copied (materialize).
    bool push_borrowed(const char* data, size_t n, const char* twin = nullptr) {
        if (borrowed == kBorrowMax) return push(data, n);
        if (count == starts_cap && !more_words()) return false;
        store[count + 1] = const_cast<char*>(data);
        starts[count] = kBorrowed;
        borrowed_word[borrowed] = count;
        borrowed_twin[borrowed] = twin;
        borrowed_len[borrowed++] = n;
        count++;
        return true;
    }
    // Pins every borrowed word before a bracketed command among the words
    // runs (see yarelPinValue): the words stay the values they are while
    // that command leaves them as they are. False, with nothing pinned,
    // when they cannot be pinned (they are then copied as before).
    bool pin_borrowed() {
        // The bracketed command may change or free the variables at the
        // ends of the links: their blocks are not looked at afterwards.
        for (int k = 0; k < borrowed; ++k) borrowed_twin[k] = nullptr;
        for (int k = 0; k < borrowed; ++k) {
            pins[k] = yarelPinValue(store[borrowed_word[k] + 1], borrowed_len[k]);
            if (pins[k] < 0) {
                while (k > 0) yarelUnpinWord(pins[--k]);
                return false;
            }
        }
        return true;
    }
    // After the bracketed command: a word whose value changed or went in the
    // meantime was copied out by its pin, and every word is then copied
    // into buf from where it is now (as materialize would have before);
    // else the words stay borrowed. The pins end either way.
    bool unpin_borrowed() {
        bool moved = false;
        for (int k = 0; k < borrowed; ++k) {
            const char* now = yarelPinnedText(pins[k]);
            if (now != store[borrowed_word[k] + 1]) {
                store[borrowed_word[k] + 1] = const_cast<char*>(now);
                moved = true;
            }
        }
        const int n = borrowed;
        const bool ok = !moved || materialize();
        for (int k = 0; k < n; ++k) yarelUnpinWord(pins[k]);
        return ok;
    }
    // Copies every borrowed word into buf: before anything could change a
    // value it points at, or when the command is not one that only reads.
    bool materialize() {
        if (borrowed == 0) return true;
        // The last word stays at the end of buf (append grows it there).
        const bool last_lent = borrowed_word[borrowed - 1] == count - 1;
        const size_t old_len = len;
        for (int k = 0; k < borrowed; ++k) {
            const int i = borrowed_word[k];
            const size_t n = borrowed_len[k];
            const char* data = store[i + 1];
            if (!room(n + 1)) return false;
            starts[i] = len;
            store[i + 1] = buf + len;
            yarelCopyBytes(buf + len, data, n);
            len += n;
            buf[len++] = '\0';
        }
        borrowed = 0;
        result_word = -1;
        if (!last_lent && count > 0) {
            const size_t at = starts[count - 1];
            const size_t n = old_len - 1 - at;
            if (!room(n + 1)) return false;
            memmove(buf + len, buf + at, n + 1);
            starts[count - 1] = len;
            store[count] = buf + len;
            len += n + 1;
        }
        return true;
    }
    // Appends n bytes of data to the last word (a first word when none).
    bool append(const char* data, size_t n) {
        if (count == 0) return push(data, n);
        // A borrowed word is copied first; materialize puts the last word
        // at the end of buf, where it can grow.
        if (starts[count - 1] == kBorrowed && !materialize()) return false;
        if (!room(n)) return false;
        yarelCopyBytes(buf + len - 1, data, n);
        len += n;
        buf[len - 1] = '\0';
        return true;
    }
    // The last word (valid until the next push or append).
    const char* last() const { return buf + starts[count - 1]; }
    size_t last_len() const { return len - 1 - starts[count - 1]; }
    void drop_last() {
        if (starts[count - 1] == kBorrowed) {
            if (result_word == count - 1) result_word = -1;
            --count;
            --borrowed;
            return;
        }
        len = starts[--count];
    }
    // Builds v; with front, word `front` (the last word pushed) is put first.
    __attribute__((always_inline)) bool seal() {
        if (count + 2 > store_cap) return seal(false);
        store[count + 1] = nullptr;
        v = store + 1;
        return true;
    }
    __attribute__((noinline)) bool seal(bool front) {
        if (front && borrowed && !materialize()) return false;
        if (count + 2 > store_cap) {
            // No word yet: the vector is only its end.
            if (count == 0 && more_words()) {
                store[1] = nullptr;
                v = store + 1;
                return true;
            }
            return false;
        }
        if (front) {
            store[0] = buf + starts[count - 1];
            for (int i = 0; i + 1 < count; ++i) store[i + 1] = buf + starts[i];
            store[count] = nullptr;
            v = store;
        } else {
            store[count + 1] = nullptr;
            v = store + 1;
        }
        return true;
    }
    void clear() {
        len = 0;
        count = 0;
        borrowed = 0;
        result_word = -1;
        v = nullptr;
    }
    // Gives back a buffer grown for a long word (a whole list value), once
    // the command that had it is over: a later command's long word grows a
    // buffer of its own size again.
    void trim() {
        if (cap > kLongWords) {
            free(buf);
            buf = nullptr;
            cap = 0;
        }
    }
};

namespace {

using Words = yarelEvalWordStore;

// The Words of each nesting depth (evaluations nest strictly).
Words* (&words_pool)[YAREL_EVAL_DEPTH_LIMIT + 2] = yarelInterpLayer.eval.words_pool;

inline Words& words_for_depth(int depth) {
    if (depth < 0) depth = 0;
    if (depth > YAREL_EVAL_DEPTH_LIMIT + 1) depth = YAREL_EVAL_DEPTH_LIMIT + 1;
    Words* w = words_pool[depth];
    if (!w) w = words_pool[depth] = new Words;
    return *w;
}

// Where the outermost evaluation's frame is on the native stack, and how
// much of the stack nested evaluations may use below it: half the stack, so
// that the handlers between two evaluations, and the code that reports the
// error, always find room.
uintptr_t& stack_base = yarelInterpLayer.eval.stack_base;
size_t& stack_allowance = yarelInterpLayer.eval.stack_allowance;  // half the stack, read once

inline bool stack_nearly_full() {
    const uintptr_t here = PLATFORM_FRAME_ADDRESS();
    if (eval_depth == 0) {
        stack_base = here;
        if (!stack_allowance) stack_allowance = platform_stack_limit_bytes() / 2;
        return false;
    }
    const uintptr_t used = stack_base > here ? stack_base - here : here - stack_base;
    return used > stack_allowance;
}

struct DepthGuard {
    DepthGuard() { ++eval_depth; }
    ~DepthGuard() { --eval_depth; }
};

using kit::frame_level;

const char* result_or_empty(yarelInterp* interp) { return interp->result ? interp->result : ""; }

void out(const char* text) { fputs(text, stdout); }

void show_colour(int attribute) {
    fflush(stdout);
    set_text_attribute(attribute);
}

void clear_rest_of_line() {
    fflush(stdout);
    clear_to_eol(' ');
}

// One key for the single-step prompt, read without echo and folded to lower
// case; without a keyboard it reads Escape, which ends the evaluation.
int read_step_key() {
    fflush(stdout);
    int c = console_getch();
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    return c;
}

bool is_decimal_number(const char* s) {
    while (*s == ' ') ++s;
    if (*s == '+' || *s == '-') ++s;
    bool digit = false;
    int dots = 0;
    for (; *s; ++s) {
        if (*s >= '0' && *s <= '9') {
            digit = true;
        } else if (*s == '.' && dots == 0) {
            ++dots;
        } else {
            return false;
        }
    }
    return digit;
}

bool is_traced(yarelInterp* interp, const char* name) {
    if (!interp->trace_on || !interp->trace_names) return false;
    for (int i = 0; i < interp->trace_count; ++i) {
        const char* t = interp->trace_names[i];
        if (t && (strcmp(t, name) == 0 || strcmp(t, "*") == 0)) return true;
    }
    return false;
}

std::string stack_line(const Words& w) {
    std::string line(w.v[0], strnlen(w.v[0], 80));
    line += ' ';
    for (int i = 1; i < w.count; ++i) {
        if (i > 1) line += ' ';
        size_t n = strlen(w.v[i]);
        line += '{';
        line.append(w.v[i], n < 80 ? n : 80);
        if (n >= 80) line += "...";
        line += '}';
    }
    return line;
}

void show_watches(yarelInterp* interp) {
    for (int i = 0; i < interp->watch_count; ++i) {
        const char* name = interp->watch_names ? interp->watch_names[i] : nullptr;
        if (!name) continue;
        show_colour(224);
        out("Watch:");
        show_colour(7);
        out(" ");
        yarelVar* var = yarelGetVar(interp, name, -1);
        if (!var || !var->val) {
            show_colour(79);
            printf("'%s' is out of scope ", name);
        } else {
            show_colour(62);
            printf("'%-.30s'->", name);
            if (strlen(var->val) <= 38) {
                printf("'%-.38s'", var->val);
            } else {
                printf("'%-.34s'...", var->val);
            }
        }
        show_colour(7);
        out("\r\n");
    }
}

// The single-step prompt: 0 lets the command run, 1 ends the evaluation.
int step_prompt(yarelInterp* interp, const char* name) {
    while (single_step) {
        if (interp->watch_on) show_watches(interp);
        show_colour(224);
        printf("(%u): Next ", (unsigned)interp->command_counter);
        show_colour(31);
        printf("[%s]", name);
        show_colour(224);
        printf("  Info Next Trace Resume Vars Watch%s Quit ", interp->watch_on ? "(ON) " : "(OFF)");
        show_colour(7);
        fflush(stdout);
        int key = read_step_key();
        out("\r");
        for (int i = 1; i < console_width(); ++i) out(" ");
        out("\r");
        switch (key) {
            case 'n':
            case ' ':
                return 0;
            case 'r':
                single_step = 0;
                return 0;
            case 't':
                yarelReportError(interp, "stack:\r\n");
                return 0;
            case 'i':
                yarelReportError(interp, "stack:\r\n");
                break;
            case 'v': {
                yarelCmd* vars = yarelGetCommand(interp, "vars");
                if (vars && vars->handler) {
                    yarelCmdHandler handler = vars->handler;
                    void* privdata = vars->privdata;
                    char* word = strdup("vars");
                    char* words[2] = {word, nullptr};
                    handler(interp, 1, words, privdata);
                    free(word);
                }
                break;
            }
            case 'w':
                interp->watch_on = interp->watch_on ? 0 : 1;
                break;
            case 3:
            case 27:
            case 'q':
                single_step = 0;
                return 1;
            default:
                break;
        }
    }
    return 0;
}

// Counts one command or evaluation against the process's step limit; false
// (with a report) once the limit is passed.
bool yarel_take_step(yarelInterp* interp) {
    if (++yarelProcess.steps_taken <= yarelProcess.step_limit) return true;
    yarelReportError(interp, "eval: Step limit (%lld) reached\r\n", (long long)yarelProcess.step_limit);
    return false;
}

// Calls a handler with the words, keeping a procedure's data alive for the
// call (the command may be removed or renamed while it runs) and the frame's
// record of the running command right.
__attribute__((always_inline)) inline int call_handler(yarelInterp* interp, yarelCmdHandler handler, void* privdata,
                                                       int16_t flags, Words& w, int16_t min_words = 0,
                                                       int16_t max_words = -1) {
    yarelCallFrame* frame = interp->callframe;
    const int32_t saved_argc = frame ? frame->argc : 0;
    char** const saved_argv = frame ? frame->argv : nullptr;
    if (frame) {
        frame->argc = w.count;
        frame->argv = w.v;
    }
    if (yarelProcess.step_limit && !yarel_take_step(interp)) {
        if (frame) {
            frame->argc = saved_argc;
            frame->argv = saved_argv;
        }
        return YAREL_ERROR;
    }
    if (w.count < min_words || (max_words >= 0 && w.count > max_words)) {
        // The word counts on the command's record are checked here, so the
        // handler runs only with a count it takes. The report may be the help
        // of the command (a last word "/?" or "--help"), whose status is
        // returned; the handler does not run either way.
        const int status = yarelArityError(interp, w.count, w.v);
        if (frame) {
            frame->argc = saved_argc;
            frame->argv = saved_argv;
        }
        return status;
    }
    yarelProcData* data = (flags & 1) && privdata ? static_cast<yarelProcData*>(privdata) : nullptr;
    if (data) yarelRetainProcData(data);
    // (The gap, a lent result and pinned words are looked at here first:
    // there is seldom any.)
    if (yarelInterpLayer.value_cache.gap_var || yarelInterpLayer.value_cache.lent_interp ||
        yarelInterpLayer.value_cache.pins_uncopied)
        yarelValuesBeforeHandler(handler);
    ++handler_depth;
    int status;
    const bool lent = w.borrowed > 0;
    if (lent) {
        const char* texts[Words::kBorrowMax];
        for (int k = 0; k < w.borrowed; ++k) texts[k] = w.store[w.borrowed_word[k] + 1];
        yarelBorrowedWordsBegin(texts, w.borrowed_len, w.borrowed, w.borrowed_twin);
    }
    try {
        status = handler(interp, w.count, w.v, privdata);
    } catch (...) {
        if (lent) yarelBorrowedWordsEnd();
        --handler_depth;
        if (data) yarelReleaseProcData(data);
        if (frame) {
            frame->argc = saved_argc;
            frame->argv = saved_argv;
        }
        yarelReportException("yarelEval", nullptr);
        throw;
    }
    if (lent) yarelBorrowedWordsEnd();
    --handler_depth;
    if (data) yarelReleaseProcData(data);
    // The words are freed after the command: the frame goes back to the
    // words of the command that encloses this one.
    if (frame) {
        frame->argc = saved_argc;
        frame->argv = saved_argv;
    }
    return status;
}

// The report for a command word that names no command while autoexec is off.
int report_not_found(yarelInterp* interp, const char* word) {
    yarelReportError(interp, "eval: Command, proc or sub '%.50s' was not found%s", word,
                     kit::error_tail(interp, " (autoexec is OFF)\r\n").c_str());
    return YAREL_ERROR;
}

int run_unknown(yarelInterp* interp, Words& w) {
    if (opt_autoexec && yarelHooks.exec) {
        interp->command_counter++;
        return call_handler(interp, yarelHooks.exec, nullptr, 0, w);
    }
    yarelCmd* unknown = yarelGetCommand(interp, "unknown");
    if (unknown && unknown->handler) {
        yarelCmdHandler handler = unknown->handler;
        void* privdata = unknown->privdata;
        int16_t flags = unknown->flags;
        // The words move up by one behind a copy of "unknown".
        if (!w.push("unknown", 7) || !w.seal(true)) return YAREL_ERROR;
        interp->command_counter++;
        return call_handler(interp, handler, privdata, flags, w);
    }
    return report_not_found(interp, w.v[0]);
}

// Runs a found command with tracing, the stack trace or single steps on
// (see dispatch).
__attribute__((noinline)) int dispatch_watched(yarelInterp* interp, yarelCmd* cmd, Words& w,
                                               yarelCallFrame* restore_frame) {
    // The record may move or vanish while the handler runs.
    const yarelCmdHandler handler = cmd->handler;
    void* const privdata = cmd->privdata;
    const int16_t flags = cmd->flags;
    const int16_t min_words = cmd->min_words, max_words = cmd->max_words;
    const char* const word = w.v[0];

    const bool traced = is_traced(interp, word);
    // The name as the command was called, for the trace line after it (the
    // handler may change its words in place).
    std::string traced_name;
    const int32_t counter = interp->command_counter;
    if (traced) {
        traced_name = word;
        char* list = nullptr;
        yarelArgvToList(&list, w.count, w.v);
        free(interp->trace_text);
        interp->trace_text = list;
        if (trace_to_file) {
            if (interp->trace_text && *interp->trace_text) yarelTraceLogWrite("trace.log", &interp->trace_text, 1);
        } else {
            show_colour(11);
            printf("Exec %d (%d)> '%s'", counter, frame_level(interp),
                   interp->trace_text ? interp->trace_text : "{}");
            show_colour(7);
            clear_rest_of_line();
            out("\r\n");
            fflush(stdout);
        }
        free(interp->trace_text);
        interp->trace_text = nullptr;
    }
    interp->command_counter++;

    const bool pushed = opt_stacktrace != 0;
    if (pushed) yarelTraceStackPush(stack_line(w).c_str());

    int status;
    if (single_step && step_prompt(interp, word)) {
        status = YAREL_STOP;
        if (restore_frame) interp->callframe = restore_frame;
    } else {
        if (!(word[0] == 's' && word[1] == 'e' && word[2] == 't' && word[3] == '\0')) interp->result_type = 0;
        if (handler) {
            try {
                status = call_handler(interp, handler, privdata, flags, w, min_words, max_words);
            } catch (...) {
                if (restore_frame) interp->callframe = restore_frame;
                if (pushed) yarelTraceStackPop();
                throw;
            }
        } else {
            status = report_not_found(interp, word);
        }
        if (restore_frame) interp->callframe = restore_frame;
    }
    if (pushed) yarelTraceStackPop();
    if (traced && !trace_to_file) {
        if (yarelInterpLayer.value_cache.gap_var) yarelGapBeforeResultRead(interp);
        show_colour(13);
        printf("Retn %d (%d)> '%s' -> '%s'", counter, frame_level(interp), traced_name.c_str(),
               interp->result ? interp->result : "{}");
        show_colour(7);
        clear_rest_of_line();
        out("\r\n");
        fflush(stdout);
    }
    return status;
}

// Runs a found command; restore_frame (when not null) is made current again
// as soon as the handler returns. Without tracing, the stack trace and
// single steps, this is all that running it takes.
inline int dispatch(yarelInterp* interp, yarelCmd* cmd, Words& w, yarelCallFrame* restore_frame) {
    if (interp->trace_on || opt_stacktrace || single_step) return dispatch_watched(interp, cmd, w, restore_frame);
    // The record may move or vanish while the handler runs.
    const yarelCmdHandler handler = cmd->handler;
    const char* const word = w.v[0];
    interp->command_counter++;
    if (!(word[0] == 's' && word[1] == 'e' && word[2] == 't' && word[3] == '\0')) interp->result_type = 0;
    int status;
    if (handler) {
        try {
            status = call_handler(interp, handler, cmd->privdata, cmd->flags, w, cmd->min_words, cmd->max_words);
        } catch (...) {
            if (restore_frame) interp->callframe = restore_frame;
            throw;
        }
    } else {
        status = report_not_found(interp, word);
    }
    if (restore_frame) interp->callframe = restore_frame;
    return status;
}

// The record of the command word name. A replayed command word remembers
// where in the table its record was; the record there is used when it still
// has that name (names in the table are unique), else the registry looks
// the name up and the place is remembered. A word that is the replayed
// token alone (whole: no other piece joined to it, and the token's own
// characters, not a value put in its place) needs no comparison while no
// command table has changed since its record was last found.
yarelCmd* look_up_command(yarelInterp* interp, const char* name, const yarelCachedToken* word_token, bool whole);

__attribute__((always_inline)) inline yarelCmd* find_command(yarelInterp* interp, const char* name,
                                                             const yarelCachedToken* word_token, bool whole) {
    if (word_token && word_token->cmd_interp == interp && interp->commands && interp->commands_sorted &&
        word_token->cmd_index >= 0 && word_token->cmd_index < interp->command_count) {
        yarelCmd* c = &interp->commands[word_token->cmd_index];
        if (whole && word_token->cmd_version == yarelInterpLayer.table_version) return c;
        const char* bare = name[0] == ':' && name[1] == ':' ? name + 2 : name;
        if (c->name) {
            // Command names are short: compared here rather than by a call.
            const char* a = c->name;
            const char* b = bare;
            while (*a && *a == *b) ++a, ++b;
            if (*a == *b) {
                if (whole) word_token->cmd_version = yarelInterpLayer.table_version;
                return c;
            }
        }
    }
    return look_up_command(interp, name, word_token, whole);
}

// The registry's record of name, remembered in word_token (when not null).
__attribute__((noinline)) yarelCmd* look_up_command(yarelInterp* interp, const char* name,
                                                    const yarelCachedToken* word_token, bool whole) {
    yarelCmd* c = yarelGetCommand(interp, name);
    if (c && word_token) {
        word_token->cmd_interp = interp;
        word_token->cmd_index = (int32_t)(c - interp->commands);
        word_token->cmd_version = whole ? yarelInterpLayer.table_version : 0;
    }
    return c;
}

// Whether interp's command table holds an on_error command: asked of the
// registry once for each table, count and table version.
bool on_error_defined(yarelInterp* interp) {
    yarelInterpLayerState& s = yarelInterpLayer;
    if (s.on_error_interp != interp || s.on_error_table != interp->commands ||
        s.on_error_count != interp->command_count || s.on_error_version != s.table_version) {
        s.on_error_defined = yarelGetCommand(interp, "on_error") != nullptr;
        s.on_error_interp = interp;
        s.on_error_table = interp->commands;
        s.on_error_count = interp->command_count;
        s.on_error_version = s.table_version;
    }
    return s.on_error_defined;
}

// Whether the command may be given the interpreter's result as a word
// uncopied: a command marked as taking it there (and no other word
// borrowed), the result unchanged since the word was gathered, and no trace
// or step prompt to run before the handler.
bool may_take_result_word(yarelInterp* interp, yarelCmdHandler handler, const Words& w) {
    const int i = w.result_word;
    return w.borrowed == 1 && i >= 1 && w.v[i] == interp->result && interp->result_type == 0 &&
           !interp->trace_on && !opt_stacktrace && !single_step && yarelResultMayBeWord(interp) &&
           yarelCommandTakesResult(handler, w.count, w.v, i);
}

// Runs the gathered command. *stop tells whether the evaluation ends with
// the status returned. word_token, when not null, is the replayed token the
// command word started with.
int run_command(yarelInterp* interp, Words& w, bool* stop, const yarelCachedToken* word_token = nullptr,
                bool word_whole = false) {
    *stop = false;
    const char* name = w.v[0];
    yarelCallFrame* saved = nullptr;
    if (name[0] == ':' && name[1] == ':') {
        saved = interp->callframe;
        interp->callframe = yarelGetCallFrame(interp, 0);
    }
    if ((isdigit((unsigned char)name[0]) || name[0] == '.' || name[0] == '+' || name[0] == '-') &&
        is_decimal_number(name)) {
        yarelSetResult(interp, name, 0);
        return YAREL_OK;
    }
    yarelCmd* cmd = find_command(interp, name, word_token, word_whole);
    int status;
    if (w.borrowed && !(cmd && cmd->handler && !on_error_defined(interp) &&
                        (w.result_word < 0 ? yarelCommandReadsOnly(cmd->handler, w.count, w.v)
                                           : may_take_result_word(interp, cmd->handler, w)))) {
        // Only a command that reads its words alone gets variable values,
        // and only one that takes it the interpreter's result.
        if (!w.materialize() || !w.seal()) {
            if (saved) interp->callframe = saved;
            return YAREL_ERROR;
        }
    }
    if (cmd) {
        status = dispatch(interp, cmd, w, saved);
        if (status == YAREL_OK) return YAREL_OK;
        *stop = true;
        if (status == YAREL_RETURN && handler_depth == 0) return YAREL_OK;
        return status;
    }
    try {
        status = run_unknown(interp, w);
    } catch (...) {
        if (saved) interp->callframe = saved;
        throw;
    }
    if (saved) interp->callframe = saved;
    if (status != YAREL_OK) *stop = true;
    return status;
}

// The unknown-variable report, with the place in the script shown after it.
// The text under evaluation runs from text to end.
void unknown_variable(yarelInterp* interp, const yarelParser* parser, const char* text, const char* end,
                      const char* name, int number, bool hint) {
    yarel_last_report_printed = 0;
    int taken = yarelReportError(interp, "(%d) eval: No variable '%s'%s", number, name,
                                 kit::error_tail(interp, " near term:\r\n'").c_str());
    if (taken && yarel_last_report_printed && parser->start) {
        const char* tok = parser->start;
        const char* from = tok - text > 30 ? tok - 30 : text;
        std::string before;
        bool in_space = false;
        for (const char* c = from; c < tok; ++c) {
            if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
                if (!in_space) before += ' ';
                in_space = true;
            } else {
                before += *c;
                in_space = false;
            }
        }
        out(before.c_str());
        show_colour(224);
        std::string term;
        for (const char* c = tok; c < end && *c && term.size() < 31; ++c) {
            if (*c == ' ' || *c == '\t' || *c == '"') break;
            term += *c;
        }
        out(term.c_str());
        show_colour(7);
        out("'\r\n");
        if (hint && expand_marker_line >= 1) out("Check for problematic {*} operator");
    }
    yarelSetResult(interp, "", 0);
}

// At most 30 characters of the text from `from`, never past end.
int context_width(const char* from, const char* end) {
    return end - from < 30 ? (int)(end - from) : 30;
}

// The value of a token: either borrowed (data, n) or owned by `owned` (a
// heap string, which data then points at).
struct Value {
    const char* data = "";
    size_t n = 0;
    char* owned = nullptr;
    Value() = default;
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() {
        if (owned) free(owned);
    }
    void borrow(const char* text) {
        data = text ? text : "";
        n = yarelTextLength(data);
    }
    void borrow(const char* text, size_t len) {
        data = text;
        n = len;
    }
    bool own(char* heap) {
        if (!heap) return false;
        owned = heap;
        data = heap;
        n = strlen(heap);
        return true;
    }
};

// True when a word made of one reference to var may be var's value itself
// (for a command that only reads its words): a plain variable, or a link to
// one (its own text, which a read in its own frame gives, is written and
// freed by the same routines as a plain variable's), and not one the error
// report writes.
constexpr size_t kLendFrom = 256;

bool may_borrow(const yarelVar* var) {
    if (var->type != YAREL_VAR_AUTO || var->is_pointer || !yarelValueCachesOn()) return false;
    if (var->parent && (var->subscript || var->parent->type != YAREL_VAR_AUTO)) return false;
    const char* n = var->name;
    return !(n && n[0] == 'e' && (strcmp(n, "errorMsg") == 0 || strcmp(n, "errorCode") == 0));
}

// True when interp's lent result is the value of a variable the error
// report writes (no word may be lent from it, see may_borrow).
bool lent_from_error_report(yarelInterp* interp) {
    for (const char* name : {"errorMsg", "errorCode", "::errorMsg", "::errorCode"}) {
        const yarelVar* var = yarelGetVar(interp, name, -1);
        if (var && var->val == interp->result) return true;
    }
    return false;
}

// The value of a variable token: YAREL_OK with *value set, else the status
// that ends the evaluation.
int variable_value(yarelInterp* interp, yarelParser* parser, const char* text, const char* end, char* tok,
                   Value* value) {
    if (tok[0] == '$' || tok[0] == '{') {
        if (parser->has_subscript) {
            int n = 0;
            while (tok[n] == '$') ++n;
            char* element = nullptr;
            if (evalResolveArray(interp, parser, tok + n, &element) != 0) {
                kit::command_error_level(interp, "(%d) eval: No variable reference to '%s'", 11397, tok);
                yarelSetResult(interp, "", 0);
                return YAREL_ERROR;
            }
            std::string name(n > 1 ? (size_t)(n - 1) : 0, '$');
            name += element;
            free(element);
            const char* resolved = yarelResolveVarValue(interp, name.c_str());
            if (!resolved) {
                if (expand_marker_line < 1) {
                    unknown_variable(interp, parser, text, end, name.c_str(), 11355, false);
                } else {
                    const char* from = parser->start - text > 30 ? parser->start - 30 : text;
                    yarelReportError(interp,
                                     "(%d) eval: No variable '%s'%s  near term:'%-.*s'...\r\n"
                                     "\tPossible problem {*} was found after line %d\r\n",
                                     11349, name.c_str(), kit::error_tail(interp, "").c_str(),
                                     context_width(from, end), from, expand_marker_line);
                }
                yarelSetResult(interp, "", 0);
                return YAREL_ERROR;
            }
            return value->own(strdup(resolved)) ? YAREL_OK : YAREL_ERROR;
        }
        char* v = yarelSubstVarsTwice(interp, tok);
        if (!v) {
            kit::command_error(interp, "(%d) eval: No variable reference to '%s'", 11443, tok);
            yarelSetResult(interp, "", 0);
            return YAREL_ERROR;
        }
        value->own(v);
        return YAREL_OK;
    }
    if (parser->has_subscript && parser->subscript_len >= 1) {
        char* element = nullptr;
        if (evalResolveArray(interp, parser, tok, &element) != 0) {
            kit::command_error(interp, "(%d) eval: No variable reference to '%s'", 11627, tok);
            yarelSetResult(interp, "", 0);
            return YAREL_ERROR;
        }
        return value->own(element) ? YAREL_OK : YAREL_ERROR;
    }
    yarelVar* var = yarelGetVar(interp, tok, -1);
    if (!var) {
        unknown_variable(interp, parser, text, end, tok, expand_marker_line >= 1 ? 11690 : 11738, true);
        return YAREL_ERROR;
    }
    if (!var->val || !*var->val) {
        value->borrow("", 0);
        return YAREL_OK;
    }
    if (var->type == YAREL_VAR_FIELD) {
        if (!yarelHooks.structItem) {
            return kit::command_error(interp, "eval: Structure member '%s' can't be read", tok);
        }
        char* words[3] = {strdup("item"), strdup(var->name ? var->name : tok), nullptr};
        int status = yarelHooks.structItem(interp, 2, words, nullptr);
        free(words[0]);
        free(words[1]);
        if (status != YAREL_OK) return YAREL_ERROR;
        return value->own(strdup(result_or_empty(interp))) ? YAREL_OK : YAREL_ERROR;
    }
    if (var->type == YAREL_VAR_DICT) {
        char* list = yarelHooks.dictToList ? yarelHooks.dictToList(interp, var) : nullptr;
        if (!list) value->borrow("", 0);
        else value->own(list);
        return YAREL_OK;
    }
    // Borrowed: the word takes its copy before anything else runs.
    value->borrow(var->val);
    return YAREL_OK;
}

int eval_range(yarelInterp* interp, const char* text, int32_t length, int16_t words_only);

// True when the words borrowed before a bracketed command are worth
// pinning while it runs: its text is a number (no command runs), or its
// first command is one that leaves pinned words uncopied (a marked reader
// of values such as the arithmetic operators). Any other command would
// copy them when it starts, and then once more when it ends.
bool bracket_keeps_words(yarelInterp* interp, const char* start, int32_t n) {
    int32_t i = 0;
    while (i < n && (start[i] == ' ' || start[i] == '\t')) ++i;
    if (i < n && isdigit((unsigned char)start[i])) return i == 0;
    char name[64];
    int32_t k = 0;
    for (; i < n; ++i) {
        const char c = start[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') break;
        if (c == '$' || c == '[' || c == ']' || c == '{' || c == '}' || c == '"' || c == '\\') return false;
        if (k == (int32_t)sizeof name - 1) return false;
        name[k++] = c;
    }
    if (k == 0) return false;
    name[k] = '\0';
    const yarelCmd* cmd = yarelGetCommand(interp, name);
    return cmd && !(cmd->flags & 1) && yarelCommandKeepsPins(cmd->handler);
}

// The value of a bracketed command token, read in place from the script.
int command_value(yarelInterp* interp, const char* start, int32_t n, Value* value) {
    if (n > 0 && isdigit((unsigned char)start[0])) {
        yarelSetResult(interp, start, n);
        interp->last_code = 0;
        value->borrow(start, (size_t)n);
        return YAREL_OK;
    }
    int status = eval_range(interp, start, n, 0);
    if (yarelInterpLayer.value_cache.gap_var) yarelGapBeforeResultRead(interp);
    if (status == YAREL_OK || status == YAREL_RETURN || status == YAREL_BREAK) {
        interp->last_code = status;
        value->borrow(result_or_empty(interp));
        return YAREL_OK;
    }
    return status;
}

void free_array(char** arr, int count) {
    if (!arr) return;
    for (int i = 0; i < count; ++i) free(arr[i]);
    free(arr);
}

// The parse-error report for a malformed token.
void malformed_token(yarelInterp* interp, const yarelParser* parser, const char* text, const char* end) {
    const char* at = parser->start ? parser->start : parser->p;
    const char* from = at - text > 30 ? at - 30 : text;
    char message[256];
    snprintf(message, sizeof message, "eval: Parse error in %s near term:\r\n'%-.*s'...", yarelProcName(interp),
             context_width(from, end), from);
    yarelSetErrorCode(interp, 1, message);
}

// The words of the evaluation running at the current depth, cleared when
// it ends however it ends.
struct WordsInUse {
    Words& w;
    explicit WordsInUse(Words& words) : w(words) { w.clear(); }
    ~WordsInUse() {
        w.clear();
        w.trim();
    }
};

// What the evaluator learns once about a replayed text that is one command
// of an arithmetic or comparison operator on two operands, each a plain
// integer or a plain $name ("< $n 2", "- $n 1"); kept in the notes of the
// text's recorded tokens.
struct QuickOperatorNotes {
    enum : uint8_t { kUnknown = 0, kNo = 1, kYes = 2 };
    uint8_t state;
    uint8_t is_var[2];         // operand w is a variable, else literal[w]
    uint8_t global_var[2];     // the variable's name starts with "::"
    char name[4];              // the command word
    int64_t literal[2];
    char var_name[2][24];
    yarelCmdHandler handler;   // the handler kind was learnt for
    int32_t kind;              // yarelOperatorQuickKind of handler and name
};
static_assert(sizeof(QuickOperatorNotes) <= YAREL_TOKEN_NOTES, "the notes fit the room of a recorded text");
static_assert(alignof(QuickOperatorNotes) <= 8, "the notes fit the alignment of that room");

// Reads the shape of the text into the notes: kYes when it is such a
// command, whose literal operands are plain integers; kNo when it is not
// (the evaluator then always runs it).
void learn_quick_operator(const char* text, const yarelTokenList& cached, QuickOperatorNotes& notes) {
    notes.state = QuickOperatorNotes::kNo;
    const yarelCachedToken* t = cached.tokens;
    const int32_t n = cached.count;
    if (n != 6 && n != 7) return;
    if (t[0].type != PT_ESC || t[1].type != PT_SEP || t[3].type != PT_SEP) return;
    if (n == 6 ? t[5].type != PT_EOF : (t[5].type != PT_EOL || t[6].type != PT_EOF)) return;
    // The command word: two or three operator characters at most.
    if (t[0].len < 1 || t[0].len > 3 || t[0].inside_quotes) return;
    for (int32_t k = 0; k < t[0].len; ++k) {
        const char c = text[t[0].start + k];
        if (!strchr("+-*/%<>=!&|^", c) || c == 0) return;
        notes.name[k] = c;
    }
    notes.name[t[0].len] = '\0';
    if (is_decimal_number(notes.name)) return;
    for (int w = 0; w < 2; ++w) {
        const yarelCachedToken& tok = t[2 + 2 * w];
        if (tok.inside_quotes || tok.len < 1 || tok.len > 22) return;
        const char* at = text + tok.start;
        if (tok.type == PT_ESC) {
            char literal[24];
            for (int32_t k = 0; k < tok.len; ++k)
                if (!((at[k] >= '0' && at[k] <= '9') || (k == 0 && at[k] == '-'))) return;
            memcpy(literal, at, (size_t)tok.len);
            literal[tok.len] = '\0';
            // Not a plain integer: the operator command always runs.
            if (!yarelPlainInteger(literal, &notes.literal[w])) return;
            notes.is_var[w] = 0;
        } else if (tok.type == PT_VAR && !tok.has_subscript && at[0] != '$' && at[0] != '{') {
            memcpy(notes.var_name[w], at, (size_t)tok.len);
            notes.var_name[w][tok.len] = '\0';
            notes.is_var[w] = 1;
            notes.global_var[w] = at[0] == ':' && tok.len > 1 && at[1] == ':';
        } else {
            return;
        }
    }
    notes.handler = nullptr;
    notes.kind = 0;
    notes.state = QuickOperatorNotes::kYes;
}

// A replayed text that is one command of an arithmetic or comparison
// operator on two operands, each a plain integer or a plain $name of a
// variable holding one ("< $n 2", "- $n 1"), done here as the operator's
// handler would do it, while the evaluator would add nothing around the
// handler: true with *status set when it was done, false when the text must
// be evaluated (nothing done but reading the variables). The caller has
// found the evaluation's nesting within its limits.
bool quick_operator_command(yarelInterp* interp, const char* text, const yarelTokenList& cached, int* status) {
    QuickOperatorNotes& notes = *reinterpret_cast<QuickOperatorNotes*>(cached.notes);
    if (notes.state != QuickOperatorNotes::kYes) {
        if (notes.state != QuickOperatorNotes::kUnknown) return false;
        learn_quick_operator(text, cached, notes);
        if (notes.state != QuickOperatorNotes::kYes) return false;
    }
    // Nothing would be added around the handler (yarelEvalIsQuiet, for an
    // evaluation one level deeper than now, whose nesting checks the caller
    // has just passed).
    if (interp->trace_on || yarelProcess.step_limit || single_step || opt_stacktrace ||
        eval_depth + 1 >= YAREL_EVAL_DEPTH_LIMIT)
        return false;
    // The operands.
    int64_t operand[2];
    for (int w = 0; w < 2; ++w) {
        if (!notes.is_var[w]) {
            operand[w] = notes.literal[w];
            continue;
        }
        const char* var_name = notes.var_name[w];
        // A link is read through yarelGetVar, which brings its value up to date.
        yarelVar* var = notes.global_var[w] ? nullptr : yarelFindVarInFrame(interp->callframe, var_name);
        if (!var || var->parent) var = yarelGetVar(interp, var_name, -1);
        if (!var || !var->val || !var->val[0] || (var->type != YAREL_VAR_AUTO && var->type != YAREL_VAR_CONST))
            return false;
        if (!yarelPlainInteger(var->val, &operand[w])) return false;
    }
    yarelCmd* cmd = find_command(interp, notes.name, &cached.tokens[0], true);
    if (!cmd || (cmd->flags & 1) || !cmd->handler || cmd->min_words > 3 || (cmd->max_words >= 0 && cmd->max_words < 3))
        return false;
    if (cmd->handler != notes.handler) {
        notes.kind = yarelOperatorQuickKind(cmd->handler, notes.name);
        notes.handler = cmd->handler;
    }
    char out[32];
    int out_len = 0;
    if (!yarelOperatorQuickInts(notes.kind, operand[0], operand[1], out, &out_len)) return false;
    // What the dispatcher and the handler would have done.
    interp->command_counter++;
    interp->result_type = 0;
    // A lent result is given back by yarelSetResult. Else the text goes
    // into the result's block, whose size is known, when it fits there.
    char* const block = interp->result;
    const size_t cap = yarelInterpLayer.sized_block_size;
    if (!yarelInterpLayer.value_cache.lent_interp && block && block == yarelInterpLayer.sized_block &&
        (size_t)out_len < cap && (cap <= 256 || (size_t)out_len >= cap / 4)) {
        yarelCopyBytes(block, out, (size_t)out_len);
        block[out_len] = '\0';
        interp->result_len = out_len;
    } else {
        yarelSetResult(interp, out, out_len);
    }
    *status = YAREL_OK;
    return true;
}

int eval_range(yarelInterp* interp, const char* text, int32_t length, int16_t words_only) {
    YAREL_MARK_POSITION();
    if (!text || length <= 0) return YAREL_OK;
    if (!interp->callframe) return YAREL_ERROR;
    if (yarelProcess.step_limit && !yarel_take_step(interp)) return YAREL_ERROR;
    if (eval_depth >= YAREL_EVAL_DEPTH_LIMIT || stack_nearly_full()) {
        kit::command_error(interp, "eval: Too many nested evaluations (%d)", eval_depth);
        return YAREL_ERROR;
    }
    // A text evaluated before replays its recorded tokens; reading goes on
    // afresh from where a token is read differently (a structure member
    // after an array element moves the position).
    yarelTokenList cached;
    bool live = !yarelCachedTokens(text, length, &cached);
    struct HeldTokens {
        yarelTokenList& list;
        ~HeldTokens() { yarelReleaseTokens(&list); }
    } held{cached};
    // An operator command on integers is done before anything is set up for
    // the evaluation: it sets the result itself.
    if (!live && !words_only) {
        int quick_status = YAREL_OK;
        if (quick_operator_command(interp, text, cached, &quick_status)) return quick_status;
    }
    DepthGuard depth;
    if (interp->result && interp->result_len <= 64) {
        // The empty result, as yarelSetResult leaves it for a short result.
        interp->result[0] = '\0';
        interp->result_len = 0;
    } else {
        yarelSetResult(interp, "", 0);
    }

    const char* const end = text + length;
    yarelParser parser;
    yarelParserInitRange(&parser, text, length);
    const yarelCachedToken* next_cached = cached.tokens;
    // The replayed token the command word started with, and whether the
    // word is that token's own characters and nothing else.
    const yarelCachedToken* word_token = nullptr;
    bool word_whole = false;
    WordsInUse in_use(words_for_depth(eval_depth));
    Words& words = in_use.w;
    int status = YAREL_OK;
    bool expand = false;
    bool new_word = true;
    // The name of a variable token, terminated (most fit the small buffer).
    char small_name[128];
    std::string long_name;

    for (;;) {
        // The token: its kind and its characters. A replayed token loads the
        // whole tokenizer state only when something reads it.
        int type;
        const char* tok_start;
        int tok_len;
        const yarelCachedToken* replayed = nullptr;
        if (live) {
            if (eval_depth >= YAREL_EVAL_DEPTH_LIMIT && parser.len >= 2 && parser.p[0] == '[' &&
                parser.p[1] != ']' && !isdigit((unsigned char)parser.p[1])) {
                // A bracketed command here runs one level too deep: its
                // evaluation would be refused at once, so it is refused
                // without reading the rest of the text to find its end.
                if (yarelProcess.step_limit && !yarel_take_step(interp)) return YAREL_ERROR;
                kit::command_error(interp, "eval: Too many nested evaluations (%d)", eval_depth);
                return YAREL_ERROR;
            }
            if (yarelNextToken(&parser)) {
                malformed_token(interp, &parser, text, end);
                return YAREL_ERROR;
            }
            type = parser.type;
            tok_start = parser.start;
            tok_len = yarelTokenLength(&parser);
        } else {
            replayed = next_cached++;
            type = replayed->type;
            if (type < 0) {
                yarelLoadCachedToken(&parser, *replayed);
                malformed_token(interp, &parser, text, end);
                return YAREL_ERROR;
            }
            tok_start = text + replayed->start;
            tok_len = replayed->len;
        }
        if (type == PT_EOF) break;
        if (type == PT_SEP) {
            new_word = true;
            continue;
        }
        if (type == PT_EOL) {
            new_word = true;
            expand = false;
            if (words.count == 0) continue;
            if (!words.seal()) return YAREL_ERROR;
            if (words_only) {
                if (words.borrowed && !words.materialize()) return YAREL_ERROR;
                for (int i = 1; i < words.count; ++i) yarelUnescapeString(words.v[i]);
                char* list = nullptr;
                yarelArgvToList(&list, words.count, words.v);
                yarelSetResult(interp, list ? list : "", 0);
                free(list);
                return YAREL_OK;
            }
            bool stop = false;
            status = run_command(interp, words, &stop, word_token, word_whole);
            word_token = nullptr;
            words.clear();
            words.trim();
            if (stop) return status;
            continue;
        }

        Value value;
        bool borrowable = false;
        bool from_result = false;
        const char* twin = nullptr;
        if (type == PT_EXPAND) {
            if (replayed) yarelLoadCachedToken(&parser, *replayed);
            if (!(parser.len > 0 && *parser.p == '"')) {
                expand = true;
                new_word = true;
                continue;
            }
            // an empty piece of the word that follows
        } else {
            const int n = tok_len;
            int rc = YAREL_OK;
            switch (type) {
                case PT_VAR: {
                    char* tok;
                    if (n < (int)sizeof small_name) {
                        yarelCopyBytes(small_name, tok_start, (size_t)n);
                        small_name[n] = '\0';
                        tok = small_name;
                    } else {
                        long_name.assign(tok_start, (size_t)n);
                        tok = long_name.data();
                    }
                    // A plain name of a plain variable needs nothing else
                    // from the tokenizer.
                    // (Read afresh, the token's subscript flag is in the
                    // parser: a text the token cache does not hold takes
                    // the same path.)
                    if ((replayed ? !replayed->has_subscript : !parser.has_subscript) && tok[0] != '$' &&
                        tok[0] != '{') {
                        yarelVar* var = yarelGetVar(interp, tok, -1);
                        if (var && (!var->val || !*var->val || (var->type != YAREL_VAR_FIELD &&
                                                                  var->type != YAREL_VAR_DICT))) {
                            // Only a long value is worth lending: a short
                            // one is copied as quickly as it is checked.
                            if (new_word && !expand && words.count > 0 && var->val && var->val[0] &&
                                !memchr(var->val, 0, kLendFrom) && may_borrow(var)) {
                                // The word may be the value itself (copied
                                // later unless the command only reads it).
                                value.borrow(var->val, yarelValueLength(var));
                                borrowable = true;
                                if (var->parent) {
                                    const yarelVar* end = yarelChainEnd(var);
                                    if (end->type == YAREL_VAR_AUTO && end->val) twin = end->val;
                                }
                            } else {
                                value.borrow(var->val ? var->val : "");
                            }
                            break;
                        }
                        if (var && var->type == YAREL_VAR_DICT && var->val && var->val[0] && var->table &&
                            yarelValueCachesOn() && yarelHooks.dictToList) {
                            // A dictionary's text is written once while its
                            // table stays as it is. A link sharing its
                            // target's table (global, upvar) reads the text
                            // kept with the target, which outlives the link.
                            const char* owner = var->val;
                            if (var->parent) {
                                const yarelVar* end = yarelChainEnd(var);
                                if (!end->parent && end->table == var->table && end->val && end->val[0])
                                    owner = end->val;
                            }
                            const std::string* kept = yarelKeptText(owner, var->table->version);
                            if (!kept && yarelHooks.dictToKeptText) {
                                // Written straight into the text kept.
                                std::string list;
                                bool as_stored = false;
                                yarelHooks.dictToKeptText(interp, var, &list, &as_stored);
                                kept = yarelKeepText(owner, var->table->version, std::move(list),
                                                     as_stored ? var->table : nullptr);
                            } else if (!kept) {
                                char* list = yarelHooks.dictToList(interp, var);
                                kept = yarelKeepText(owner, var->table->version, list ? list : "");
                                free(list);
                            }
                            if (kept) {
                                value.borrow(kept->data(), kept->size());
                                borrowable = new_word && !expand && words.count > 0 && kept->size() >= kLendFrom;
                                break;
                            }
                        }
                    }
                    // Reading the variable may run a command.
                    if (words.borrowed && !words.materialize()) return YAREL_ERROR;
                    if (replayed) yarelLoadCachedToken(&parser, *replayed);
                    rc = variable_value(interp, &parser, text, end, tok, &value);
                    // A structure member read after the token moved the
                    // position: read on afresh from there.
                    if (replayed && parser.p != text + replayed->p) live = true;
                    break;
                }
                case PT_CMD: {
                    // The words borrowed so far are pinned rather than
                    // copied: a bracketed index or key leaves a long list or
                    // dictionary where it stands. A word that is the
                    // interpreter's result is copied, as the command will
                    // set the result.
                    const bool pinned = words.borrowed && words.result_word < 0 && yarelValueCachesOn() &&
                                        bracket_keeps_words(interp, tok_start, n) && words.pin_borrowed();
                    if (!pinned && words.borrowed && !words.materialize()) return YAREL_ERROR;
                    rc = command_value(interp, tok_start, n, &value);
                    if (pinned && !words.unpin_borrowed()) return YAREL_ERROR;
                    // A long result may stand as the word itself when the
                    // command turns out to take it (see run_command); a
                    // result lent from a variable's value is lent on as a
                    // word made of that variable would be.
                    if (rc == YAREL_OK && new_word && !expand && words.count > 0 && value.data == interp->result &&
                        value.n >= kLendFrom) {
                        if (yarelResultIsLent(interp)) {
                            borrowable = yarelValueCachesOn() && !lent_from_error_report(interp);
                        } else if (yarelResultMayBeWord(interp)) {
                            borrowable = true;
                            from_result = true;
                        }
                    }
                    break;
                }
                default:
                    value.borrow(tok_start, (size_t)n);
                    break;
            }
            if (rc != YAREL_OK) return rc;
        }

        if (new_word) {
            if (type == PT_ESC) expand = false;
            if (expand) {
                expand = false;
                // The whole value as one text, for the result and the split.
                std::string whole(value.data, value.n);
                if (words.result_word >= 0 && !words.materialize()) return YAREL_ERROR;
                yarelSetResult(interp, whole.c_str(), 0);
                interp->last_code = 0;
                char** elements = nullptr;
                int n = TclTokenised3(whole.c_str(), &elements, 0);
                for (int i = 0; i < n; ++i) {
                    const char* e = elements[i] && *elements[i] ? elements[i] : "{}";
                    if (!words.push(e, strlen(e))) {
                        free_array(elements, n);
                        return YAREL_ERROR;
                    }
                }
                free_array(elements, n);
                // An expansion into nothing leaves the next piece to start a word.
                new_word = n == 0;
                continue;
            }
            if (words.count == 0) {
                word_token = replayed;
                word_whole = type != PT_VAR && type != PT_CMD && type != PT_EXPAND;
            }
            if (borrowable) {
                const int borrowed_before = words.borrowed;
                if (!words.push_borrowed(value.data, value.n, twin)) return YAREL_ERROR;
                if (from_result && words.borrowed > borrowed_before) words.result_word = words.count - 1;
            } else if (!words.push(value.data, value.n)) {
                return YAREL_ERROR;
            }
            new_word = false;
        } else {
            if (words.count == 1) word_whole = false;
            if (!words.append(value.data, value.n)) return YAREL_ERROR;
        }
    }
    return status;
}

}  // namespace

bool yarelWordIsPlain(const char* word, bool command_word) {
    if (!word || !*word) return false;
    if (command_word && word[0] == '#') return false;
    for (const char* p = word; *p; ++p) {
        switch (*p) {
            case ' ': case '\t': case '\r': case '\n': case ';': case '$': case '[': case ']':
            case '{': case '}': case '"': case '\\':
                return false;
            default:
                break;
        }
    }
    return true;
}

bool yarelEvalIsQuiet(yarelInterp* interp) {
    // At depth 0 the stack check would take its base here: not quiet.
    return interp && interp->callframe && !yarelProcess.step_limit && !single_step && !opt_stacktrace &&
           !(interp->trace_on && interp->trace_names) && eval_depth > 0 && eval_depth < YAREL_EVAL_DEPTH_LIMIT &&
           !stack_nearly_full();
}

int yarelEvalWords(yarelInterp* interp, int argc, const char* const* argv) {
    YAREL_MARK_POSITION();
    if (!interp) return YAREL_ERROR;
    if (argc < 1) return YAREL_OK;
    if (!interp->callframe) return YAREL_ERROR;
    if (yarelProcess.step_limit && !yarel_take_step(interp)) return YAREL_ERROR;
    if (eval_depth >= YAREL_EVAL_DEPTH_LIMIT || stack_nearly_full()) {
        kit::command_error(interp, "eval: Too many nested evaluations (%d)", eval_depth);
        return YAREL_ERROR;
    }
    DepthGuard depth;
    yarelSetResult(interp, "", 0);
    WordsInUse in_use(words_for_depth(eval_depth));
    Words& words = in_use.w;
    for (int i = 0; i < argc; ++i)
        if (!words.push(argv[i], strlen(argv[i]))) return YAREL_ERROR;
    if (!words.seal()) return YAREL_ERROR;
    bool stop = false;
    return run_command(interp, words, &stop);
}

int yarelEval(yarelInterp* interp, const char* text, int16_t words_only) {
    if (!interp) {
        fputs("Assertion failed: interp, file main\n", stderr);
        abort();
    }
    YAREL_MARK_POSITION();
    if (!text || !*text) return YAREL_OK;
    size_t n = strlen(text);
    const int status = eval_range(interp, text, n > INT32_MAX ? INT32_MAX : (int32_t)n, words_only);
    if (yarelInterpLayer.value_cache.gap_var) yarelGapBeforeResultRead(interp);
    return status;
}

int yarelEvalLoopBody(yarelInterp* interp, const char* text) {
    if (!text || !*text) return YAREL_OK;
    size_t n = strlen(text);
    return eval_range(interp, text, n > INT32_MAX ? INT32_MAX : (int32_t)n, 0);
}

int yarelEvalText(yarelInterp* interp, const char* text, size_t length) {
    if (!text || !length) return yarelEval(interp, text, 0);
    YAREL_MARK_POSITION();
    const int status = eval_range(interp, text, length > INT32_MAX ? INT32_MAX : (int32_t)length, 0);
    if (yarelInterpLayer.value_cache.gap_var) yarelGapBeforeResultRead(interp);
    return status;
}

namespace {

// For a subscript that is one plain variable, $name (a letter or '_', then
// letters, digits and '_'), of a plain non-empty value: that value, which is
// what evaluating the subscript as words would leave as the result (one
// word is the result as it stands). Null sends the subscript through the
// evaluation: any other subscript, a variable missing or of another kind, an
// empty value, a step limit to count or an evaluation too deep to start.
const char* plain_variable_subscript(yarelInterp* interp, const std::string& sub) {
    if (sub.size() < 2 || sub[0] != '$') return nullptr;
    if (!isalpha((unsigned char)sub[1]) && sub[1] != '_') return nullptr;
    for (size_t i = 2; i < sub.size(); ++i)
        if (!isalnum((unsigned char)sub[i]) && sub[i] != '_') return nullptr;
    if (yarelProcess.step_limit || !interp->callframe) return nullptr;
    if (eval_depth >= YAREL_EVAL_DEPTH_LIMIT || stack_nearly_full()) return nullptr;
    yarelVar* var = yarelGetVar(interp, sub.c_str() + 1, -1);
    if (!var || var->type != YAREL_VAR_AUTO || var->is_pointer || !var->val || !*var->val) return nullptr;
    return var->val;
}

}  // namespace

int evalResolveArray(yarelInterp* interp, yarelParser* parser, const char* name, char** value) {
    YAREL_MARK_POSITION();
    if (!name || !value || !parser || !parser->has_subscript || parser->subscript_len < 1) {
        kit::command_error(interp, "evalResolveArray: Unknown error parsing array");
        return 1;
    }
    std::string sub(parser->subscript_start, (size_t)parser->subscript_len);
    size_t a = sub.find_first_not_of(" \t");
    size_t b = sub.find_last_not_of(" \t");
    sub = a == std::string::npos ? std::string() : sub.substr(a, b - a + 1);
    for (size_t i = 0; (i = sub.find("\\ ", i)) != std::string::npos;) sub.replace(i, 2, " "), ++i;
    if (sub.empty()) {
        kit::command_error(interp, "evalResolveArray: Unknown error parsing array");
        return 1;
    }
    int status = YAREL_OK;
    if (const char* plain = plain_variable_subscript(interp, sub)) yarelSetResult(interp, plain, 0);
    else status = yarelEval(interp, sub.c_str(), 1);
    if (status != YAREL_OK || !interp->result || !*interp->result) {
        kit::command_error(interp, "eval: Error parsing array subscript '%s'", sub.c_str());
        return 1;
    }
    std::string key = interp->result;
    char* element = nullptr;
    if (!yarelArrayGet(interp, name, key.c_str(), &element, 0)) {
        kit::command_error(interp, "eval: No array item '%s(%s)'", name, key.c_str());
        return 1;
    }
    // $a(i).member: the element names a structure.
    if (element && *element && parser->len > 0 && *parser->p == '.' && yarelHooks.resolveStructMember) {
        int n = 1;
        while (n < parser->len && !strchr(" \r\n\\\"", parser->p[n])) ++n;
        std::string member(parser->p, (size_t)n);
        std::string structure = element;
        char* answer = yarelHooks.resolveStructMember(interp, structure.c_str(), member.c_str());
        if (answer) {
            parser->p += n;
            parser->len -= n;
            *value = answer;
            return 0;
        }
        yarelArrayGet(interp, name, key.c_str(), &element, 0);
    }
    *value = strdup(element ? element : "");
    return *value ? 0 : 1;
}

// ---- Secondary substitution ----

namespace {

// Nesting of yarelSubstVars (braces inside braces); deeper texts give null.
int32_t& subst_depth = yarelProcess.subst_depth;
const int subst_depth_limit = 200;

struct SubstDepth {
    bool ok;
    SubstDepth() : ok(subst_depth < subst_depth_limit) { ++subst_depth; }
    ~SubstDepth() { --subst_depth; }
};

// Position of the brace that closes the one at open, or npos.
size_t matching_brace(const std::string& s, size_t open) {
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == '{') {
            ++depth;
        } else if (s[i] == '}' && --depth == 0) {
            return i;
        }
    }
    return std::string::npos;
}

// Appends the value of the variable (or array element) named r.
void append_named(yarelInterp* interp, const std::string& r, std::string& out, bool& appended) {
    if (yarelIsArrayRef(r.c_str())) {
        std::string ref = "$" + r;
        char* v = yarelResolveArrayRef(interp, ref.c_str());
        if (v) {
            out += v;
            appended = true;
            free(v);
        }
        return;
    }
    yarelVar* var = yarelGetVar(interp, r.c_str(), -1);
    if (var) {
        out += var->val ? var->val : "";
        appended = true;
    }
}

std::string substituted(yarelInterp* interp, const std::string& text) {
    char* s = yarelSubstVars(interp, text.c_str());
    std::string r = s ? s : "";
    free(s);
    return r;
}

// The bytes of a structure member: the text at its address, at most its
// size, up to the first NUL.
void append_member_bytes(const yarelVar* member, std::string& out) {
    unsigned long long address = member->val ? strtoull(member->val, nullptr, 10) : 0;
    if (address != 0 && member->size > 0) {
        const char* bytes = reinterpret_cast<const char*>((uintptr_t)address);
        out.append(bytes, strnlen(bytes, (size_t)member->size));
    }
}

// For a name s.m that is no variable of its own: the member variable of
// the structure s whose name (after any "::") is the whole name, or null.
yarelVar* struct_member_of(yarelInterp* interp, const std::string& name) {
    size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0) return nullptr;
    yarelVar* structure = yarelGetVar(interp, name.substr(0, dot).c_str(), -1);
    if (!structure || structure->type != YAREL_VAR_STRUCT || !structure->list) return nullptr;
    for (KeyListNode* node = structure->list->head; node; node = node->next) {
        if ((node->key_tag & 0x3f) != KEYLIST_TAG_WORD || !node->key) continue;
        yarelVar* member = reinterpret_cast<yarelVar*>(node->key);
        const char* member_name = member->name ? member->name : "";
        if (member_name[0] == ':' && member_name[1] == ':') member_name += 2;
        if (name == member_name) return member;
    }
    return nullptr;
}

bool is_subst_name_char(char c) {
    return isalnum((unsigned char)c) || c == '&' || c == ' ' || c == '\t' || c == ':' || c == '_' || c == '.' ||
           c == '{' || c == '}';
}

}  // namespace

char* yarelSubstVars(yarelInterp* interp, const char* text) {
    if (!interp || !text || !*text) return nullptr;
    SubstDepth depth;
    if (!depth.ok) return nullptr;
    const std::string s = text;
    std::string out;
    bool appended = false;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '{') {
            size_t close = matching_brace(s, i);
            if (close == std::string::npos) {
                ++i;  // an unmatched brace is dropped
                continue;
            }
            char* inner = yarelSubstVars(interp, s.substr(i + 1, close - i - 1).c_str());
            if (inner) {
                out += inner;
                appended = true;
                free(inner);
            }
            i = close + 1;
            continue;
        }
        if (c == '$' && i + 1 < s.size() && s[i + 1] == '{') {
            size_t close = matching_brace(s, i + 1);
            if (close == std::string::npos) {
                i += 2;
                continue;
            }
            std::string r = substituted(interp, s.substr(i + 2, close - i - 2));
            append_named(interp, r, out, appended);
            i = close + 1;
            continue;
        }
        if (c == '$' && i + 1 < s.size() && s[i + 1] == '$') {
            std::string r = substituted(interp, s.substr(i + 1));
            append_named(interp, r, out, appended);
            break;
        }
        if (c == '$') {
            size_t j = i + 1;
            while (j < s.size() && is_subst_name_char(s[j])) ++j;
            if (j < s.size() && s[j] == '(') {
                size_t close = s.find(')', j);
                size_t end = close == std::string::npos ? s.size() : close + 1;
                std::string ref = "$" + s.substr(i + 1, end - i - 1);
                char* v = yarelResolveArrayRef(interp, ref.c_str());
                if (v) {
                    out += v;
                    appended = true;
                    free(v);
                }
                i = end;
                continue;
            }
            std::string name = s.substr(i + 1, j - i - 1);
            yarelVar* var = name.empty() ? nullptr : yarelGetVar(interp, name.c_str(), -1);
            if (!var) {
                yarelVar* member = struct_member_of(interp, name);
                if (!member) break;  // an unknown name ends the substitution
                append_member_bytes(member, out);
                appended = true;
                i = j;
                continue;
            }
            if (var->type == YAREL_VAR_STRUCT) {
                out += "<struct>";
            } else if (var->type == YAREL_VAR_FIELD) {
                append_member_bytes(var, out);
            } else {
                out += var->val ? var->val : "";
            }
            appended = true;
            i = j;
            continue;
        }
        out += c;
        appended = true;
        ++i;
    }
    if (!appended) return nullptr;
    return strdup(out.c_str());
}

char* yarelSubstVarsTwice(yarelInterp* interp, const char* text) {
    char* s = yarelSubstVars(interp, text);
    if (!s) return nullptr;
    std::string t = "$";
    for (const char* c = s; *c; ++c) {
        if (c[0] == '\\' && c[1] == ' ') {
            t += ' ';
            ++c;
        } else {
            t += *c;
        }
    }
    free(s);
    return yarelSubstVars(interp, t.c_str());
}

const char* yarelResolveVarValue(yarelInterp* interp, const char* text) {
    if (!interp || !text || !*text) return nullptr;
    SubstDepth depth;
    if (!depth.ok) return nullptr;
    const char* brace = strchr(text, '{');
    if (brace) {
        std::string s = brace;
        size_t close = matching_brace(s, 0);
        std::string inner = s.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        return yarelResolveVarValue(interp, inner.c_str());
    }
    std::string name;
    if (text[0] == '$') {
        const char* v = yarelResolveVarValue(interp, text + 1);
        if (!v) return nullptr;
        name = v;
    } else {
        name = text;
    }
    if (yarelSetOrGetVar(interp, name.c_str(), nullptr, 0) != 0) return nullptr;
    return result_or_empty(interp);
}

int yarelIsArrayRef(const char* text) {
    if (!text) return 0;
    if (*text == '$') ++text;
    char c = text[0];
    if (!(isalpha((unsigned char)c) || c == '&' || c == '.' || c == '_')) return 0;
    const char* open = strchr(text + 1, '(');
    if (!open) return 0;
    if (strlen(open) < 3) return 0;
    return strchr(open + 2, ')') ? 1 : 0;
}

// ---- subst ----

char* yarelSubstText(yarelInterp* interp, const char* text, int do_vars, int do_cmds, int do_escapes) {
    if (!text) return nullptr;
    if (!*text) return strdup("");
    const std::string s = text;
    std::string out;
    char prev = 0;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '$' && do_vars) {
            if (i + 1 < s.size() && s[i + 1] == '{') {
                size_t close = matching_brace(s, i + 1);
                if (close != std::string::npos) {
                    if (close > i + 2) {
                        std::string name = s.substr(i + 2, close - i - 2);
                        const char* v = yarelResolveVarValue(interp, name.c_str());
                        if (!v) {
                            kit::command_error_quoted(interp, "%s: Variable '%s' not found", "subst", name.c_str());
                            return nullptr;
                        }
                        std::string value = v;
                        if (do_escapes) {
                            yarelUnescapeString(value.data());
                            value.resize(strlen(value.c_str()));
                        }
                        out += value;
                        prev = '}';
                        i = close + 1;
                        continue;
                    }
                    i += 2;  // empty braces drop the $ and the {
                    prev = '{';
                    continue;
                }
            } else {
                size_t j = i + 1;
                while (j < s.size() && (isalnum((unsigned char)s[j]) || strchr("\t:&_.()", s[j]))) ++j;
                if (j > i + 1) {
                    std::string name = s.substr(i + 1, j - i - 1);
                    const char* v = yarelResolveVarValue(interp, name.c_str());
                    if (!v) {
                        kit::command_error(interp, "%s: Variable '%s' not found", "subst", name.c_str());
                        return nullptr;
                    }
                    std::string value = v;
                    yarelUnescapeString(value.data());
                    value.resize(strlen(value.c_str()));
                    out += value;
                    prev = s[j - 1];
                    i = j;
                    continue;
                }
                // An empty name drops the $ and the character after it.
                prev = i + 1 < s.size() ? s[i + 1] : '$';
                i += i + 1 < s.size() ? 2 : 1;
                continue;
            }
        }
        if (c == '[' && do_cmds && prev != '\\') {
            int depth = 0;
            size_t close = std::string::npos;
            for (size_t k = i; k < s.size(); ++k) {
                if (s[k] == '[') {
                    ++depth;
                } else if (s[k] == ']' && --depth == 0) {
                    close = k;
                    break;
                }
            }
            if (close != std::string::npos) {
                if (close > i + 1) {
                    std::string script = s.substr(i + 1, close - i - 1);
                    int status = yarelEval(interp, script.c_str(), 0);
                    if (status != YAREL_OK && status != YAREL_RETURN && status != YAREL_CONTINUE) return nullptr;
                    out += result_or_empty(interp);
                    prev = ']';
                    i = close + 1;
                    continue;
                }
                prev = '[';
                ++i;  // [] drops the [
                continue;
            }
        }
        out += c;
        prev = c;
        ++i;
    }
    return strdup(out.c_str());
}

char* yarelSubst(yarelInterp* interp, const char* text, int do_vars, int do_cmds, int do_escapes) {
    return yarelSubstText(interp, text, do_vars, do_cmds, do_escapes);
}

namespace {

int yarelCommandSubst(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) return yarelArityError(interp, argc, argv);
    int do_vars = 1, do_cmds = 1, do_escapes = 1;
    const char* text = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-novariables") == 0) {
            do_vars = 0;
        } else if (strcmp(argv[i], "-nocommands") == 0) {
            do_cmds = 0;
        } else if (strcmp(argv[i], "-nobackslashes") == 0) {
            do_escapes = 0;
        } else if (!text) {
            text = argv[i];
        }
    }
    char* answer = yarelSubst(interp, text, do_vars, do_cmds, do_escapes);
    kit::take_result(interp, answer);
    return YAREL_OK;
}

}  // namespace

// ---- Trace log ----

void yarelTraceLogWrite(const char* path, char** words, int count) {
    if (!path) return;
    // The stamp comes from the date formatter: "h" is the hour modulo 12,
    // so the log shows 12-hour clock times without a day-half mark.
    time_t now = time(nullptr);
    struct tm local = *localtime(&now);
    char stamp[DATE_FORMAT_BUFFER_SIZE];
    format_date("Y-m-d@h:i:s", stamp, &local);
    std::string line = "\"";
    line += stamp;
    line += "\",";
    for (int i = 0; i < count; ++i) {
        line += '"';
        if (words && words[i]) line += words[i];
        line += '"';
        if (i + 1 < count) line += ',';
    }
    line += "\r\n";
    FILE* f = fopen(path, "ab");
    if (!f) return;
    fwrite(line.data(), 1, line.size(), f);
    fclose(f);
}

const yarelCommandSpec yarelEvalCommands[] = {
    {"subst", yarelCommandSubst, 2, -1},
    {nullptr, nullptr},
};

void yarelResetEvalState() {
    yarelEvalState& s = yarelInterpLayer.eval;
    for (yarelEvalWordStore*& w : s.words_pool) {
        delete w;
        w = nullptr;
    }
    s.stack_base = 0;
    s.stack_allowance = 0;
}
