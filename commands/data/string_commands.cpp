// The `string` command and the small character commands.
//
// Texts are byte strings and positions count bytes. Case and character
// classes are those of the runtime's C locale: only A-Z and a-z change case,
// and bytes above 127 are no letter, digit or white space.
#include "commands/data/string_commands.h"

#include "commands/data/encoding_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "commands/data/text_overwrite_commands.h"
#include "commands/data/text_search_commands.h"
#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/value_cache.h"
#include "interp/variables.h"
#include "support/numbers.h"
#include "support/strings.h"

namespace {

void lower_in_place(char* s) {
    for (; *s; ++s) *s = to_lower_ascii(*s);
}

void upper_in_place(char* s) {
    for (; *s; ++s) *s = to_upper_ascii(*s);
}

void reverse_in_place(char* s) { std::reverse(s, s + strlen(s)); }

bool is_var_word(const char* w) { return w && strcmp(w, "-var") == 0; }

// ---- The "-var" convention of `string` ----

// The text a subcommand works on. With "-var" as the last word, the operand
// word names a variable: a plain variable lends its value (null when it
// holds none) and is remembered so the change can reach it; any other name
// stands for itself.
struct Operand {
    char* text = nullptr;
    yarelVar* var = nullptr;
};

Operand operand_of(yarelInterp* interp, char* word, bool var_form) {
    Operand op;
    op.text = word;
    if (!var_form) return op;
    if (yarelVar* v = kit::find_plain_var(interp, word)) {
        op.var = v;
        op.text = v->val;
    }
    return op;
}

Operand last_word_operand(yarelInterp* interp, int argc, char** argv) {
    return operand_of(interp, argv[2], is_var_word(argv[argc - 1]));
}

// After an in-place change: the variable's size and changed flag, and its
// links unless told otherwise.
void changed(const Operand& op, bool sync_links = true) {
    if (!op.var) return;
    kit::value_changed(op.var);
    if (sync_links) yarelSyncLinks(op.var);
}

int invalid_argument(yarelInterp* interp, char** argv) {
    return kit::command_error(interp, "%s %s: Invalid argument", argv[0], argv[1]);
}

// ---- string subcommands ----

// tolower and toupper: the operand's text folded in place (a variable's
// value is marked changed) and answered; "" without a text.
int fold_operand(yarelInterp* interp, Operand& op, void (*fold)(char*)) {
    if (!op.text) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    fold(op.text);
    changed(op);
    kit::set_result(interp, op.text);
    return YAREL_OK;
}

// tolower: "-var" stands right after the subcommand, the name after it.
int sub_tolower(yarelInterp* interp, int argc, char** argv) {
    Operand op;
    op.text = argv[2];
    if (argc >= 4 && is_var_word(argv[2])) {
        if (yarelVar* v = kit::find_plain_var(interp, argv[3])) {
            op.var = v;
            op.text = v->val;
        }
    }
    return fold_operand(interp, op, lower_in_place);
}

int sub_isempty(yarelInterp* interp, int argc, char** argv) {
    Operand op = last_word_operand(interp, argc, argv);
    kit::set_result_bool(interp, !op.text || !*op.text);
    return YAREL_OK;
}

int sub_toupper(yarelInterp* interp, int argc, char** argv) {
    Operand op = last_word_operand(interp, argc, argv);
    return fold_operand(interp, op, upper_in_place);
}

int sub_length(yarelInterp* interp, int argc, char** argv) {
    Operand op = last_word_operand(interp, argc, argv);
    kit::set_result_int(interp, int32_t(op.text ? strlen(op.text) : 0));
    return YAREL_OK;
}

// trim, trimleft and trimright: the set is the word after the text whenever
// there is one and it is not empty (so a "-var" there is the set "-var").
int trim_common(yarelInterp* interp, int argc, char** argv, bool left, bool right, const char* default_set) {
    Operand op = last_word_operand(interp, argc, argv);
    if (!op.text) return invalid_argument(interp, argv);
    const char* set = argc > 3 && argv[3][0] ? argv[3] : default_set;
    if (!op.var && argc == 3) {
        // The word alone: the result is the piece of it left, and the word
        // (which may be a variable's value lent uncopied) stays as it is.
        size_t n;
        const char* from = trimmed_span(op.text, set, left, right, &n);
        if (n == 0) kit::set_result(interp, "");
        else yarelSetResult(interp, from, static_cast<int>(n));
        return YAREL_OK;
    }
    if (left) ltrim_set(op.text, set);
    if (right) rtrim_set(op.text, set);
    changed(op, false);
    kit::set_result(interp, op.text);
    return YAREL_OK;
}

int sub_trim(yarelInterp* interp, int argc, char** argv) { return trim_common(interp, argc, argv, true, true, " \t"); }
int sub_trimleft(yarelInterp* interp, int argc, char** argv) {
    return trim_common(interp, argc, argv, true, false, " ");
}
int sub_trimright(yarelInterp* interp, int argc, char** argv) {
    return trim_common(interp, argc, argv, false, true, " ");
}

// totitle: with "-var" the variable changes and the result is its name.
int sub_totitle(yarelInterp* interp, int argc, char** argv) {
    Operand op = last_word_operand(interp, argc, argv);
    if (!op.text) return invalid_argument(interp, argv);
    lower_in_place(op.text);
    char* p = op.text;
    while (*p && is_c_space(*p)) ++p;
    if (*p) *p = to_upper_ascii(*p);
    changed(op);
    kit::set_result(interp, argv[2]);
    return YAREL_OK;
}

int sub_initcaps(yarelInterp* interp, int argc, char** argv) {
    Operand op = last_word_operand(interp, argc, argv);
    if (!op.text) return invalid_argument(interp, argv);
    char* s = op.text;
    lower_in_place(s);
    for (size_t i = 0; s[i]; ++i) {
        if (i == 0 || !(command_util::is_ascii_alpha(s[i - 1]) || command_util::is_ascii_digit(s[i - 1]))) s[i] = to_upper_ascii(s[i]);
    }
    changed(op);
    kit::set_result(interp, s);
    return YAREL_OK;
}

int sub_is_alpha(yarelInterp* interp, int argc, char** argv) {
    Operand op = last_word_operand(interp, argc, argv);
    if (!op.text) return invalid_argument(interp, argv);
    kit::set_result_bool(interp, is_alpha_string(op.text) != 0);
    return YAREL_OK;
}

int sub_is_alnum(yarelInterp* interp, int argc, char** argv) {
    Operand op = last_word_operand(interp, argc, argv);
    if (!op.text) return invalid_argument(interp, argv);
    kit::set_result_bool(interp, is_alnum_string(op.text) != 0);
    return YAREL_OK;
}

// repeat: the first character of the text, count times, joined by the
// separator when one is given.
int sub_repeat(yarelInterp* interp, int argc, char** argv) {
    const char c = argv[2][0];
    int64_t count = argc > 3 ? kit::read_atol(argv[3]) : 1;
    const char* sep = argc > 4 ? argv[4] : "";
    if (count < 1 || c == 0) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    const size_t seplen = strlen(sep);
    const uint64_t total = uint64_t(count) + uint64_t(count - 1) * seplen;
    if (total > uint64_t(INT32_MAX) - 1) return invalid_argument(interp, argv);
    std::string out;
    out.reserve(size_t(total));
    for (int64_t i = 0; i < count; ++i) {
        if (i && seplen) out.append(sep, seplen);
        out.push_back(c);
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

int sub_reverse(yarelInterp* interp, int argc, char** argv) {
    Operand op = last_word_operand(interp, argc, argv);
    if (!op.text) return invalid_argument(interp, argv);
    reverse_in_place(op.text);
    changed(op);
    kit::set_result(interp, op.text);
    return YAREL_OK;
}

// equal: "-var" counts only with five words or more.
int sub_equal(yarelInterp* interp, int argc, char** argv) {
    Operand a = operand_of(interp, argv[2], argc >= 5 && is_var_word(argv[argc - 1]));
    kit::set_result_bool(interp, strcmp(a.text ? a.text : "", argv[3]) == 0);
    return YAREL_OK;
}

// Runs a handler of another command with the words from the subcommand on,
// checking the word counts of that command's registration first.
int forward(yarelInterp* interp, int argc, char** argv, yarelCmdHandler handler) {
    int status = YAREL_OK;
    if (!kit::handler_words_fit(interp, handler, argc - 1, argv + 1, &status)) return status;
    return handler(interp, argc - 1, argv + 1, nullptr);
}

int sub_to_wchar(yarelInterp* interp, int argc, char** argv) {
    return forward(interp, argc, argv, yarelToWchar);
}

int sub_slice(yarelInterp* interp, int argc, char** argv) { return forward(interp, argc, argv, yarelCommandSlice); }
int sub_left(yarelInterp* interp, int argc, char** argv) { return forward(interp, argc, argv, yarelCommandLeft); }
int sub_mids(yarelInterp* interp, int argc, char** argv) { return forward(interp, argc, argv, yarelCommandMids); }
int sub_match(yarelInterp* interp, int argc, char** argv) { return forward(interp, argc, argv, yarelCommandMatch); }
int sub_right(yarelInterp* interp, int argc, char** argv) { return forward(interp, argc, argv, yarelCommandRight); }
int sub_map(yarelInterp* interp, int argc, char** argv) { return forward(interp, argc, argv, yarelCommandMap); }

// index: the character at a 0-based index; "-var" counts with five words.
int sub_index(yarelInterp* interp, int argc, char** argv) {
    Operand op = operand_of(interp, argv[2], argc >= 5 && is_var_word(argv[argc - 1]));
    const char* text = op.text ? op.text : "";
    const int32_t i = kit::read_atol(argv[3]);
    if (i < 0 || size_t(i) >= strlen(text)) return invalid_argument(interp, argv);
    yarelSetResult(interp, text + i, 1);
    return YAREL_OK;
}

// toarray: the lines of the text (LF-separated, empty lines kept, nothing
// after a final LF) as elements 0, 1, 2 ... of a new array.
int sub_toarray(yarelInterp* interp, int /*argc*/, char** argv) {
    const char* name = argv[3];
    if (yarelGetVar(interp, name, -1))
        return kit::command_error(interp, "%s %s: Array '%s' exists", argv[0], argv[1], name);
    const char* text = argv[2];
    int64_t stored = 0;
    int status = YAREL_ERROR;  // an empty text stores nothing
    std::string piece;
    const char* p = text;
    while (*p) {
        const char* lf = strchr(p, '\n');
        const size_t n = lf ? size_t(lf - p) : strlen(p);
        piece.assign(p, n);
        status = yarelArraySet(interp, name, kit::int_text(stored).c_str(), piece.c_str(), 0, 0, 0);
        if (status != YAREL_OK) break;
        ++stored;
        if (!lf) break;
        p = lf + 1;
    }
    kit::set_result_int(interp, stored);
    return status;
}

// replace: every occurrence of find (decoded unless "-noescape") becomes
// repl (decoded likewise); "-glob" is not offered.
int sub_replace(yarelInterp* interp, int argc, char** argv) {
    const bool glob = kit::has_word(argc, argv, 0, "-glob");
    const bool noescape = kit::has_word(argc, argv, 0, "-noescape");
    if (glob) {
        yarelReportError(interp, "%s %s: %s not implemented\r\n", argv[0], argv[1], argv[argc - 1]);
        return YAREL_ERROR;
    }
    std::string find = argv[3], repl = argv[4];
    if (!noescape) {
        yarelUnescapeString(find.data());
        find.resize(strlen(find.c_str()));
        yarelUnescapeString(repl.data());
        repl.resize(strlen(repl.c_str()));
    }
    char* text = kit::dup_text(argv[2]);
    if (!text) throw std::bad_alloc();
    replaces_all_dynamic(&text, find.c_str(), repl.c_str());
    kit::take_result(interp, text);
    return YAREL_OK;
}

// range: the characters first to last (0-based, both included); last may be
// "end".
int sub_range(yarelInterp* interp, int /*argc*/, char** argv) {
    const char* text = argv[2];
    const int64_t len = int64_t(strlen(text));
    const int64_t first = kit::read_atol(argv[3]);
    if (first < 0) return kit::command_error(interp, "%s: Invalid argument '%s'", argv[0], argv[3]);
    int64_t last;
    if (kit::equals_nocase(argv[4], "end")) {
        last = len - 1;
    } else {
        last = kit::read_atol(argv[4]);
        if (last < 0) return kit::command_error(interp, "%s: Invalid argument '%s'", argv[0], argv[4]);
    }
    if (last > len - 1) last = len - 1;
    if (first > last || first >= len) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    yarelSetResult(interp, text + first, int(last - first + 1));
    return YAREL_OK;
}

// The subcommands in the order they are tried: thirteen with one operand,
// ten with two, two with three.
const kit::Subcommand stringSubcommands[] = {
    {"tolower", sub_tolower, 3},   {"isempty", sub_isempty, 3},   {"toupper", sub_toupper, 3},
    {"length", sub_length, 3},     {"trim", sub_trim, 3},         {"trimleft", sub_trimleft, 3},
    {"trimright", sub_trimright, 3}, {"totitle", sub_totitle, 3}, {"initcaps", sub_initcaps, 3},
    {"is_alpha", sub_is_alpha, 3}, {"is_alnum", sub_is_alnum, 3}, {"repeat", sub_repeat, 3},
    {"reverse", sub_reverse, 3},   {"equal", sub_equal, 4},       {"to_wchar", sub_to_wchar, 4},
    {"slice", sub_slice, 4},       {"index", sub_index, 4},       {"left", sub_left, 4},
    {"mids", sub_mids, 4},         {"match", sub_match, 4},       {"right", sub_right, 4},
    {"map", sub_map, 4},           {"toarray", sub_toarray, 4},   {"replace", sub_replace, 5},
    {"range", sub_range, 5},
};

// An unknown subcommand: the arity report below five words, else a failure.
int string_unknown(yarelInterp* interp, int argc, char** argv) {
    if (argc < 5) return yarelArityError(interp, argc, argv);
    return kit::command_error(interp, "%s %s: Unhandled command", argv[0], argv[1]);
}

int yarelCommandString(yarelInterp* interp, int argc, char** argv, void*) {
    return kit::dispatch(interp, argc, argv, stringSubcommands, string_unknown);
}

// ---- The small commands ----

int yarelCommandTolower(yarelInterp* interp, int, char** argv, void*) {
    lower_in_place(argv[1]);
    kit::set_result(interp, argv[1]);
    return YAREL_OK;
}

int yarelCommandToupper(yarelInterp* interp, int, char** argv, void*) {
    upper_in_place(argv[1]);
    kit::set_result(interp, argv[1]);
    return YAREL_OK;
}

int yarelCommandLen(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result_int(interp, int32_t(strlen(argv[1])));
    return YAREL_OK;
}

int yarelCommandLastchar(yarelInterp* interp, int, char** argv, void*) {
    const size_t n = strlen(argv[1]);
    if (n == 0) kit::set_result(interp, "");
    else yarelSetResult(interp, argv[1] + n - 1, 1);
    return YAREL_OK;
}

int yarelCommandTab(yarelInterp* interp, int argc, char** argv, void*) {
    int32_t n = argc > 1 ? kit::read_atol(argv[1]) : 1;
    if (n < 1) n = 1;
    kit::set_result(interp, std::string(size_t(n), ' '));
    return YAREL_OK;
}

int yarelCommandEscape(yarelInterp* interp, int, char** argv, void*) {
    kit::take_result(interp, yarelEscapeString(argv[1]));
    return YAREL_OK;
}

int yarelCommandUnescape(yarelInterp* interp, int, char** argv, void*) {
    yarelUnescapeString(argv[1]);
    kit::set_result(interp, argv[1]);
    return YAREL_OK;
}

// unwrap: the text without surrounding blanks and tabs, and without one
// pair of braces around it.
int yarelCommandUnwrap(yarelInterp* interp, int, char** argv, void*) {
    const char* s = argv[1];
    while (command_util::is_blank(*s)) ++s;
    size_t n = strlen(s);
    while (n > 0 && command_util::is_blank(s[n - 1])) --n;
    if (n >= 2 && s[0] == '{' && s[n - 1] == '}') {
        ++s;
        n -= 2;
    }
    kit::set_result(interp, std::string(s, n));
    return YAREL_OK;
}

// concat: the words without surrounding blanks and tabs, joined by one
// blank; an empty join leaves the result as it is.
int yarelCommandConcat(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const char* s = argv[i];
        while (command_util::is_blank(*s)) ++s;
        size_t n = strlen(s);
        while (n > 0 && command_util::is_blank(s[n - 1])) --n;
        if (i > 1) out.push_back(' ');
        out.append(s, n);
    }
    if (!out.empty()) kit::set_result(interp, out);
    return YAREL_OK;
}

// asc: the unsigned code of the first byte, or of the second after a
// backslash.
int yarelCommandAsc(yarelInterp* interp, int, char** argv, void*) {
    const char* s = argv[1];
    const unsigned char c = (unsigned char)(s[0] == '\\' ? s[1] : s[0]);
    kit::set_result_uint(interp, c);
    return YAREL_OK;
}

// chr: the character of a code written in decimal or with a radix prefix,
// plus an optional offset.
int yarelCommandChr(yarelInterp* interp, int argc, char** argv, void*) {
    const char* code = argv[1];
    int64_t value;
    switch (prefix_of_number(code)) {
        case number_prefix::hex: value = hex_to_int32(code); break;
        case number_prefix::binary: value = binary_to_int64(code); break;
        // "0o" in lower case only; "0O" reads as decimal
        case number_prefix::octal: value = code[1] == 'o' ? octal_to_int64(code) : kit::read_atoi(code); break;
        default: value = kit::read_atoi(code); break;
    }
    const int64_t offset = argc > 2 ? (kit::read_atoi(argv[2]) & 0xff) : 0;
    if (value > 255 - offset) return kit::command_error(interp, "%s: Overflow in '%s'", "chr", code);
    const char c = char(uint8_t(value + offset));
    if (c == 0) kit::set_result(interp, "");
    else yarelSetResult(interp, &c, 1);
    return YAREL_OK;
}

// makestr: count fill characters, as the result or into a variable.
int yarelCommandMakestr(yarelInterp* interp, int argc, char** argv, void*) {
    char fill = ' ';
    if (argc > 2) {
        const char* f = argv[2];
        if (strcmp(f, "--") == 0) fill = ' ';
        else if (kit::equals_nocase(f, "NUL")) fill = 0;
        else fill = f[0];
    }
    int32_t count = kit::read_atol(argv[1]);
    if (count < 1) count = 1;
    const std::string text(size_t(count), fill);
    if (argc <= 3) {
        yarelSetResult(interp, text.data(), count);
        return YAREL_OK;
    }
    const char* name = argv[3];
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v) {
        int status = set_var(interp, name, text.c_str(), 0);
        if (status != 0) return status;
        v = kit::find_plain_var(interp, name);
        // A zero fill keeps all its bytes, with the size field counting them.
        if (v && fill == 0) kit::replace_value(v, text.data(), text.size());
        return status;
    }
    if (v->type != YAREL_VAR_AUTO) return YAREL_ERROR;
    if (!kit::replace_value(v, text.data(), text.size())) throw std::bad_alloc();
    return YAREL_OK;
}

// cmp: the first n characters from a start of s1 against the first n of s2.
int yarelCommandCmp(yarelInterp* interp, int argc, char** argv, void*) {
    const char* s1 = argv[1];
    const char* s2 = argv[2];
    const size_t len2 = strlen(s2);
    int64_t n = int64_t(std::min(strlen(s1), len2));
    bool nocase = false;
    int64_t start = 1;
    // The start is read only at its own position.
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "-nocase") == 0) {
            nocase = true;
        } else if (i == 3) {
            start = kit::read_atol(argv[i]);
            if (start < 1) {
                kit::command_error(interp, "%s: Bad start index %s", argv[0], argv[i]);
                kit::set_result(interp, "0");
                return YAREL_ERROR;
            }
        } else if (i == 4) {
            n = kit::read_atol(argv[i]);
            if (n < 1) {
                kit::command_error(interp, "%s: Bad compare length %s", argv[0], argv[i]);
                kit::set_result(interp, "0");
                return YAREL_ERROR;
            }
        }
    }
    if (n > int64_t(len2)) n = int64_t(len2);
    if (yarelVar* v = yarelGetVar(interp, s1, -1)) s1 = v->val ? v->val : "";
    // A start beyond s1 compares its empty remainder.
    const size_t len1 = strlen(s1);
    const char* from = s1 + std::min(size_t(start - 1), len1);
    const int d = nocase ? strnicmp_ascii(from, s2, unsigned(n)) : strncmp(from, s2, size_t(n));
    kit::set_result_bool(interp, d == 0);
    return YAREL_OK;
}

// sc: the position of the first difference, 0 when equal; "-verbose" tells
// on standard output.
int yarelCommandSc(yarelInterp* interp, int argc, char** argv, void*) {
    const char* a = argv[1];
    const char* b = argv[2];
    const bool nocase = kit::has_word(argc, argv, 3, "-nocase");
    const bool verbose = kit::has_word(argc, argv, 3, "-verbose");
    const bool expand = kit::has_word(argc, argv, 3, "-expand");
    size_t i = 0;
    for (; a[i] && b[i]; ++i) {
        const char x = nocase ? to_upper_ascii(a[i]) : a[i];
        const char y = nocase ? to_upper_ascii(b[i]) : b[i];
        if (x == y) continue;
        const int32_t pos = int32_t(i + 1);
        if (verbose) {
            if (expand) printf("%s: Mismatch at char %d, '%.20s'... != '%20s'...\r\n", argv[0], pos, a + i, b + i);
            else printf("%s: Mismatch at char %d, '%c' != '%c'\r\n", argv[0], pos, a[i], b[i]);
            fflush(stdout);
        }
        kit::set_result_int(interp, pos);
        return YAREL_OK;
    }
    if (!a[i] && !b[i]) {
        if (verbose) {
            printf("%s: Strings match at length %d\r\n", argv[0], int32_t(i));
            fflush(stdout);
        }
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    if (verbose) {
        printf("%s: String length mismatch: ", argv[0]);
        if (a[i]) printf("lvalue > rvalue, remaining '%.30s'...\r\n", a + i);
        else printf("lvalue < rvalue, remaining '%.30s'...\r\n", b + i);
        fflush(stdout);
    }
    kit::set_result_int(interp, int32_t(i + 1));
    return YAREL_OK;
}

// trunc: a number's text cut after that many decimals.
int yarelCommandTrunc(yarelInterp* interp, int, char** argv, void*) {
    const char* number = argv[1];
    const int32_t digits = kit::read_atol(argv[2]);
    if (!is_decimal_number(number) && !is_integer_string(number))
        return kit::command_error(interp, "%s: Expected real number. Got %s", argv[0], number);
    const char* dot = strchr(number, '.');
    if (!dot) {
        kit::set_result(interp, number);
        return YAREL_OK;
    }
    const size_t keep = digits < 0 ? 0 : std::min(strlen(dot + 1), size_t(digits));
    kit::set_result(interp, std::string(number, size_t(dot + 1 - number) + keep));
    return YAREL_OK;
}

}  // namespace

namespace {
// "string length TEXT" only reads its words: the evaluator may lend it a
// variable's value instead of a copy.
bool string_reads_only(int argc, char** argv) {
    if (argc != 3) return false;
    if (kit::equals_nocase(argv[1], "length")) return true;
    // trim and its sides, of the word alone, read it without writing it.
    return !is_var_word(argv[2]) && (kit::equals_nocase(argv[1], "trim") || kit::equals_nocase(argv[1], "trimleft") ||
                                     kit::equals_nocase(argv[1], "trimright"));
}
}  // namespace

void yarelMarkStringReaders() { yarelMarkReadOnlyCommand(yarelCommandString, string_reads_only); }

const yarelCommandSpec yarelStringCommands[] = {
    {"asc", yarelCommandAsc, 2, 2},
    {"chr", yarelCommandChr, 2, -1},
    {"cmp", yarelCommandCmp, 3, -1},
    {"concat", yarelCommandConcat, 1, -1},
    {"escape", yarelCommandEscape, 2, 2},
    {"lastchar", yarelCommandLastchar, 2, -1},
    {"len", yarelCommandLen, 2, -1},
    {"makestr", yarelCommandMakestr, 2, -1},
    {"sc", yarelCommandSc, 3, -1},
    {"string", yarelCommandString, 3, -1},
    {"tab", yarelCommandTab, 1, -1},
    {"tolower", yarelCommandTolower, 2, -1},
    {"toupper", yarelCommandToupper, 2, -1},
    {"trunc", yarelCommandTrunc, 3, -1},
    {"unescape", yarelCommandUnescape, 2, 2},
    {"unwrap", yarelCommandUnwrap, 2, -1},
    {nullptr, nullptr},
};
