// The precedence pass and the decomposition of infix expressions (see
// expr_compile.h).
#include "interp/expr_compile.h"
#include "interp/process_state.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/expressions.h"
#include "interp/interp_layer_state.h"
#include "interp/commands/math_functions.h"
#include "interp/array_elements.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "interp/yarel.h"
#include "interp/digit_runs.h"
#include "support/strings.h"

using kit::equals_nocase;
using kit::frame_level;
using command_util::heap_copy;
using command_util::matching_close;
using command_util::is_ascii_alpha;
using command_util::is_ascii_digit;
using command_util::is_blank;

int16_t& fold_constants = yarelProcess.fold_constants;

namespace {

// Numbers naming the checks in the messages of these passes.
constexpr int32_t kCheckGroup = 2411;
constexpr int32_t kCheckPrefixGroup = 2412;
constexpr int32_t kCheckInterpreter = 2413;

// Deepest nesting the passes follow.
constexpr int kMaxDepth = 500;

bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
// ---- The precedence pass ----

enum class Kind { Blank, Operand, Operator, Open, Close };

struct Token {
    Kind kind;
    std::string text;
};

bool has_sign_run(const std::string& t) {
    int run = 0;
    for (char c : t) {
        run = (c == '+' || c == '-') ? run + 1 : 0;
        if (run > 2) return true;
    }
    return false;
}

// Wraps the operands of && and ||: a && b || c becomes ((a )&&( b ))||( c).
std::string wrap_logical(const std::string& t) {
    std::string out;
    int open = 0;
    for (size_t i = 0; i < t.size(); i++) {
        if (i + 1 < t.size() && ((t[i] == '&' && t[i + 1] == '&') || (t[i] == '|' && t[i + 1] == '|'))) {
            std::string collected = out + std::string(static_cast<size_t>(open), ')');
            out = "(" + collected + ")" + t.substr(i, 2) + "(";
            open = 1;
            i++;
        } else {
            out += t[i] == '\t' ? ' ' : t[i];
        }
    }
    out += std::string(static_cast<size_t>(open), ')');
    return out;
}

bool is_operand_run_char(char c) { return is_ascii_alnum(c) || c == '.' || c == '$' || c == '_' || c == ':'; }

int apply_precedence(std::string& text, int depth);

// Cuts the text into tokens; 0, or the failure of a group.
int tokenize(const std::string& t, std::vector<Token>& tokens, int depth) {
    const size_t n = t.size();
    bool expect = true;
    size_t i = 0;
    while (i < n) {
        char c = t[i];
        char d = i + 1 < n ? t[i + 1] : '\0';
        if (is_blank(c)) {
            size_t j = i;
            while (j < n && is_blank(t[j])) j++;
            tokens.push_back({Kind::Blank, std::string(j - i, ' ')});
            i = j;
            continue;
        }
        if (c == '[' || c == '{') {
            size_t j = matching_close(t, i, c, c == '[' ? ']' : '}');
            size_t end = j == std::string::npos ? n : j + 1;
            tokens.push_back({Kind::Operand, t.substr(i, end - i)});
            expect = false;
            i = end;
            continue;
        }
        if (c == '(') {
            size_t j = matching_close(t, i, '(', ')');
            if (j == std::string::npos) {
                i++;
                continue;
            }
            std::string group = t.substr(i + 1, j - i - 1);
            int failed = apply_precedence(group, depth + 1);
            if (failed != 0) {
                if (failed == 1) std::printf("aop@%d: FATAL: Invalid +/- combination in '%s'\r\n", kCheckGroup, group.c_str());
                return failed;
            }
            if (!tokens.empty() && tokens.back().kind == Kind::Operand && is_ascii_alpha(tokens.back().text[0])) {
                tokens.back().text += "(" + group + ")";
            } else if (yarelExprIsGrouped(group.c_str())) {
                tokens.push_back({Kind::Operand, "(" + group + ")"});
            } else {
                tokens.push_back({Kind::Open, "("});
                tokens.push_back({Kind::Operand, group});
                tokens.push_back({Kind::Close, ")"});
            }
            expect = false;
            i = j + 1;
            continue;
        }
        if (is_ascii_alnum(c) || c == '$' || c == ':' || (c == '.' && is_ascii_alnum(d))) {
            size_t j = i;
            while (j < n && is_operand_run_char(t[j])) j++;
            tokens.push_back({Kind::Operand, t.substr(i, j - i)});
            expect = false;
            i = j;
            continue;
        }
        if (expect && (c == '+' || c == '-') && (is_ascii_alnum(d) || d == '$')) {
            size_t j = i + 1;
            while (j < n && is_operand_run_char(t[j])) j++;
            std::string operand = (c == '-' ? "-" : "") + t.substr(i + 1, j - i - 1);
            tokens.push_back({Kind::Operand, operand});
            expect = false;
            i = j;
            continue;
        }
        if ((c == '*' && d == '*') || (c == '<' && d == '<') || (c == '>' && d == '>') || (c == '&' && d == '&') ||
            (c == '|' && d == '|') || (char_in_set(c, "+-*/^%&|!><") && d == '=')) {
            tokens.push_back({Kind::Operator, t.substr(i, 2)});
            expect = true;
            i += 2;
            continue;
        }
        if (char_in_set(c, "+-*/&|^%><!=,?~")) {  // "~" too: dropping it would change the value
            tokens.push_back({Kind::Operator, std::string(1, c)});
            expect = true;
            i++;
            continue;
        }
        i++;  // a stray ")", a double quote or another character is dropped
    }
    return 0;
}

bool is_sign_token(const Token& t) { return t.kind == Kind::Operator && (t.text == "+" || t.text == "-"); }

// A comma separates arguments: products never reach across it, so it closes
// and bounds the groups like a sign does.
bool is_group_boundary(const Token& t) { return is_sign_token(t) || (t.kind == Kind::Operator && t.text == ","); }

bool is_product_token(const Token& t) {
    return t.kind == Kind::Operator && (t.text == "*" || t.text == "/" || t.text == "**");
}

// Writes the tokens again, opening a parenthesis before the left operand of
// each product that follows a + or - at the same depth.
std::string write_grouped(const std::vector<Token>& tokens) {
    std::vector<Token> out;
    out.reserve(tokens.size() + 8);
    int inserted = 0;
    bool in_group = false;
    auto close_all = [&]() {
        for (; inserted > 0; inserted--) out.push_back({Kind::Close, ")"});
    };
    for (const Token& tok : tokens) {
        if (is_group_boundary(tok)) {
            close_all();
            in_group = false;
        } else if (is_product_token(tok)) {
            if (!in_group) {
                in_group = true;
                int depth = 0;
                for (size_t k = out.size(); k > 0; k--) {
                    const Token& w = out[k - 1];
                    if (w.kind == Kind::Close) {
                        depth++;
                    } else if (w.kind == Kind::Open) {
                        if (depth == 0) break;
                        depth--;
                    } else if (depth == 0 && is_group_boundary(w)) {
                        out.insert(out.begin() + static_cast<long>(k), Token{Kind::Open, "("});
                        inserted++;
                        break;
                    }
                }
            }
        } else if (tok.kind != Kind::Operand) {
            in_group = false;
        }
        out.push_back(tok);
    }
    close_all();
    size_t length = 0;
    for (const Token& tok : out) length += tok.text.size();
    std::string text;
    text.reserve(length);
    for (const Token& tok : out) text += tok.text;
    return text;
}

int apply_precedence(std::string& text, int depth) {
    if (text.find_first_of("+-&|") == std::string::npos) return 0;
    if (has_sign_run(text)) return 1;
    if (depth > kMaxDepth) return 2;
    std::string t = text;
    if (t.find("&&") != std::string::npos || t.find("||") != std::string::npos) t = wrap_logical(t);
    std::vector<Token> tokens;
    tokens.reserve(16 + t.size() / 2);
    int failed = tokenize(t, tokens, depth);
    if (failed != 0) return failed;
    std::string written = write_grouped(tokens);
    if (!tokens.empty()) {
        const std::string& first = tokens.front().text;
        if (first == "-" ||
            (first.size() > 1 && first[0] == '-' && (is_ascii_alnum(first[1]) || first[1] == '('))) {
            written = "0" + written;
        }
    }
    text = written;
    return 0;
}

// ---- The decomposition ----

struct PrefixToken {
    std::string text;
    bool is_operator;
};

int decompose(const std::string& input, std::string& out, KeyList* passed_on, int depth);

// Folds a constant prefix text to its value on the current interpreter.
int fold(std::string& prefix) {
    if (!fold_constants || prefix.empty() || !yarelExprIsConstant(prefix.c_str())) return 0;
    yarelInterp* interp = _pglobal_interp;
    if (interp == nullptr || interp->commands == nullptr) {
        std::printf("DecomposeExpression@%d: FATAL Interpreter not intialised (0x%" PRIxPTR ")\r\n", kCheckInterpreter,
                    reinterpret_cast<uintptr_t>(interp));
        return 1;
    }
    int status = yarelEval(interp, prefix.c_str(), 0);
    if (status != YAREL_OK && status != YAREL_RETURN) {
        yarelReportError(interp, "DecomposeExpression: Error %i: while optimising '%s' (Check /NEO /NES)\r\n", status,
                         prefix.c_str());
        return 1;
    }
    prefix = interp->result != nullptr ? interp->result : "";
    return 0;
}

int decompose_pieces(const std::string& input, std::string& out, KeyList* passed_on, int depth) {
    char** pieces = nullptr;
    int count = yarelExprSplitTopLevel(input.c_str(), &pieces, ',');
    std::string joined;
    for (int k = 0; k < count; k++) {
        std::string piece_out;
        if (decompose(pieces[k], piece_out, passed_on, depth + 1) == 0 && !piece_out.empty()) {
            if (!joined.empty()) joined += ' ';
            joined += piece_out;
        }
        std::free(pieces[k]);
    }
    std::free(pieces);
    out = joined;
    return 0;
}

int decompose(const std::string& input, std::string& out, KeyList* passed_on, int depth) {
    out.clear();
    if (input.empty()) return 0;
    yarelInterp* interp = _pglobal_interp;
    if (depth > kMaxDepth) {
        kit::command_error(interp, "decompose_expression: Expression nested too deeply");
        return 1;
    }
    if (yarelExprHasTopLevelComma(input.c_str())) return decompose_pieces(input, out, passed_on, depth);

    std::string t = input;
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    const size_t n = t.size();
    std::vector<PrefixToken> list;
    auto place = [&](const std::string& operand) {
        if (!list.empty()) {
            PrefixToken last = list.back();
            list.pop_back();
            list.push_back({operand, false});
            list.push_back(last);
        } else {
            list.push_back({operand, false});
        }
    };
    bool expect = true;
    bool ternary_open = false;
    size_t i = 0;
    while (i < n) {
        char c = t[i];
        if (is_blank(c)) {  // a
            i++;
            continue;
        }
        if (c == '[') {  // b
            size_t j = matching_close(t, i, '[', ']');
            if (j == std::string::npos) return 1;
            std::string cmd = t.substr(i, j - i + 1);
            if (expect) {
                place(cmd);
            } else {
                list.push_back({cmd, false});
            }
            expect = false;
            i = j + 1;
            continue;
        }
        if (expect) {  // c
            size_t k = t.find('(', i);
            if (k != std::string::npos && k > i && yarelIsFunct(t.substr(i, k - i).c_str())) {
                std::string name = t.substr(i, k - i);
                size_t j = matching_close(t, k, '(', ')');
                if (j == std::string::npos) return 1;
                std::string inner = t.substr(k + 1, j - k - 1);
                size_t lead = inner.find_first_not_of(" \t");
                inner = lead == std::string::npos ? std::string() : inner.substr(lead);
                std::string form;
                if (decompose(inner, form, passed_on, depth + 1) != 0) form.clear();
                place("[funct " + name + " " + form + "]");
                expect = false;
                i = j + 1;
                continue;
            }
        }
        if (c == '{') {  // d
            size_t j = matching_close(t, i, '{', '}');
            size_t end = j == std::string::npos ? n : j + 1;
            place(t.substr(i, end - i));
            expect = false;
            i = end;
            continue;
        }
        if (expect && (is_ascii_alpha(c) || char_in_set(c, "+-.0123456789$_"))) {  // e
            std::string operand = c == '+' ? "" : std::string(1, c);
            size_t j = i + 1;
            while (j < n && (is_ascii_alpha(t[j]) || char_in_set(t[j], ".0123456789$:_"))) operand += t[j++];
            i = j;
            if (operand.empty()) continue;
            if (j < n && t[j] == '(') {
                size_t q = matching_close(t, j, '(', ')');
                std::string group = q == std::string::npos ? t.substr(j + 1) : t.substr(j + 1, q - j - 1);
                std::string form;
                if (q == std::string::npos || decompose(group, form, passed_on, depth + 1) != 0) {
                    std::printf("MPP: Fatal error processing '%s' at line %d (code %i)\r\n", group.c_str(),
                                kCheckPrefixGroup, 1);
                    std::printf("MPP: Result was '%s'\r\n", form.c_str());
                    return 1;
                }
                operand += "(" + form + ")";
                i = q + 1;
            }
            place(operand);
            expect = false;
            continue;
        }
        char op[8];
        int length = 0;
        if (yarelExprGetOperator(t.c_str() + i, op, &length) != nullptr && length > 0) {  // f
            int arity = yarelExprOperatorArity(op);
            if (arity < 1 || arity > 3) return 1;
            if (std::strcmp(op, "?") == 0) ternary_open = true;
            list.push_back({op, true});
            expect = true;
            i += static_cast<size_t>(length);
            continue;
        }
        if (!expect && (is_ascii_alpha(c) || char_in_set(c, ".0123456789$:_"))) {  // g
            size_t j = i;
            while (j < n && (is_ascii_alpha(t[j]) || char_in_set(t[j], ".0123456789$:_"))) j++;
            std::string operand = t.substr(i, j - i);
            i = j;
            if (ternary_open && operand == ":") {
                ternary_open = false;
            } else {
                place(operand);
            }
            continue;
        }
        if (c == '(') {  // h
            size_t j = matching_close(t, i, '(', ')');
            if (j == std::string::npos) return 1;
            std::string form;
            if (decompose(t.substr(i + 1, j - i - 1), form, passed_on, depth + 1) == 0 && !form.empty()) {
                place(form);
            }
            expect = false;
            i = j + 1;
            continue;
        }
        i++;  // i: anything else, the preprocessor's 0x05 included
    }

    // Prefix form through an operand stack.
    std::vector<std::string> stack;
    int unmatched = 0;
    for (size_t idx = 0; idx < list.size(); idx++) {
        const PrefixToken& tok = list[idx];
        if (!tok.is_operator) {
            stack.push_back(tok.text);
            continue;
        }
        size_t k = static_cast<size_t>(yarelExprOperatorArity(tok.text.c_str()));
        if (list.size() < k) {
            if (opt_verbose || debug_on) {
                // The decomposition fails (status 1 for the caller) instead
                // of ending the process.
                yarelReportError(interp, "%s: Mismatched arguments\n", "decompose_expression");
                return 1;
            }
            continue;
        }
        if (stack.size() >= k) {
            std::string cmd = "[" + tok.text;
            for (size_t q = stack.size() - k; q < stack.size(); q++) cmd += " " + stack[q];
            cmd += "]";
            if (k == 1 && idx != 0) cmd += " ";
            stack.resize(stack.size() - k);
            stack.push_back(cmd);
        } else if (k == 2 || k == 3) {
            unmatched++;
        }
    }
    // Each item left on the stack is folded on its own, so that constant
    // operands standing side by side (the arguments of a call) stay apart.
    std::string prefix;
    for (size_t q = stack.size(); q > 0; q--) {
        std::string item = stack[q - 1];
        if (fold(item) != 0) return 1;
        if (!prefix.empty()) prefix += ' ';
        prefix += item;
    }
    prefix += std::string(static_cast<size_t>(unmatched), ']');
    out = prefix;
    return 0;
}

}  // namespace

namespace {

// The precedence pass only copies runs of decimal digits (operands, or text
// inside brackets and braces): it reads a digit like any other operand
// character and never looks at which digit it is. So texts that differ only
// in their digit runs (expr $i * 2 + 1 for every $i) come out the same but
// for those runs, and one pass serves them all: the shape of a text is the
// text with every digit run written as "0", and the result for a shape is
// kept with its runs written the same way. A result is kept only when its
// digit runs are exactly the text's, in order (the pass may put a 0 in
// front of a leading minus, or run two operands together), and only for
// texts the pass accepted.
using ShapeEntry = yarelShapeEntry;
constexpr size_t kShapeSlots = YAREL_SHAPE_SLOTS;
constexpr size_t kShapeTextLimit = 512;
ShapeEntry (&shape_cache)[kShapeSlots] = yarelInterpLayer.expr.shape_cache;

// The digit runs of a text (start, length), at most kMaxRuns of them.
constexpr size_t kMaxRuns = 64;
using Runs = DigitRuns<kMaxRuns>;

// False when the text holds more runs than are kept.
bool digit_runs(const std::string& t, Runs& runs) {
    return scan_digit_runs(t.data(), t.size(), runs, nullptr, [](char) { return true; });
}

void with_runs_as_zero(const std::string& t, const Runs& runs, std::string& out) {
    out.clear();
    out.reserve(t.size());
    size_t at = 0;
    for (size_t k = 0; k < runs.count; k++) {
        out.append(t, at, runs.start[k] - at);
        out += '0';
        at = runs.start[k] + runs.length[k];
    }
    out.append(t, at, std::string::npos);
}

// One pass for the cache's key: false when the text holds none of "+-&|"
// (the pass leaves it as it is) or more digit runs than are kept; else the
// runs, and the shape (as with_runs_as_zero writes it).
bool shape_of(const std::string& t, Runs& runs, std::string& shape) {
    bool sign_or_logic = false;
    const bool scanned = scan_digit_runs(t.data(), t.size(), runs, &shape, [&sign_or_logic](char c) {
        if (c == '+' || c == '-' || c == '&' || c == '|') sign_or_logic = true;
        return true;
    });
    return scanned && sign_or_logic;
}

size_t shape_slot(const std::string& shape) {
    uint32_t h = 2166136261u;
    for (unsigned char c : shape) h = (h ^ c) * 16777619u;
    return h % kShapeSlots;
}

// The result for text t from the kept result of its shape: the kept digit
// runs (each a single "0") replaced by t's runs in order; false when they
// do not pair off.
bool fill_in(const std::string& kept, const std::string& t, const Runs& runs, std::string& out) {
    out.clear();
    out.reserve(kept.size() + t.size());
    size_t k = 0;
    const size_t n = kept.size();
    const char* d = kept.data();
    size_t from = 0;  // start of the plain characters not yet copied
    for (size_t i = 0; i < n; i++) {
        const char c = d[i];
        if (!is_ascii_digit(c)) continue;
        if (c != '0' || (i + 1 < n && is_ascii_digit(d[i + 1])) || k == runs.count) return false;
        out.append(d + from, i - from);
        out.append(t, runs.start[k], runs.length[k]);
        from = i + 1;
        k++;
    }
    out.append(d + from, n - from);
    return k == runs.count;
}

}  // namespace

short yarelExprApplyPrecedenceTo(std::string& t) {
    Runs runs;
    // Scratch texts kept from call to call (the pass runs no script, so it
    // never runs inside itself); kept texts are at most kShapeTextLimit long.
    std::string& shape = yarelInterpLayer.expr.precedence_shape;
    std::string& filled = yarelInterpLayer.expr.precedence_filled;
    ShapeEntry* entry = nullptr;
    if (t.size() <= kShapeTextLimit && shape_of(t, runs, shape)) {
        entry = &shape_cache[shape_slot(shape)];
        if (entry->shape == shape) {
            if (entry->unchanged) return 0;
            if (fill_in(entry->result, t, runs, filled)) {
                t.swap(filled);
                return 0;
            }
        }
    }
    const std::string input = entry ? t : std::string();
    int failed = apply_precedence(t, 0);
    if (failed != 0) return static_cast<short>(failed);  // t is left as it was
    if (entry) {
        Runs out_runs;
        bool pairs = digit_runs(t, out_runs) && out_runs.count == runs.count;
        for (size_t k = 0; pairs && k < runs.count; k++) {
            pairs = out_runs.length[k] == runs.length[k] &&
                    t.compare(out_runs.start[k], out_runs.length[k], input, runs.start[k], runs.length[k]) == 0;
        }
        if (pairs) {
            entry->shape = shape;
            with_runs_as_zero(t, out_runs, entry->result);
            entry->unchanged = entry->result == entry->shape;
        }
    }
    return 0;
}

short yarelExprApplyPrecedence(char** text) {
    if (text == nullptr || *text == nullptr) return 0;
    std::string t = *text;
    short failed = yarelExprApplyPrecedenceTo(t);
    if (failed != 0) return failed;
    char* fresh = heap_copy(t);
    if (fresh == nullptr) return 2;
    std::free(*text);
    *text = fresh;
    return 0;
}

int DecomposeExpression(const char* text, char** out, KeyList* passed_on) {
    if (out == nullptr) return 1;
    if (text == nullptr || text[0] == 0 || *out != nullptr) return 0;
    std::string result;
    if (decompose(text, result, passed_on, 0) != 0) return 1;
    if (!result.empty()) *out = heap_copy(result);
    return 0;
}

int yarelExprIsGrouped(const char* text) {
    if (text == nullptr) return 0;
    const char* open = std::strchr(text, '(');
    if (open == nullptr) return 0;
    for (const char* p = open; *p != 0; p++) {
        if (*p == ')' && p[1] != ')' && p[1] != 0) return 0;
    }
    return 1;
}

int yarelExprHasTopLevelComma(const char* text) {
    if (text == nullptr) return 0;
    int depth = 0;
    for (const char* p = text; *p != 0; p++) {
        if (*p == '(') depth++;
        if (*p == ')') depth--;
        if (*p == ',' && depth == 0) return 1;
    }
    return 0;
}

int yarelExprSplitTopLevel(const char* text, char*** pieces, char separator) {
    if (pieces == nullptr) return 0;
    *pieces = nullptr;
    if (text == nullptr) return 0;
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    for (const char* p = text; *p != 0; p++) {
        if (*p == '(') depth++;
        if (*p == ')') depth--;
        if (*p == separator && depth == 0) {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty()) parts.push_back(current);
    if (parts.empty()) return 0;
    char** array = static_cast<char**>(std::malloc(parts.size() * sizeof(char*)));
    if (array == nullptr) return 0;
    for (size_t k = 0; k < parts.size(); k++) array[k] = heap_copy(parts[k]);
    *pieces = array;
    return static_cast<int>(parts.size());
}

int yarelExprIsConstant(const char* text) {
    if (text == nullptr) return 0;
    static const char kConstantChars[] = "01234567890.+-/*^()[]~!&|%<>()=?\t ";
    const char* p = text;
    while (*p != 0) {
        if (std::strncmp(p, "funct ", 6) == 0) {
            p += 6;
            const char* start = p;
            while (*p != 0 && *p != ' ' && *p != '\t') p++;
            std::string name(start, static_cast<size_t>(p - start));
            if (equals_nocase(name, "rand") || equals_nocase(name, "rnd") || equals_nocase(name, "srand")) return 0;
            continue;
        }
        if (std::strchr(kConstantChars, *p) == nullptr) return 0;
        p++;
    }
    return 1;
}
