// `if` and `switch`. Both receive their words already substituted; the
// conditions and bodies arrive as text and are run here. While the
// expression option is off a condition is itself a script whose result is
// tested; while it is on, conditions go through the expression evaluator.
#include "interp/commands/conditions.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/eval.h"
#include "interp/expressions.h"
#include "interp/interp_state.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "platform/runtime.h"
#include "support/heap_strings.h"
#include "support/numbers.h"
#include "support/strings.h"

using command_util::is_ascii_digit;
using kit::equals_nocase;

namespace {


// Truth of a condition run as a script: its result read as a real.
int condition_by_script(yarelInterp* interp, const char* cond, bool* truth) {
    int st = yarelEval(interp, cond, 0);
    if (st != 0) return st;
    const char* r = interp->result;
    if (r && (r[0] == '0' || r[0] == '1') && r[1] == '\0') {
        *truth = r[0] == '1';  // the usual answer of a test, read as a real would be
        return 0;
    }
    *truth = r != nullptr && kit::read_atof(r) != 0.0;
    return 0;
}

// Truth of a condition given to the expression evaluator as it stands.
int condition_by_expression(yarelInterp* interp, const char* text, bool* truth) {
    char* value = nullptr;
    int st = yarelExprEval(interp, text, &value);
    *truth = st == 0 && value != nullptr && kit::read_atof(value) != 0.0;
    free(value);
    return st;
}

// The first condition of `if` with the expression option on: trimmed, its
// line ends removed, its words substituted (words-only evaluation), and the
// substituted text evaluated as an expression.
int first_condition_by_expression(yarelInterp* interp, const char* cond, bool* truth) {
    std::string text = cond ? cond : "";
    size_t begin = 0;
    while (begin < text.size() && strchr("\r\n\t ", text[begin])) ++begin;
    size_t end = text.size();
    while (end > begin && strchr("\r\n\t ", text[end - 1])) --end;
    std::string trimmed;
    for (size_t i = begin; i < end; ++i)
        if (text[i] != '\r' && text[i] != '\n') trimmed += text[i];
    int st = yarelEval(interp, trimmed.c_str(), 1);
    if (st != 0) return st;
    *truth = false;
    std::string words = yarelResultText(interp);
    if (words.empty()) return 0;
    return condition_by_expression(interp, words.c_str(), truth);
}

// Copies a vector of words into a new string array for argv_free.
int to_string_array(const std::vector<std::string>& words, char*** out) {
    if (words.empty()) return 0;
    char** arr = (char**)calloc(words.size(), sizeof(char*));
    if (!arr) return 0;
    for (size_t i = 0; i < words.size(); ++i) {
        arr[i] = strdup(words[i].c_str());
        if (!arr[i]) {
            argv_free(&arr, (int)i);
            return 0;
        }
    }
    *out = arr;
    return (int)words.size();
}

// Comparison of a pattern text with the switch value: reals when either is
// a real-number text, 64-bit integers when both are integer texts, else the
// texts themselves (exactly, ignoring ASCII case, or as a wildcard).
bool switch_match(const char* text, const char* value, bool glob, bool nocase) {
    if (is_float_string(text) || is_float_string(value))
        return kit::read_atof(text) == kit::read_atof(value);
    if (is_integer_string(text) && is_integer_string(value))
        return kit::read_atoi64(text) == kit::read_atoi64(value);
    if (!glob) return strcmp(text, value) == 0 || (nocase && equals_nocase(text, value));
    return wildcard_match(value, text, nocase ? 1 : 0) != 0;
}

}  // namespace

int yarelSplitSwitchBody(const char* text, char*** out) {
    if (!out || *out) return 0;
    if (!text) return 0;
    std::vector<std::string> words;
    const char* p = text;
    while (*p) {
        if (is_blank_char(*p)) {
            ++p;
            continue;
        }
        std::string word;
        if (*p == '{') {
            int depth = 1;
            const char* q = p + 1;
            while (*q) {
                if (*q == '{') ++depth;
                else if (*q == '}' && --depth == 0) break;
                ++q;
            }
            word.assign(p + 1, (size_t)(q - p - 1));
            p = *q ? q + 1 : q;  // the next word may start right after the brace
        } else if (*p == '"') {
            const char* q = p + 1;
            while (*q && !(*q == '"' && q[-1] != '\\')) ++q;
            word.assign(p + 1, (size_t)(q - p - 1));
            p = *q ? q + 1 : q;
            while (*p && !is_blank_char(*p)) {
                if (*p == '"' && (p[1] == '\0' || p[1] == ' ' || p[1] == '\t')) {
                    ++p;
                    continue;
                }
                word += *p++;
            }
        } else if (*p == '[') {
            int depth = 0;
            const char* q = p;
            while (*q) {
                if (*q == '[') ++depth;
                else if (*q == ']' && --depth == 0) break;
                ++q;
            }
            if (*q) ++q;
            word.assign(p, (size_t)(q - p));
            p = q;
            while (*p && !is_blank_char(*p)) word += *p++;
        } else {
            while (*p && !is_blank_char(*p)) word += *p++;
        }
        words.push_back(word.empty() ? std::string("{}") : word);
    }
    return to_string_array(words, out);
}

namespace {

int yarelCommandIf(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 3 || argc == 4 || argc == 7) return yarelArityError(interp, argc, argv);
    bool truth = false;
    int st = opt_flow_by_eval ? condition_by_script(interp, argv[1], &truth)
                              : first_condition_by_expression(interp, argv[1], &truth);
    if (st != 0) return st;
    if (truth) return yarelEval(interp, argv[2], 0);
    if (argc == 3) return 0;
    bool has_else = equals_nocase(argv[argc - 2], "else");
    int end = has_else ? argc - 2 : argc;
    for (int i = 3; i < end; i += 3) {
        // A clause needs the word, its condition and its body; a clause cut
        // short at the end of the words is the same fault as a wrong word.
        if (!equals_nocase(argv[i], "elseif") || i + 2 >= argc) {
            printf("%s: expected 'elseif' / 'else': found '%s' as arg %i...\r\n", argv[0], argv[i], i);
            fflush(stdout);
            return 1;
        }
        st = opt_flow_by_eval ? condition_by_script(interp, argv[i + 1], &truth)
                              : condition_by_expression(interp, argv[i + 1], &truth);
        if (st != 0) return st;
        if (truth) return yarelEval(interp, argv[i + 2], 0);
    }
    if (has_else) return yarelEval(interp, argv[argc - 1], 0);
    return 0;
}

int yarelCommandSwitch(yarelInterp* interp, int argc, char** argv, void*) {
    bool glob = false, nocase = false, by_expr = false;
    std::vector<const char*> plain;
    // -glob, -exact and -eval override one another in their order, and the
    // other words keep theirs, so the words are scanned by hand.
    for (int i = 1; i < argc; ++i) {
        const char* w = argv[i];
        if (strcmp(w, "--") == 0) continue;
        if (strcmp(w, "-glob") == 0) {
            glob = true;
            by_expr = false;
        } else if (strcmp(w, "-nocase") == 0) {
            nocase = true;
        } else if (strcmp(w, "-exact") == 0) {
            glob = false;
            by_expr = false;
        } else if (strcmp(w, "-eval") == 0) {
            by_expr = true;
            glob = false;
        } else {
            plain.push_back(w);
        }
    }

    std::vector<std::string> items;
    if (plain.size() > 2) {
        if ((plain.size() - 1) % 2 != 0) return yarelArityError(interp, argc, argv);
        for (size_t i = 1; i < plain.size(); ++i) items.emplace_back(plain[i]);
    } else if (plain.size() == 2) {
        char** words = nullptr;
        int n = yarelSplitSwitchBody(plain[1], &words);
        for (int i = 0; i < n; ++i) items.emplace_back(words[i] ? words[i] : "{}");
        argv_free(&words, n);
    } else {
        yarelSetResult(interp, nullptr, 0);
        return kit::command_error(interp, "switch: Invalid argument count");
    }
    const std::string value = plain[0];
    set_var(interp, "this", value.c_str(), -1);

    if (items.size() % 2 != 0) {
        return kit::command_error(interp, "%s: Error: Odd number of switch argument pairs (%d)", argv[0],
                                  (int)items.size());
    }

    auto run_body = [&](const std::string& body) {
        int st = 0;
        if (body != "{}") st = yarelEval(interp, body.c_str(), 0);
        if ((interp->last_code != 0 || interp->result == nullptr) && !value.empty())
            kit::set_result(interp, value);
        return st == 2 ? 0 : st;
    };

    const size_t pairs = items.size() / 2;
    bool fall_through = false;
    for (size_t k = 0; k < pairs; ++k) {
        std::string& pattern = items[2 * k];
        const std::string& body = items[2 * k + 1];
        if (equals_nocase(pattern.c_str(), "default")) {
            if (k + 1 != pairs) {
                kit::set_result(interp, "");
                // This report ends with a bare line feed.
                return kit::command_error_lf(interp, "switch: default statement must appear last");
            }
            if (body.empty() || body == "{}") {
                kit::set_result(interp, "");
                return 0;
            }
            return run_body(body);
        }

        bool have_text = true;
        std::string text;
        if (glob) {
            text = pattern;
        } else if (pattern.size() > 1 && pattern[0] == '$') {
            yarelVar* var = yarelGetVar(interp, pattern.c_str() + 1, -1);
            if (var && var->val) text = var->val;
            else have_text = false;
        } else if (body == "-") {
            // Fall-through by name: a pattern equal to the value hands the
            // value on to the next pair's pattern, which then matches.
            if (pattern == value && k + 1 < pairs) items[2 * (k + 1)] = value;
            continue;
        } else if (by_expr) {
            char* result = nullptr;
            int st = yarelExprEval(interp, pattern.c_str(), &result);
            if (st == 1) {
                free(result);
                return 1;
            }
            if (result) text = result;
            else have_text = false;
            free(result);
        } else {
            text = pattern;
        }

        if (!have_text || text.empty() || interp->last_code != 0) continue;
        bool matched = fall_through || switch_match(text.c_str(), value.c_str(), glob, nocase);
        if (!matched) continue;
        if (body == "-") {
            fall_through = true;
            continue;
        }
        return run_body(body);
    }

    kit::set_result(interp, "");
    return kit::command_error(interp, "switch: No matching case for '%s'", value.c_str());
}

}  // namespace

const yarelCommandSpec yarelConditionCommands[] = {
    {"if", yarelCommandIf, 3, -1},
    {"switch", yarelCommandSwitch, 3, -1},
    {nullptr, nullptr},
};
