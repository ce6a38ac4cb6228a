// The expression evaluator and the expr and calc commands (see
// expressions.h).
#include "interp/expressions.h"
#include "interp/process_state.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/expr_compile.h"
#include "interp/commands/math_functions.h"
#include "interp/commands/operators.h"
#include "interp/array_elements.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "interp/yarel.h"
#include "platform/runtime.h"
#include "support/strings.h"

using kit::frame_level;
using command_util::heap_copy;
using command_util::matching_close;
using command_util::is_ascii_alpha;
using command_util::is_ascii_digit;
using command_util::is_blank;

namespace {

// Numbers naming the checks in the "expr@" messages.
constexpr long kCheckMissingOperand = 1123;
constexpr long kCheckMissingUnary = 1124;
constexpr long kCheckSubExpression = 1125;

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

bool is_operand_char(char c) {
    return is_ascii_alpha(c) || is_ascii_digit(c) || c == '.' || c == '$' || c == '_' || c == ':';
}

std::string result_text(yarelInterp* interp) {
    return interp->result != nullptr ? std::string(interp->result) : std::string();
}

const char* status_name(int code) {
    return (code >= 0 && code <= 8) ? yarelStatusNames[code] : "Unhandled error";
}

char* eval_infix(yarelInterp* interp, const std::string& t, size_t& pos, int* err);

// One evaluation of an infix text: an operand stack, the operand being read
// and at most one pending operator.
struct InfixState {
    yarelInterp* interp;
    std::vector<std::string> stack;
    std::string pending;

    // Performs the pending operator when enough operands are there. Returns
    // false (with *err set) when the operator command ended the evaluation.
    bool perform(int* err) {
        if (pending.empty()) return true;
        if (pending == ",") {
            if (!stack.empty()) pending.clear();
            return true;
        }
        int arity = yarelExprOperatorArity(pending.c_str());
        bool done;
        if (arity == 1 && !stack.empty()) {
            std::string a = std::move(stack.back());
            stack.pop_back();
            std::string op = std::move(pending);
            pending.clear();
            const char* words[2] = {op.c_str(), a.c_str()};
            done = run_words(2, words, err);
        } else if (arity == 2 && stack.size() >= 2) {
            std::string b = std::move(stack.back());
            stack.pop_back();
            std::string a = std::move(stack.back());
            stack.pop_back();
            std::string op = std::move(pending);
            pending.clear();
            const char* words[3] = {op.c_str(), a.c_str(), b.c_str()};
            done = run_words(3, words, err);
        } else {
            return true;
        }
        return done;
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
char* decide_ternary(yarelInterp* interp, const std::string& t, size_t p, long cond, int* err) {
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
    return heap_copy(result_text(interp));
}

char* eval_infix(yarelInterp* interp, const std::string& t, size_t& pos, int* err) {
    DepthGuard guard;
    const int level = frame_level(interp);
    if (t.size() <= pos) {
        yarelReportError(interp, "expr: Empty expression at level %i in %s\r\n", level, yarelProcName(interp));
        *err = YAREL_ERROR;
        return nullptr;
    }
    if (infix_depth > kMaxGroupDepth) {
        yarelReportError(interp, "expr: Expression nested too deeply at level %i in %s\r\n", level,
                         yarelProcName(interp));
        *err = YAREL_ERROR;
        return nullptr;
    }
    InfixState state{interp, {}, {}};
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
                opnd += c;
                p++;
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
                if (!yarelIsFunct(opnd.c_str())) {
                    pos = n;
                    return nullptr;
                }
                std::string buffer = t;
                char* cursor = buffer.data() + p;
                char* value = yarelExprCallFunct(interp, opnd.c_str(), &cursor);
                opnd.clear();
                if (value == nullptr) {
                    // The function has reported its error; the expression fails.
                    *err = YAREL_ERROR;
                    pos = n;
                    return nullptr;
                }
                state.stack.emplace_back(value);
                std::free(value);
                p = static_cast<size_t>(cursor - buffer.data()) + 1;
                if (!state.perform(err)) return nullptr;
                continue;
            }
            state.stack.push_back(opnd);
            opnd.clear();
        } else if (c == '}') {
            state.stack.emplace_back("{}");
        }

        // A negative literal where an operand is due.
        if (c == '-' && (p + 1 >= n || t[p + 1] != '(') && (state.stack.empty() || !state.pending.empty()) &&
            state.stack.size() < 2) {
            size_t q = p + 1;
            while (q < n && std::strchr("0123456789.$abcdefghijklmnopqrstuvwxyz_", t[q]) != nullptr && t[q] != 0) {
                q++;
            }
            state.stack.push_back(t.substr(p, q - p));
            p = q;
            if (!state.perform(err)) return nullptr;
            continue;
        }

        if (!state.perform(err)) return nullptr;

        bool consumed = false;
        if (state.pending.empty()) {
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
                    yarelReportError(interp, "expr: Unhandled operator '%s' arity '%i' at level %i in %s\r\n", op,
                                     arity, level, yarelProcName(interp));
                    *err = YAREL_BREAK;
                    pos = n;
                    return nullptr;
                }
                state.pending = op;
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
                char* value = eval_infix(interp, group, gpos, &gerr);
                if (gerr != 0) {
                    std::free(value);
                    *err = gerr;
                    pos = n;
                    return nullptr;
                }
                if (value != nullptr) {
                    state.stack.emplace_back(value);
                    std::free(value);
                }
                p = end < n ? end + 1 : n;
            } else {
                p++;
            }
        }

        if (state.pending == "?" && !state.stack.empty()) {
            long cond = yarel_atol(state.stack.back().c_str());
            state.stack.pop_back();
            pos = n;
            return decide_ternary(interp, t, p, cond, err);
        }
    }

    // End of the text.
    pos = n;
    if (!opnd.empty()) state.stack.push_back(opnd);
    bool was_pending = !state.pending.empty();
    if (!state.perform(err)) return nullptr;
    if (!state.pending.empty()) {
        std::string op = state.pending;
        int arity = yarelExprOperatorArity(op.c_str());
        bool sign = op == "+" || op == "-";
        if (op == ",") {
            state.pending.clear();
        } else if (arity == 2 && state.stack.size() == 1 && sign) {
            std::string cmd = op + " 0 " + state.stack.back();
            state.stack.pop_back();
            if (!state.run(cmd, err)) return nullptr;
        } else if (arity == 1 && state.stack.empty() && (op[0] == '+' || op[0] == '-')) {
            if (!state.run(op + " 0", err)) return nullptr;
        } else if (arity == 1) {
            yarelReportError(interp, "expr@%li: Missing operand at '%s' (arity %li) in %s at level %i in %s\r\n",
                             kCheckMissingUnary, op.c_str(), 1L, yarelProcName(interp), level,
                             yarelProcName(interp));
            *err = 4;
            return nullptr;
        } else {
            yarelReportError(interp, "expr@%li: Missing operand at '%s' (arity %li) at level %i in %s\r\n",
                             kCheckMissingOperand, op.c_str(), static_cast<long>(arity), level,
                             yarelProcName(interp));
            *err = 4;
            return nullptr;
        }
    } else if (!was_pending && !state.stack.empty()) {
        yarelVar* var = yarelGetVar(interp, state.stack.back().c_str(), -1);
        if (var != nullptr && var->val != nullptr && var->val[0] != 0) state.stack.back() = var->val;
    }
    if (state.stack.empty()) return nullptr;
    std::string joined;
    for (size_t i = 0; i < state.stack.size(); i++) {
        if (i > 0) joined += ' ';
        joined += state.stack[i];
    }
    return heap_copy(joined);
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
    if (std::strchr("~^+-/*%&|<>=!?,", c) != nullptr) {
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
        } else if (d != 0 && std::strchr("+-&|<>=*", d) != nullptr) {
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
    if (std::strchr("-^+/*%&|<>=!", c) != nullptr) {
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
        yarelReportError(interp, "expr: Empty expression at level %i in %s\r\n", frame_level(interp),
                         yarelProcName(interp));
        *error = YAREL_ERROR;
        return nullptr;
    }
    std::string text(*cursor);
    size_t pos = 0;
    char* value = eval_infix(interp, text, pos, error);
    *cursor += pos;
    return value;
}

int yarelExprEval(yarelInterp* interp, const char* text, char** result) {
    if (result != nullptr) *result = nullptr;
    std::string t = text != nullptr ? text : "";
    std::string copy;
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
                copy += result_text(interp);
            } else {
                yarelReportError(interp, "expr@%li: Code %i (%s) returned from sub-expression '%s'\r\n",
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

    long opens = 0, closes = 0;
    for (char c : copy) {
        if (c == '(') opens++;
        if (c == ')') closes++;
    }
    if (opens != closes) {
        if (debug_on || opt_verbose) {
            long diff = opens > closes ? opens - closes : closes - opens;
            std::printf("expr: bracket mismatch: '%s' - %li too many ", copy.c_str(), diff);
            std::printf(closes > opens ? ")\n" : "(\n");
        }
        interp->last_code = YAREL_ERROR;
        return YAREL_ERROR;
    }

    int error = 0;
    char* cursor = copy.data();
    char* value = yarelExprEvalInfix(interp, &cursor, &error);
    if (result != nullptr) {
        *result = value;
    } else {
        std::free(value);
    }
    if (error != 0) {
        interp->last_code = YAREL_ERROR;
    } else if (interp->last_code == YAREL_OK && value == nullptr) {
        interp->last_code = YAREL_ERROR;
    }
    return interp->last_code;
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
            yarelReportError(interp, "%s: Improper combination of + or - at level %i in %s\r\n", name,
                             frame_level(interp), yarelProcName(interp));
        } else {
            yarelReportError(interp, "%s: Failed to decompose expression '%s' at level %i in %s\r\n", name,
                             stripped.c_str(), frame_level(interp), yarelProcName(interp));
        }
        status = YAREL_ERROR;
    } else {
        char* out = nullptr;
        if (DecomposeExpression(work, &out, nullptr) == 0 && out != nullptr && out[0] != 0) {
            yarelSetResult(interp, out, 0);
        } else {
            yarelSetResult(interp, "", 0);
            status = YAREL_ERROR;
        }
        std::free(out);
    }
    std::free(work);
    fold_constants = saved;
    return status;
}

}  // namespace

int yarelCommandExpr(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) return yarelArityError(interp, argc, argv);
    interp->last_code = 0;
    const char* name = argv[0];
    if (std::strcmp(name, "calc") == 0) {
        if (std::strcmp(argv[argc - 1], "-explain") == 0) return explain_expression(interp, argc, argv);
        yarelSetResult(interp, "", 0);
        return YAREL_OK;
    }
    std::string text;
    for (int i = 1; i < argc; i++) {
        if (i > 1) text += ' ';
        text += argv[i][0] != 0 ? argv[i] : "{}";
    }
    char* work = heap_copy(text);
    if (work == nullptr) return YAREL_ERROR;
    short pass = yarelExprApplyPrecedence(&work);
    if (pass != 0) {
        if (pass == 1) {
            yarelReportError(interp, "%s: Improper combination of + or - in '%s' at level %i in %s\r\n", name,
                             text.c_str(), frame_level(interp), yarelProcName(interp));
        } else {
            yarelReportError(interp, "%s: Failed to decompose expression '%s' at level %i in %s\r\n", name,
                             text.c_str(), frame_level(interp), yarelProcName(interp));
        }
        std::free(work);
        return YAREL_ERROR;
    }
    if (work[0] == 0) {
        std::free(work);
        yarelSetResult(interp, "", 0);
        return YAREL_OK;
    }
    char* value = nullptr;
    int status = yarelExprEval(interp, work, &value);
    std::free(work);
    if ((status == YAREL_OK || status == YAREL_RETURN) && value != nullptr) {
        if (value[0] != 0) yarelSetResult(interp, value, 0);
        std::free(value);
        return status;
    }
    std::free(value);
    yarelSetResult(interp, "Error found in expr. Check expression arguments", 0);
    return YAREL_ERROR;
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

const yarelCommandSpec yarelExprCommands[] = {
    {"calc", yarelCommandCalc},
    {"expr", yarelCommandExpr},
    {nullptr, nullptr},
};
