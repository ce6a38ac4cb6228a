// The expression evaluator and the expr and calc commands (see
// expressions.h).
#include "interp/expressions.h"
#include "interp/process_state.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/digit_runs.h"
#include "interp/expr_compile.h"
#include "interp/interp_layer_state.h"
#include "interp/commands/math_functions.h"
#include "interp/commands/operators.h"
#include "interp/eval.h"
#include "interp/registry.h"
#include "interp/array_elements.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "interp/yarel.h"
#include "platform/runtime.h"
#include "support/strings.h"

using command_util::heap_copy;
using command_util::matching_close;
using command_util::is_ascii_alpha;
using command_util::is_ascii_digit;
using command_util::is_blank;

namespace {

// Numbers naming the checks in the "expr@" messages.
constexpr int32_t kCheckMissingOperand = 1123;
constexpr int32_t kCheckMissingUnary = 1124;
constexpr int32_t kCheckSubExpression = 1125;

// Deepest nesting of parenthesised groups and function calls; deeper input
// is refused instead of exhausting the native stack. Calls nest through
// yarelExprCallFunct, so the depth is counted process-wide.
constexpr int kMaxGroupDepth = 500;
int32_t& infix_depth = yarelProcess.infix_depth;

struct DepthGuard {
    DepthGuard() { infix_depth++; }
    ~DepthGuard() { infix_depth--; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

inline bool is_operand_char(char c) {
    return is_ascii_alpha(c) || is_ascii_digit(c) || c == '.' || c == '$' || c == '_' || c == ':';
}

// The characters that start an operator: "~^+-/*%&|<>=!?,".
inline bool is_operator_start(char c) {
    switch (c) {
        case '~': case '^': case '+': case '-': case '/': case '*': case '%': case '&':
        case '|': case '<': case '>': case '=': case '!': case '?': case ',':
            return true;
        default:
            return false;
    }
}

// The characters that may follow one as its second: "+-&|<>=*".
inline bool is_operator_follow(char c) {
    switch (c) {
        case '+': case '-': case '&': case '|': case '<': case '>': case '=': case '*':
            return true;
        default:
            return false;
    }
}

std::string result_text(yarelInterp* interp) {
    return interp->result != nullptr ? std::string(interp->result) : std::string();
}

const char* status_name(int code) {
    return (code >= 0 && code <= 8) ? yarelStatusNames[code] : "Unhandled error";
}

bool eval_infix(yarelInterp* interp, const std::string& t, size_t& pos, int* err, std::string* value);

// The operand stack of one evaluation. Most evaluations hold one to three
// operands at a time, kept here without a block of their own.
class Operands {
public:
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    std::string& operator[](size_t i) { return i < kInline ? inline_[i] : more_[i - kInline]; }
    std::string& back() { return (*this)[n_ - 1]; }
    void push_back(std::string&& s) {
        if (n_ < kInline) {
            inline_[n_] = std::move(s);
        } else {
            more_.push_back(std::move(s));
        }
        n_++;
    }
    void push_back(const std::string& s) { push_back(std::string(s)); }
    void emplace_back(const char* s) { push_back(std::string(s)); }
    void emplace_back(const char* s, size_t len) { push_back(std::string(s, len)); }
    // Takes the top operand off.
    std::string take_back() {
        n_--;
        if (n_ >= kInline) {
            std::string top = std::move(more_.back());
            more_.pop_back();
            return top;
        }
        return std::move(inline_[n_]);
    }
    void pop_back() { (void)take_back(); }

private:
    static constexpr size_t kInline = 4;
    std::string inline_[kInline];
    std::vector<std::string> more_;
    size_t n_ = 0;
};

// ---- Compiled expressions ----
//
// The path the evaluator takes through an expression text depends on the
// text's shape alone (the text with every digit run written as "0", as the
// precedence pass and the scan never look at which digits a run holds) as
// long as no function is called, no ternary is decided and every level of
// groups ends with its operator performed on one operand: which operands it
// pushes (pieces of the text) and which operators it performs in which
// order, at which depth of groups. A group's operators only take operands
// the group pushed, so the whole path runs on one stack. The first
// evaluation of a text records the path for its shape, with the operands as
// templates whose digit runs are the text's runs in order; later texts of
// the same shape (compared in full) replay it with their own runs, skipping
// the precedence pass, the copy and the scan. The operators themselves run
// as they always do, each at the moment the evaluator would run it. (The
// preprocessor writes expr's braced text out as words, so the text expr
// joins differs in its numbers from one pass to the next.)
using CompiledStep = yarelCompiledStep;
using CompiledExpr = yarelCompiledExpr;
using ExprRecorder = yarelExprRecorder;

constexpr size_t kCompiledLimit = 512;       // shapes kept before the store starts again
constexpr size_t kCompiledTextLimit = 4096;  // longer texts are not kept
constexpr size_t kCompiledSteps = 512;
constexpr size_t kCompiledRuns = 64;
using CompiledRuns = DigitRuns<kCompiledRuns>;

inline bool any_char(char) { return true; }

// The digit runs of text, written as "0" each into template_out (when
// given), appended to runs; false when there are more than runs can hold.
bool operand_runs(const std::string& text, std::vector<std::string>* runs, std::string* template_out) {
    CompiledRuns found;
    if (!scan_digit_runs(text.data(), text.size(), found, template_out, any_char)) return false;
    for (size_t k = 0; k < found.count; k++) runs->emplace_back(text, found.start[k], found.length[k]);
    return true;
}

using CompiledExprStore = yarelCompiledExprStore;

CompiledExprStore& compiled_exprs = yarelInterpLayer.expr.compiled;
inline CompiledExprStore& compiled_store() { return compiled_exprs; }

inline void record_push(const std::string& text) {
    if (ExprRecorder* r = compiled_store().recorder) r->push(text);
}

inline void record_fail() {
    if (ExprRecorder* r = compiled_store().recorder) r->ok = false;
}

// Recording stops while an operator command runs.
struct RecorderAside {
    ExprRecorder* saved;
    RecorderAside() : saved(compiled_store().recorder) { compiled_store().recorder = nullptr; }
    ~RecorderAside() { compiled_store().recorder = saved; }
    RecorderAside(const RecorderAside&) = delete;
    RecorderAside& operator=(const RecorderAside&) = delete;
};

// The word the evaluator makes of an operand "$name" (a name of letters,
// digits and "_") when it reads a plain variable with a value: that value
// itself; null when the operand is anything else or the read would do more
// (report a missing variable, read a structure member or a dictionary), in
// which case the operand goes to the evaluator as text.
const char* resolved_operand(yarelInterp* interp, const std::string& operand) {
    if (operand.size() < 2 || operand[0] != '$') return nullptr;
    for (size_t k = 1; k < operand.size(); k++) {
        const char c = operand[k];
        if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '_') return nullptr;
    }
    yarelVar* var = yarelGetVar(interp, operand.c_str() + 1, -1);
    if (var == nullptr || var->val == nullptr || var->val[0] == 0) return nullptr;
    if (var->type != YAREL_VAR_AUTO && var->type != YAREL_VAR_CONST) return nullptr;
    return var->val;
}

// One evaluation of an infix text: an operand stack, the operand being read
// and at most one pending operator.
struct InfixState {
    yarelInterp* interp;
    Operands stack;
    char pending[8] = {0};  // the pending operator, empty when none
    const CompiledStep* step = nullptr;  // the replayed step being performed
    // While a compiled path replays, the result of an operator done here is
    // not set: nothing reads it before the next operator or the end sets
    // the result again.
    bool replaying = false;

    // The command of operator op: the record the replayed step found last
    // time when it still has that name (names in the table are unique),
    // else the registry's answer.
    yarelCmd* operator_command(const char* op) {
        if (step != nullptr && step->cmd_interp == interp && interp->commands && interp->commands_sorted &&
            step->cmd_index >= 0 && step->cmd_index < interp->command_count) {
            yarelCmd* c = &interp->commands[step->cmd_index];
            if (c->name != nullptr && std::strcmp(c->name, op) == 0) return c;
        }
        yarelCmd* c = yarelGetCommand(interp, op);
        if (c != nullptr && step != nullptr) {
            step->cmd_interp = interp;
            step->cmd_index = static_cast<int32_t>(c - interp->commands);
        }
        return c;
    }

    bool has_pending() const { return pending[0] != 0; }
    bool pending_is(const char* op) const { return std::strcmp(pending, op) == 0; }
    void clear_pending() { pending[0] = 0; }

    // Performs the pending operator when enough operands are there. Returns
    // false (with *err set) when the operator command ended the evaluation.
    bool perform(int* err) {
        if (!has_pending()) return true;
        if (pending_is(",")) {
            if (!stack.empty()) clear_pending();
            return true;
        }
        int arity = yarelExprOperatorArity(pending);
        char op[sizeof pending];
        std::memcpy(op, pending, sizeof op);
        if (arity == 1 && !stack.empty()) {
            if (ExprRecorder* r = compiled_store().recorder) r->op(op, infix_depth - r->base - 1);
            RecorderAside aside;
            std::string a = stack.take_back();
            clear_pending();
            const char* words[2] = {op, a.c_str()};
            return run_words(2, words, err);
        }
        if (arity == 2 && stack.size() >= 2) {
            if (ExprRecorder* r = compiled_store().recorder) r->op(op, infix_depth - r->base - 1);
            RecorderAside aside;
            if (run_quick(op)) {
                clear_pending();
                return true;
            }
            std::string b = stack.take_back();
            std::string a = stack.take_back();
            clear_pending();
            const char* words[3] = {op, a.c_str(), b.c_str()};
            bool done = false;
            if (run_resolved(words, a, b, &done, err)) return true;
            if (done) return false;
            return run_words(3, words, err);
        }
        return true;
    }

    // The top operand replaced by the value of the variable it names, when
    // there is one with a value.
    void look_up_top() {
        yarelVar* var = yarelGetVar(interp, stack.back().c_str(), -1);
        if (var != nullptr && var->val != nullptr && var->val[0] != 0) stack.back() = var->val;
    }

    // "op a b" where an operand is a "$name" of a plain variable: the words
    // the evaluator would make of the command text, run as words (through
    // the quick arithmetic when that applies). *done tells whether it ran;
    // when it did, the result is finish()'s. Nothing is done when the text
    // must be evaluated.
    bool run_resolved(const char* const* words, const std::string& a, const std::string& b, bool* done, int* err) {
        *done = false;
        if ((a[0] != '$' && b[0] != '$') || !yarelEvalIsQuiet(interp)) return false;
        const char* wa = a[0] == '$' ? resolved_operand(interp, a) : words[1];
        const char* wb = b[0] == '$' ? resolved_operand(interp, b) : words[2];
        if (wa == nullptr || wb == nullptr || (wa == words[1] && !yarelWordIsPlain(wa, false)) ||
            (wb == words[2] && !yarelWordIsPlain(wb, false)))
            return false;
        yarelCmd* cmd = operator_command(words[0]);
        if (cmd != nullptr && (cmd->flags & 1) == 0 && cmd->handler != nullptr) {
            char text[32];
            int length = 0;
            if (yarelOperatorQuick(cmd->handler, words[0], wa, wb, text, &length)) {
                interp->command_counter++;
                interp->result_type = 0;
                if (!replaying) yarelSetResult(interp, text, length);
                stack.emplace_back(text, static_cast<size_t>(length));
                *done = true;
                return true;
            }
        }
        // The values are copied before anything runs.
        const std::string va = wa, vb = wb;
        const char* resolved[3] = {words[0], va.c_str(), vb.c_str()};
        *done = true;
        return finish(yarelEvalWords(interp, 3, resolved), err);
    }

    // "op a b" on the two top operands with the built-in arithmetic or
    // comparison command under that name, on two plain integers, while the
    // evaluator would add nothing around the handler: the handler's work is
    // done here, with the command counted as the dispatcher counts it, and
    // its result replaces the two operands. False, with nothing done, when
    // the command must be run.
    bool run_quick(const char* op) {
        if (!yarelEvalIsQuiet(interp)) return false;
        yarelCmd* cmd = operator_command(op);
        if (cmd == nullptr || (cmd->flags & 1) != 0 || cmd->handler == nullptr) return false;
        const size_t n = stack.size();
        char text[32];
        int length = 0;
        if (!yarelOperatorQuick(cmd->handler, op, stack[n - 2].c_str(), stack[n - 1].c_str(), text, &length))
            return false;
        interp->command_counter++;
        interp->result_type = 0;
        if (!replaying) yarelSetResult(interp, text, length);
        stack.pop_back();
        stack.back().assign(text, static_cast<size_t>(length));
        return true;
    }

    // Runs the operator command "op operand ..." (the text the words make
    // with single blanks between them).
    bool run_words(int n, const char* const* words, int* err) {
        bool plain = true;
        for (int i = 0; i < n && plain; i++) plain = yarelWordIsPlain(words[i], i == 0);
        int status;
        if (plain) {
            status = yarelEvalWords(interp, n, words);
        } else {
            std::string cmd = words[0];
            for (int i = 1; i < n; i++) {
                cmd += ' ';
                cmd += words[i];
            }
            status = yarelEval(interp, cmd.c_str(), 0);
        }
        return finish(status, err);
    }

    bool run(const std::string& cmd, int* err) { return finish(yarelEval(interp, cmd.c_str(), 0), err); }

    bool finish(int status, int* err) {
        if (status == YAREL_ERROR || status == YAREL_EXIT || status == YAREL_STOP) {
            *err = status;
            return false;
        }
        stack.push_back(result_text(interp));
        return true;
    }
};

// The ternary decision: the branch after the "?" at t[p] chosen by cond.
bool decide_ternary(yarelInterp* interp, const std::string& t, size_t p, long cond, int* err, std::string* value) {
    size_t n = t.size();
    while (p < n && is_blank(t[p])) p++;
    size_t colon = std::string::npos;
    for (size_t i = p; i < n; i++) {
        char c = t[i];
        if (c == '"') {
            size_t q = t.find('"', i + 1);
            if (q == std::string::npos) break;
            i = q;
        } else if (c == '{') {
            size_t q = matching_close(t, i, '{', '}');
            if (q == std::string::npos) break;
            i = q;
        } else if (t.compare(i, 3, "$::") == 0) {
            i += 2;
        } else if (c == ':') {
            colon = i;
            break;
        }
    }
    std::string branch;
    if (cond != 0) {
        branch = colon == std::string::npos ? t.substr(p) : t.substr(p, colon - p);
    } else if (colon != std::string::npos) {
        size_t q = colon + 1;
        while (q < n && is_blank(t[q])) q++;
        branch = t.substr(q);
    }
    yarelSetResult(interp, "", 0);
    int status = yarelEval(interp, branch.c_str(), 0);
    if (status == YAREL_RETURN) status = YAREL_OK;
    *err = status;
    *value = result_text(interp);
    return true;
}

// Evaluates t from pos: true with *value set when the evaluation gives a
// value, false when it gives none (*err tells whether it failed).
bool eval_infix(yarelInterp* interp, const std::string& t, size_t& pos, int* err, std::string* value) {
    DepthGuard guard;
    if (t.size() <= pos) {
        kit::command_error(interp, "expr: Empty expression");
        *err = YAREL_ERROR;
        return false;
    }
    if (infix_depth > kMaxGroupDepth) {
        kit::command_error(interp, "expr: Expression nested too deeply");
        *err = YAREL_ERROR;
        return false;
    }
    InfixState state{interp, {}};
    std::string opnd;
    const size_t n = t.size();
    size_t p = pos;
    bool ended = false;  // only blanks were left after an operator position

    while (p < n && !ended) {
        char c = t[p];
        // Operand characters, ${name} and quoted strings.
        if (is_operand_char(c)) {
            if (c == '$' && p + 1 < n && t[p + 1] == '{') {
                size_t q = matching_close(t, p + 1, '{', '}');
                size_t end = q == std::string::npos ? n : q + 1;
                opnd.append(t, p, end - p);
                p = end;
            } else {
                // The run of operand characters up to a "${" (read as above).
                size_t q = p + 1;
                while (q < n && is_operand_char(t[q]) && !(t[q] == '$' && q + 1 < n && t[q + 1] == '{')) q++;
                opnd.append(t, p, q - p);
                p = q;
            }
            continue;
        }
        if (c == '"' && opnd.empty()) {
            size_t q = t.find('"', p + 1);
            size_t end = q == std::string::npos ? n : q + 1;
            opnd.append(t, p, end - p);
            p = end;
            continue;
        }

        // Any other character ends the operand being read.
        if (!opnd.empty()) {
            if (c == '(' && is_ascii_alpha(opnd[0])) {
                record_fail();
                if (!yarelIsFunct(opnd.c_str())) {
                    pos = n;
                    return false;
                }
                std::string buffer = t;
                char* cursor = buffer.data() + p;
                char* result = yarelExprCallFunct(interp, opnd.c_str(), &cursor);
                opnd.clear();
                if (result == nullptr) {
                    // The function has reported its error; the expression fails.
                    *err = YAREL_ERROR;
                    pos = n;
                    return false;
                }
                state.stack.emplace_back(result);
                std::free(result);
                p = static_cast<size_t>(cursor - buffer.data()) + 1;
                if (!state.perform(err)) return false;
                continue;
            }
            record_push(opnd);
            state.stack.push_back(std::move(opnd));
            opnd.clear();
        } else if (c == '}') {
            record_push("{}");
            state.stack.emplace_back("{}");
        }

        // A negative literal where an operand is due.
        if (c == '-' && (p + 1 >= n || t[p + 1] != '(') && (state.stack.empty() || state.has_pending()) &&
            state.stack.size() < 2) {
            size_t q = p + 1;
            while (q < n && std::strchr("0123456789.$abcdefghijklmnopqrstuvwxyz_", t[q]) != nullptr && t[q] != 0) {
                q++;
            }
            state.stack.push_back(t.substr(p, q - p));
            record_push(state.stack.back());
            p = q;
            if (!state.perform(err)) return false;
            continue;
        }

        if (!state.perform(err)) return false;

        bool consumed = false;
        if (!state.has_pending()) {
            size_t q = p;
            while (q < n && is_blank(t[q])) q++;
            char op[8];
            int length = 0;
            if (yarelExprGetOperator(t.c_str() + q, op, &length) != nullptr) {
                if (length == 0) {
                    ended = true;
                    break;
                }
                int arity = yarelExprOperatorArity(op);
                if (arity < 1 || arity > 3) {
                    kit::command_error(interp, "expr: Unhandled operator '%s' arity '%i'", op, arity);
                    *err = YAREL_BREAK;
                    pos = n;
                    return false;
                }
                std::memcpy(state.pending, op, sizeof state.pending);
                p = q + static_cast<size_t>(length);
                consumed = true;
            }
        }
        if (!consumed) {
            if (c == '(') {
                size_t q = matching_close(t, p, '(', ')');
                size_t end = q == std::string::npos ? n : q;
                std::string group = t.substr(p + 1, end - p - 1);
                size_t gpos = 0;
                int gerr = 0;
                std::string result;
                bool got = eval_infix(interp, group, gpos, &gerr, &result);
                if (gerr != 0) {
                    *err = gerr;
                    pos = n;
                    return false;
                }
                if (got) state.stack.push_back(std::move(result));
                else record_fail();
                p = end < n ? end + 1 : n;
            } else {
                p++;
            }
        }

        if (state.pending_is("?") && !state.stack.empty()) {
            record_fail();
            long cond = yarel_atol(state.stack.back().c_str());
            state.stack.pop_back();
            pos = n;
            return decide_ternary(interp, t, p, cond, err, value);
        }
    }

    // End of the text.
    pos = n;
    if (!opnd.empty()) {
        record_push(opnd);
        state.stack.push_back(std::move(opnd));
    }
    bool was_pending = state.has_pending();
    if (!state.perform(err)) return false;
    // Recorded paths end every level with its operator performed on the one
    // operand left.
    if (state.has_pending() || state.stack.size() != 1) record_fail();
    else if (!was_pending) {
        if (ExprRecorder* r = compiled_store().recorder) r->lookup();
    }
    if (state.has_pending()) {
        std::string op = state.pending;
        int arity = yarelExprOperatorArity(op.c_str());
        bool sign = op == "+" || op == "-";
        if (op == ",") {
            state.clear_pending();
        } else if (arity == 2 && state.stack.size() == 1 && sign) {
            std::string cmd = op + " 0 " + state.stack.back();
            state.stack.pop_back();
            if (!state.run(cmd, err)) return false;
        } else if (arity == 1 && state.stack.empty() && (op[0] == '+' || op[0] == '-')) {
            if (!state.run(op + " 0", err)) return false;
        } else if (arity == 1) {
            kit::command_error(interp, "expr@%d: Missing operand at '%s' (arity %d) in %s", kCheckMissingUnary,
                               op.c_str(), 1, yarelProcName(interp));
            *err = 4;
            return false;
        } else {
            kit::command_error(interp, "expr@%d: Missing operand at '%s' (arity %d)", kCheckMissingOperand,
                               op.c_str(), static_cast<int32_t>(arity));
            *err = 4;
            return false;
        }
    } else if (!was_pending && !state.stack.empty()) {
        state.look_up_top();
    }
    if (state.stack.empty()) return false;
    if (state.stack.size() == 1) {
        *value = state.stack.take_back();
        return true;
    }
    value->clear();
    for (size_t i = 0; i < state.stack.size(); i++) {
        if (i > 0) *value += ' ';
        *value += state.stack[i];
    }
    return true;
}

// yarelExprEvalInfix on a text of its own.
bool infix_text(yarelInterp* interp, const std::string& text, int* error, std::string* value) {
    *error = 0;
    if (text.empty()) {
        kit::command_error(interp, "expr: Empty expression");
        *error = YAREL_ERROR;
        return false;
    }
    size_t pos = 0;
    return eval_infix(interp, text, pos, error, value);
}

// yarelExprEval with the value in a string: the status, and whether a
// value came.
int expr_eval(yarelInterp* interp, const char* text, std::string* value, bool* has_value);

// ---- Kept programs of expr ----
//
// A text made only of digit runs, blanks, parentheses and operator
// characters (expr $i * 2 + 1 for every $i) often reads, after the
// precedence pass, as chains of operators of two operands whose operands are
// digit runs or parenthesised chains. On such a text the evaluator's path
// depends on nothing but where the runs stand: every operand is one run (or
// one group's value), and every operator is performed, by perform(), as soon
// as its right operand is complete. So the steps are kept per shape (the text
// with every digit run written as "0") as a postfix program over the runs,
// and a later text of that shape runs the program: the same operators
// performed in the same order by the same means at the same depth of
// groups. The precedence pass, the copy and the scan are what is skipped.
//
// A program is kept only for a text the pass accepted whose digit runs pair
// off exactly with those of the pass's output, and only for chains the
// evaluator reads that way: an operand first (no sign before it), an
// operator of two operands between every two operands, followed by blanks
// and then a digit or "(", nothing after the last operand of a chain (a
// trailing blank makes the evaluator look the value up as a variable name),
// and at least one operator in every chain (a lone operand is looked up
// too). Other texts keep an empty program, which sends them the general way.

using ProgramStep = yarelProgramStep;

constexpr size_t kProgramSlots = YAREL_KEPT_PROGRAM_SLOTS;
constexpr size_t kProgramTextLimit = 256;
constexpr size_t kProgramRuns = YAREL_KEPT_PROGRAM_RUNS;
constexpr size_t kProgramSteps = YAREL_KEPT_PROGRAM_STEPS;
constexpr int kProgramDepth = 32;

using KeptProgram = yarelKeptProgram;
KeptProgram (&kept_programs)[kProgramSlots] = yarelInterpLayer.expr.kept_programs;

using Runs = DigitRuns<kProgramRuns>;

bool is_program_char(char c) {
    switch (c) {
        case ' ': case '(': case ')': case '+': case '-': case '*': case '/': case '%':
        case '&': case '|': case '^': case '<': case '>': case '=': case '!':
            return true;
        default:
            return false;
    }
}

// The digit runs of t; with shape, also t's shape. False when t holds
// another character or too many runs.
bool program_runs(const std::string& t, Runs& runs, std::string* shape) {
    if (t.size() > kProgramTextLimit) return false;
    return scan_digit_runs(t.data(), t.size(), runs, shape, is_program_char);
}

size_t program_slot(const std::string& shape) {
    uint32_t h = 2166136261u;
    for (unsigned char c : shape) h = (h ^ c) * 16777619u;
    return h % kProgramSlots;
}

// Reads the output of the precedence pass into a program.
struct ProgramReader {
    const std::string& p;
    KeptProgram& out;
    int16_t next_run = 0;

    bool add(int16_t run, int depth, const char* op) {
        if (out.count == static_cast<int16_t>(kProgramSteps)) return false;
        ProgramStep& step = out.steps[out.count++];
        step.run = run;
        step.depth = static_cast<int16_t>(depth);
        std::memset(step.op, 0, sizeof step.op);
        if (op != nullptr) std::memcpy(step.op, op, std::strlen(op));
        if (depth > out.max_depth) out.max_depth = static_cast<int16_t>(depth);
        return true;
    }

    // An operand at p[i]: a digit run or a parenthesised chain.
    bool operand(size_t& i, size_t end, int depth) {
        if (i >= end) return false;
        if (is_ascii_digit(p[i])) {
            if (!add(next_run++, depth, nullptr)) return false;
            while (i < end && is_ascii_digit(p[i])) i++;
            return true;
        }
        if (p[i] != '(' || depth + 1 > kProgramDepth) return false;
        int open = 0;
        size_t j = i;
        for (; j < end; j++) {
            if (p[j] == '(') open++;
            if (p[j] == ')' && --open == 0) break;
        }
        if (j >= end || !chain(i + 1, j, depth + 1)) return false;
        i = j + 1;
        return true;
    }

    // The chain p[i, end) as the evaluator reads it, in postfix order.
    bool chain(size_t i, size_t end, int depth) {
        while (i < end && p[i] == ' ') i++;
        if (!operand(i, end, depth)) return false;
        int operators = 0;
        while (i < end) {
            size_t q = i;
            while (q < end && p[q] == ' ') q++;
            if (q >= end) return false;  // blanks after the last operand
            char op[8];
            int length = 0;
            if (yarelExprGetOperator(p.c_str() + q, op, &length) == nullptr || length <= 0) return false;
            if (q + static_cast<size_t>(length) > end || yarelExprOperatorArity(op) != 2 || std::strlen(op) > 3)
                return false;
            size_t r = q + static_cast<size_t>(length);
            while (r < end && p[r] == ' ') r++;
            if (r >= end || !(is_ascii_digit(p[r]) || p[r] == '(')) return false;
            i = r;
            if (!operand(i, end, depth) || !add(-1, depth, op)) return false;
            operators++;
        }
        return operators > 0;
    }
};

// Makes the program for text t of the given shape and runs into entry: the
// steps, or none when the text goes the general way.
void keep_program(const std::string& t, const std::string& shape, const Runs& runs, KeptProgram& entry) {
    entry.shape = shape;
    entry.kept = true;
    entry.count = 0;
    entry.max_depth = 0;
    std::string p = t;
    if (yarelExprApplyPrecedenceTo(p) != 0) return;
    Runs out_runs;
    if (!program_runs(p, out_runs, nullptr) || out_runs.count != runs.count) return;
    for (size_t k = 0; k < runs.count; k++) {
        if (out_runs.length[k] != runs.length[k] ||
            p.compare(out_runs.start[k], out_runs.length[k], t, runs.start[k], runs.length[k]) != 0)
            return;
    }
    ProgramReader reader{p, entry};
    if (!reader.chain(0, p.size(), 0) || reader.next_run != static_cast<int16_t>(runs.count)) entry.count = 0;
}

// expr's tail after the evaluation: the status it returns and the result.
int finish_expr(yarelInterp* interp, int status, bool has_value, const std::string& value) {
    if ((status == YAREL_OK || status == YAREL_RETURN) && has_value) {
        if (!value.empty()) kit::set_result(interp, value);
        return status;
    }
    kit::set_result(interp, "Error found in expr. Check expression arguments");
    return YAREL_ERROR;
}

// expr of the joined text t through a kept program: true with *status set
// when it ran, false when t goes the general way (nothing done).
bool run_kept_program(yarelInterp* interp, const std::string& t, int* status) {
    if (!yarelEvalIsQuiet(interp)) return false;
    std::string& shape = yarelInterpLayer.expr.kept_program_shape;  // used only before anything runs
    Runs runs;
    if (!program_runs(t, runs, &shape)) return false;
    KeptProgram& entry = kept_programs[program_slot(shape)];
    if (!entry.kept || entry.shape != shape) {
        keep_program(t, shape, runs, entry);
        return false;
    }
    const int base = infix_depth;
    if (entry.count == 0 || base + 1 + entry.max_depth > kMaxGroupDepth) return false;
    // The steps are copied: an operator run as a command may run expr again,
    // which may keep another program in this slot.
    ProgramStep steps[kProgramSteps];
    const int16_t count = entry.count;
    std::memcpy(steps, entry.steps, sizeof(ProgramStep) * static_cast<size_t>(count));
    struct DepthBack {
        int base;
        ~DepthBack() { infix_depth = base; }
    } depth_back{base};
    InfixState state{interp, {}};
    for (int16_t k = 0; k < count; k++) {
        const ProgramStep& step = steps[k];
        if (step.run >= 0) {
            const size_t r = static_cast<size_t>(step.run);
            state.stack.emplace_back(t.data() + runs.start[r], runs.length[r]);
            continue;
        }
        // The evaluator's depth while it performs this operator.
        infix_depth = base + 1 + step.depth;
        std::memcpy(state.pending, step.op, sizeof step.op);
        int err = 0;
        if (!state.perform(&err)) {
            interp->last_code = YAREL_ERROR;
            *status = finish_expr(interp, YAREL_ERROR, false, std::string());
            return true;
        }
    }
    std::string value = state.stack.take_back();
    *status = finish_expr(interp, interp->last_code, true, value);
    return true;
}

// expr of the joined text t through its compiled path: true with *status
// set when it ran, false when t goes the general way (nothing done).
// expr's words 1 to argc - 1 are read as the text they join to (single
// blanks between them, an empty word as "{}"), without joining them.
bool run_compiled(yarelInterp* interp, int argc, char** argv, int* status) {
    CompiledExprStore& store = compiled_store();
    if (store.programs.empty() || !yarelEvalIsQuiet(interp)) return false;
    // The joined text's shape and digit runs, read from the words. The
    // store's buffer is used only before anything runs.
    std::string& shape = store.shape;
    shape.clear();
    const char* run_at[kCompiledRuns];
    size_t run_length[kCompiledRuns];
    size_t run_count = 0;
    for (int i = 1; i < argc; i++) {
        if (i > 1) shape += ' ';
        const char* w = argv[i];
        if (*w == 0) {
            shape += "{}";
            continue;
        }
        while (*w) {
            if (*w < '0' || *w > '9') {
                shape += *w++;
                continue;
            }
            const char* from = w;
            while (*w >= '0' && *w <= '9') w++;
            if (run_count == kCompiledRuns) return false;
            run_at[run_count] = from;
            run_length[run_count] = static_cast<size_t>(w - from);
            run_count++;
            shape += '0';
        }
        if (shape.size() > kCompiledTextLimit) return false;
    }
    auto it = store.programs.find(shape);
    if (it == store.programs.end() || !it->second->usable) return false;
    const int base = infix_depth;
    if (base + 1 + it->second->max_depth > kMaxGroupDepth) return false;
    // Held here: an operator run as a command may run expr again, which may
    // change the store.
    const std::shared_ptr<const CompiledExpr> program = it->second;
    const std::vector<CompiledStep>& steps = program->steps;
    struct DepthBack {
        int base;
        ~DepthBack() { infix_depth = base; }
    } depth_back{base};
    InfixState state{interp, {}};
    state.replaying = true;
    size_t next_run = 0;
    for (const CompiledStep& step : steps) {
        if (step.push) {
            // The template with this text's runs in the places of its zeros.
            std::string operand;
            operand.reserve(step.text.size() + 8);
            for (char c : step.text) {
                if (c == '0' && next_run < run_count) {
                    operand.append(run_at[next_run], run_length[next_run]);
                    next_run++;
                } else {
                    operand += c;
                }
            }
            state.stack.push_back(std::move(operand));
            continue;
        }
        if (step.lookup) {
            state.look_up_top();
            continue;
        }
        // The evaluator's depth while it performs this operator.
        infix_depth = base + 1 + step.depth;
        std::memcpy(state.pending, step.op, sizeof state.pending);
        state.step = &step;
        int err = 0;
        const bool performed = state.perform(&err);
        state.step = nullptr;
        if (!performed) {
            interp->last_code = YAREL_ERROR;
            *status = finish_expr(interp, YAREL_ERROR, false, std::string());
            return true;
        }
    }
    std::string value = state.stack.take_back();
    *status = finish_expr(interp, interp->last_code, true, value);
    return true;
}

// The general evaluation of expr's text t (after the precedence pass, as
// work), recording its path for t when the evaluator may be watched doing
// nothing else.
int evaluate_recording(yarelInterp* interp, const std::string& t, const std::string& work, std::string* value,
                       bool* has_value) {
    CompiledExprStore& store = compiled_store();
    const bool record = t.size() <= kCompiledTextLimit && yarelEvalIsQuiet(interp) &&
                        std::strpbrk(work.c_str(), "{[") == nullptr;
    if (!record) return expr_eval(interp, work.c_str(), value, has_value);
    ExprRecorder recorder;
    recorder.base = infix_depth;
    struct RecorderBack {
        ExprRecorder* saved;
        ~RecorderBack() { compiled_store().recorder = saved; }
    } back{store.recorder};
    store.recorder = &recorder;
    const int status = expr_eval(interp, work.c_str(), value, has_value);
    store.recorder = back.saved;
    CompiledExpr& program = recorder.program;
    bool any_op = false;
    for (const CompiledStep& step : program.steps) any_op = any_op || (!step.push && !step.lookup);
    if (!recorder.ok || status != YAREL_OK || !*has_value || !any_op || program.steps.size() > kCompiledSteps)
        return status;
    // The operands must hold exactly the text's digit runs, in order, and so
    // must the pass's output (which may add a "0" or join two runs).
    std::vector<std::string> text_runs, work_runs, operand_runs_seen;
    std::string shape;
    {
        CompiledRuns runs;
        if (!scan_digit_runs(t.data(), t.size(), runs, &shape, any_char)) return status;
        for (size_t k = 0; k < runs.count; k++) text_runs.emplace_back(t, runs.start[k], runs.length[k]);
    }
    if (!operand_runs(work, &work_runs, nullptr) || work_runs != text_runs) return status;
    for (CompiledStep& step : program.steps) {
        if (!step.push) continue;
        std::string templated;
        if (!operand_runs(step.text, &operand_runs_seen, &templated)) return status;
        step.text = std::move(templated);
    }
    if (operand_runs_seen != text_runs) return status;
    if (store.programs.size() >= kCompiledLimit) store.programs.clear();
    program.usable = true;
    store.programs[shape] = std::make_shared<const CompiledExpr>(std::move(program));
    return status;
}

}  // namespace

char* yarelExprGetOperator(const char* text, char* out, int* length) {
    if (out == nullptr) return nullptr;
    int dummy = 0;
    if (length == nullptr) length = &dummy;
    out[0] = 0;
    *length = 0;
    if (text == nullptr) return out;
    const char* p = text;
    while (is_blank(*p)) p++;
    if (*p == 0) return out;
    char c = p[0];
    char d = p[1];
    if (is_operator_start(c)) {
        if (c == '*' && d == '*') {
            std::strcpy(out, "**");
            *length = 2;
        } else if (c == '*' || c == '/' || c == '%') {
            out[0] = c;
            if (d == '=') {
                out[1] = '=';
                out[2] = 0;
                *length = 2;
            } else {
                out[1] = 0;
                *length = 1;
            }
        } else if (is_operator_follow(d)) {
            if ((c == '+' && d == '-') || (c == '-' && d == '+')) {
                std::strcpy(out, "-");
                *length = 2;
            } else if (d == '-' || (c == '+' && d == '+')) {
                out[0] = c;
                out[1] = 0;
                *length = 1;
            } else {
                out[0] = c;
                out[1] = d;
                out[2] = 0;
                *length = 2;
            }
        } else {
            out[0] = c;
            out[1] = 0;
            *length = 1;
        }
        return out;
    }
    static const char* const words[] = {"eq", "ne", "lt", "le", "gt", "ge"};
    for (const char* w : words) {
        if (p[0] == w[0] && p[1] == w[1] && is_blank(p[2])) {
            out[0] = w[0];
            out[1] = w[1];
            out[2] = 0;
            *length = 2;
            return out;
        }
    }
    return nullptr;
}

int yarelExprOperatorArity(const char* op) {
    if (op == nullptr) return 0;
    while (is_blank(*op)) op++;
    char c = op[0];
    if (c == 0) return 0;
    if (c != '~' && c != '?' && c != ',' && is_operator_start(c)) {
        char d = op[1];
        if (d == '*') return 2;
        if (d == '+' || (c == '!' && d != '=')) return 1;
        return 2;
    }
    if (c == ',' || c == '~') return 1;
    if (c == '?') return 3;
    static const char* const words[] = {"eq", "ne", "lt", "le", "gt", "ge"};
    for (const char* w : words) {
        if (op[0] == w[0] && op[1] == w[1]) return 2;
    }
    return 0;
}

char* yarelExprEvalInfix(yarelInterp* interp, char** cursor, int* error) {
    int dummy = 0;
    if (error == nullptr) error = &dummy;
    *error = 0;
    if (cursor == nullptr || *cursor == nullptr || **cursor == 0) {
        kit::command_error(interp, "expr: Empty expression");
        *error = YAREL_ERROR;
        return nullptr;
    }
    std::string text(*cursor);
    size_t pos = 0;
    std::string value;
    bool got = eval_infix(interp, text, pos, error, &value);
    *cursor += pos;
    return got ? heap_copy(value) : nullptr;
}

namespace {

int expr_eval(yarelInterp* interp, const char* text, std::string* value, bool* has_value) {
    *has_value = false;
    if (text == nullptr) text = "";
    std::string copy;
    if (std::strpbrk(text, "{[") == nullptr) {
        // Nothing to unwrap or run: the copy is the text.
        copy = text;
    } else {
        const std::string t = text;
        copy.reserve(t.size());
        const size_t n = t.size();
        char prev = 0;
        size_t i = 0;
        while (i < n) {
            char c = t[i];
            if (c == '{' && prev != '\\' && prev != '$') {
                size_t q = matching_close(t, i, '{', '}');
                size_t end = q == std::string::npos ? n : q;
                copy.append(t, i + 1, end - i - 1);
                prev = end < n ? t[end] : 0;
                i = end < n ? end + 1 : n;
                continue;
            }
            if (c == '[' && prev != '\\') {
                size_t q = matching_close(t, i, '[', ']');
                if (q == std::string::npos) {
                    copy += ' ';
                    prev = c;
                    i++;
                    continue;
                }
                std::string cmd = t.substr(i + 1, q - i - 1);
                int status = yarelEval(interp, cmd.c_str(), 0);
                interp->last_code = status;
                if (status == YAREL_OK || status == YAREL_RETURN || status == YAREL_CONTINUE) {
                    // The result up to its terminator, as the rest of the
                    // evaluation reads it.
                    if (interp->result != nullptr) copy += interp->result;
                } else {
                    yarelReportError(interp, "expr@%d: Code %i (%s) returned from sub-expression '%s'\r\n",
                                     kCheckSubExpression, status, status_name(status), cmd.c_str());
                    return status;
                }
                copy += ' ';
                prev = ']';
                i = q + 1;
                continue;
            }
            copy += c;
            prev = c;
            i++;
        }
    }

    long opens = 0, closes = 0;
    for (char c : copy) {
        if (c == '(') opens++;
        if (c == ')') closes++;
    }
    if (opens != closes) {
        if (debug_on || opt_verbose) {
            const int32_t diff = static_cast<int32_t>(opens > closes ? opens - closes : closes - opens);
            std::printf("expr: bracket mismatch: '%s' - %d too many ", copy.c_str(), diff);
            std::printf(closes > opens ? ")\n" : "(\n");
        }
        interp->last_code = YAREL_ERROR;
        return YAREL_ERROR;
    }

    int error = 0;
    *has_value = infix_text(interp, copy, &error, value);
    if (error != 0) {
        interp->last_code = YAREL_ERROR;
    } else if (interp->last_code == YAREL_OK && !*has_value) {
        interp->last_code = YAREL_ERROR;
    }
    return interp->last_code;
}

}  // namespace

int yarelExprEval(yarelInterp* interp, const char* text, char** result) {
    if (result != nullptr) *result = nullptr;
    std::string value;
    bool has_value = false;
    int status = expr_eval(interp, text, &value, &has_value);
    if (result != nullptr && has_value) *result = heap_copy(value);
    return status;
}

namespace {

// The -explain form reached under the name calc: the prefix form of the
// expression without folding constants.
int explain_expression(yarelInterp* interp, int argc, char** argv) {
    const char* name = argv[0];
    std::string text;
    for (int i = 1; i < argc - 1; i++) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    std::string stripped;
    for (char c : text) {
        if (!is_blank(c)) stripped += c;
    }
    int16_t saved = fold_constants;
    fold_constants = 0;
    char* work = heap_copy(stripped);
    int status = YAREL_OK;
    short pass = yarelExprApplyPrecedence(&work);
    if (pass != 0) {
        if (pass == 1) {
            kit::command_error(interp, "%s: Improper combination of + or -", name);
        } else {
            kit::command_error(interp, "%s: Failed to decompose expression '%s'", name, stripped.c_str());
        }
        status = YAREL_ERROR;
    } else {
        char* out = nullptr;
        if (DecomposeExpression(work, &out, nullptr) == 0 && out != nullptr && out[0] != 0) {
            kit::set_result(interp, out);
        } else {
            kit::set_result(interp, "");
            status = YAREL_ERROR;
        }
        std::free(out);
    }
    std::free(work);
    fold_constants = saved;
    return status;
}

int yarelCommandExpr(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) return yarelArityError(interp, argc, argv);
    interp->last_code = 0;
    const char* name = argv[0];
    if (std::strcmp(name, "calc") == 0) {
        if (std::strcmp(argv[argc - 1], "-explain") == 0) return explain_expression(interp, argc, argv);
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    int kept_status = 0;
    if (run_compiled(interp, argc, argv, &kept_status)) return kept_status;
    // The words joined with single blanks, an empty word as "{}".
    std::string text;
    for (int i = 1; i < argc; i++) {
        if (i > 1) text.push_back(' ');
        if (argv[i][0] != 0) {
            text.append(argv[i], std::strlen(argv[i]));
        } else {
            text.append("{}", 2);
        }
    }
    if (run_kept_program(interp, text, &kept_status)) return kept_status;
    const std::string joined = text;
    // The pass leaves the text as it was when it fails, so the messages
    // below show the joined words.
    std::string& work = text;
    short pass = yarelExprApplyPrecedenceTo(work);
    if (pass != 0) {
        if (pass == 1) {
            kit::command_error(interp, "%s: Improper combination of + or - in '%s'", name, text.c_str());
        } else {
            kit::command_error(interp, "%s: Failed to decompose expression '%s'", name, text.c_str());
        }
        return YAREL_ERROR;
    }
    if (work.empty()) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    std::string value;
    bool has_value = false;
    int status = evaluate_recording(interp, joined, work, &value, &has_value);
    return finish_expr(interp, status, has_value, value);
}

int yarelCommandCalc(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) return YAREL_OK;
    const char* name = argv[0];
    std::string text;
    for (int i = 1; i < argc; i++) text += argv[i];
    for (char& c : text) {
        if (c == ',') c = ' ';
    }
    char* work = heap_copy(text);
    if (work == nullptr) return YAREL_ERROR;
    short pass = yarelExprApplyPrecedence(&work);
    if (pass != 0) {
        if (pass == 1) {
            yarelReportError(interp, "%s: (Runtime) Improper combination of + or - in '%s'\r\n", name, text.c_str());
        } else {
            yarelReportError(interp, "%s: (Runtime) Failed to decompose expression '%s'\r\n", name, text.c_str());
        }
        std::free(work);
        return YAREL_ERROR;
    }
    char* out = nullptr;
    int decomposed = DecomposeExpression(work, &out, nullptr);
    std::free(work);
    if (decomposed != 0) {
        yarelReportError(interp, "%s: (Runtime) Failed to decompose expression '%s'\r\n", name, text.c_str());
        std::free(out);
        return decomposed;
    }
    int status = YAREL_OK;
    if (out != nullptr && out[0] != 0) status = yarelEval(interp, out, 0);
    std::free(out);
    // A failing evaluation is passed on; return travels as success.
    return status == YAREL_RETURN ? YAREL_OK : status;
}

}  // namespace

void yarelMarkExprLentKeeping() { yarelMarkLentKeepingCommand(yarelCommandExpr); }

const yarelCommandSpec yarelExprCommands[] = {
    {"calc", yarelCommandCalc, 1, -1},
    {"expr", yarelCommandExpr, 2, -1},
    {nullptr, nullptr},
};
