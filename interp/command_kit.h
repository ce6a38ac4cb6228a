// The command kit: the small routines every command family is written with,
// so that families read their words, report their errors and dispatch their
// subcommands in one way.
//
//  - frames and scopes: the level of the current frame, the frame of a "::"
//    name;
//  - number readers, each named by how it reads (the runtime's 32-bit atol
//    wraps, strtoul saturates, the prefixed reader knows 0x &h 0b &b 0o);
//  - the error tail " at level %i in %s\r\n" that nearly every message ends
//    with;
//  - option scanning from a table and subcommand dispatch from a table;
//  - result setters in the formats the commands print numbers with.
//
// Arity that does not depend on the words lives in the registration table
// (yarelCommandSpec's least and most word counts); the evaluator checks it
// before the handler runs and answers with yarelArityError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "interp/interp_state.h"
#include "interp/yarel_records.h"

namespace kit {

// ---- Frames and scopes ----

// Level of the current frame; 0 without an interpreter or a frame.
int frame_level(const yarelInterp* interp);
// The outermost (global) frame; null without a frame.
yarelCallFrame* root_frame(yarelInterp* interp);
// True when name starts with "::".
bool has_global_prefix(const char* name);
// The frame a name lives in (the root frame for "::name"); *bare receives the
// name without its prefix.
yarelCallFrame* scope_of(yarelInterp* interp, const char* name, const char** bare);

// ---- Texts ----

// Equal texts when ASCII letters are folded; false when either is null.
bool equals_nocase(const char* a, const char* b);
// The same for a std::string: every byte of a counts (an embedded zero
// never matches).
bool equals_nocase(const std::string& a, const char* b);
// Ordering comparison in the runtime's _stricmp/_strnicmp way: both bytes
// folded to lower case, compared as unsigned characters, at most n of them.
int compare_nocase(const char* a, const char* b, size_t n = SIZE_MAX);
// True when text begins with prefix, ASCII letters folded.
bool starts_nocase(const char* text, const char* prefix);
// True when error and exception texts are shown (verbose option or debug).
bool verbose_or_debug();
// A new heap copy of s ("" for null); null when memory runs out.
char* dup_text(const char* s);
char* dup_text(const char* s, size_t n);

// ---- Variable values ----

// The variable of that name in the current frame (the root frame for
// "::name") when it is a plain variable (type auto); null otherwise.
yarelVar* find_plain_var(yarelInterp* interp, const char* name);
// Replaces a variable's value by a copy of the n bytes at text (zero bytes
// allowed) and a terminator; the size field becomes n and the changed flag
// is set. False, with the value kept, when memory runs out.
bool replace_value(yarelVar* var, const char* text, size_t n);
// After a command changed a value in place (overwritten or shortened): the
// size field becomes the value's byte count up to its terminator and the
// changed flag is set, so byte-count readers never read past the text.
void value_changed(yarelVar* var);

// ---- Number readers ----

// The runtime's atol/atoi of the 32-bit program: blanks, a sign, decimal
// digits; the value wraps silently modulo 2^32. 0 for null or no digits.
int32_t read_atol(const char* text);
inline int32_t read_atoi(const char* text) { return read_atol(text); }
// The runtime's _atoi64: as read_atol with 64 bits, wrapping.
int64_t read_atoi64(const char* text);
// The runtime's strtoul (base 10 unless given; 0 reads a 0x or 0 prefix) on
// the 32-bit program: a value past 4294967295 gives 4294967295, a leading
// minus negates modulo 2^32. *end (when given) points past what was read.
uint32_t read_strtoul(const char* text, int base = 10, const char** end = nullptr);
// The runtime's strtol (32-bit long): saturates at the 32-bit limits.
int32_t read_strtol(const char* text, int base = 10, const char** end = nullptr);
// The prefixed 64-bit reader of the operator commands: 0x/&h hexadecimal,
// 0b/&b binary, 0o octal, else decimal. False for an unknown "&" prefix.
bool read_prefixed64(const char* text, int64_t* out);
// A 32-bit decimal reader that clamps to [INT32_MIN, INT32_MAX]; only for
// commands whose description asks for clamping.
int32_t read_clamped32(const char* text);
// A 64-bit decimal reader that saturates at the 64-bit limits.
int64_t read_saturated64(const char* text);
// The runtime's strtoll in base 10: C white space (blank, tab, line ends,
// vertical tab, form feed), a sign, decimal digits; saturates at the 64-bit
// limits.
int64_t read_strtoll(const char* text);
// The runtime's atof as the target runtime read it: leading C white space,
// an optional sign, digits with at most one decimal point, an optional
// exponent; reading stops at the first other character. No number in front
// (or a null text) reads as 0.0; hexadecimal, "inf" and "nan" are not read.
// The one real-number reader of the interpreter and its commands.
double read_atof(const char* text);
// True when text is a real operand of the operator commands: it begins
// with a digit, ".", "+" or "-" and is a decimal number with exactly one
// "." and at least one digit (no exponent, no blanks).
bool is_real_operand(const char* text);

// Clamps a 64-bit count into [lo, hi].
inline int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// ---- Number texts and results ----

// Decimal text of v, written directly (no printf); buf holds at least 24
// bytes; returns the length.
int int_to_text(int64_t v, char* buf);
int uint_to_text(uint64_t v, char* buf);
std::string int_text(int64_t v);

// Result setters. Integers print as "%li"/"%I64i" would on the 32-bit
// program (plain signed decimal); reals with the given printf format.
void set_result(yarelInterp* interp, const char* text);
void set_result(yarelInterp* interp, const std::string& text);
void set_result_int(yarelInterp* interp, int64_t v);
void set_result_uint(yarelInterp* interp, uint64_t v);
void set_result_bool(yarelInterp* interp, bool v);   // "1" or "0"
void set_result_real(yarelInterp* interp, double v, const char* format = "%.15f") YAREL_PRINTF(3, 0);
// Takes a heap string (malloc) as the result and frees it; null gives "".
void take_result(yarelInterp* interp, char* heap_text);
// The same for a heap string known to be n bytes long (terminated there).
void take_result(yarelInterp* interp, char* heap_text, size_t n);
// Makes text, one of the running command's words (n bytes), the result:
// nothing to do when it is the result already, the variable's value lent
// as the result when the word is that value lent uncopied, else a copy.
void same_text_result(yarelInterp* interp, const char* text, size_t n);

// ---- Errors ----

// Reports format (printf style) followed by " at level %i in %s\r\n" with the
// current frame level and procedure name, and returns YAREL_ERROR. The
// format holds the command's own part only, e.g. "%s: Invalid index '%s'".
int command_error(yarelInterp* interp, const char* format, ...) YAREL_PRINTF(2, 3);
// The same ending in a bare line feed instead of CR LF, for the few
// messages that were always written that way.
int command_error_lf(yarelInterp* interp, const char* format, ...) YAREL_PRINTF(2, 3);
// The same with the procedure name in single quotes (" at level %i in
// '%s'\r\n"), as the reports of swap and subst are written.
int command_error_quoted(yarelInterp* interp, const char* format, ...) YAREL_PRINTF(2, 3);
// The same without the procedure name (" at level %i\r\n"), as the
// evaluator's report of an unresolved "$$name(...)" reference is written.
int command_error_level(yarelInterp* interp, const char* format, ...) YAREL_PRINTF(2, 3);
// The tail alone, " at level %i in %s" and then after (CR LF unless
// given); for messages that add text after the procedure name:
//     yarelReportError(interp, "%s: ...%s", word, error_tail(interp, " (why)\r\n").c_str());
std::string error_tail(yarelInterp* interp, const char* after = "\r\n");
// "%s: Too many arguments (%li)" with the tail: the standard answer of a
// command that got more words than it takes beside the arity report.
int too_many_arguments(yarelInterp* interp, int argc, char** argv);

// A handler that reports an unexpected failure thrown inside it (memory
// running out, a failing layer below) through yarelReportException with the
// command word, status 1. Registered as kit::guarded<yarelCommandXxx>.
// A handler whose report names a routine instead of the command word gives
// it as a text of static storage:
//     constexpr char kWhere[] = "yarelCommandArray";
//     ... kit::guarded<yarelCommandArray, kWhere> ...
template <yarelCmdHandler Handler, const char* Where = nullptr>
int guarded(yarelInterp* interp, int argc, char** argv, void* privdata) {
    try {
        return Handler(interp, argc, argv, privdata);
    } catch (...) {
        // A template argument of null is a compile-time choice.
        if constexpr (Where == nullptr) yarelReportException(argv[0], nullptr);
        else yarelReportException(Where, nullptr);
        return YAREL_ERROR;
    }
}

// ---- Options ----

// One option word of a command. A flag option sets *flag to 1; a value
// option takes the next word into *value (and sets *flag when given).
struct Option {
    const char* name;       // compared exactly, letter case included
    int* flag;              // may be null for a value option
    const char** value;     // null for a flag option
};

// Scans argv[first..argc-1]: words that match an option of the table are
// taken (with their value word); every other word is kept, in order, in
// positional[] (at most max_positional; the count is returned through
// *npositional). Returns false when a value option is the last word; *bad
// then names it.
bool scan_options(int argc, char** argv, int first, const Option* options, size_t noptions,
                  char** positional, int max_positional, int* npositional, const char** bad = nullptr);

// True when word equals one of the words of argv[first..argc-1].
bool has_word(int argc, char** argv, int first, const char* word);
// The same with ASCII letters folded.
bool has_word_nocase(int argc, char** argv, int first, const char* word);
// Index of the last word equal to word in argv[first..argc-1], or -1.
int find_word(int argc, char** argv, int first, const char* word);

// ---- Subcommands ----

typedef int (*SubHandler)(yarelInterp* interp, int argc, char** argv);

// One subcommand: its name and the least and most words of the whole
// command, the command word and the subcommand word included (0 and -1: no
// check); a count outside them is answered by yarelArityError. With prefix
// set, every word that begins with the name is this subcommand.
struct Subcommand {
    const char* name;
    SubHandler handler;
    int16_t min_words = 0;
    int16_t max_words = -1;
    bool prefix = false;
};

// Finds argv[sub_index] in the table (case-blind unless exact; the first
// entry that matches) and runs it.
// With no such word, or none in the table, on_invalid runs (it reports the
// family's own message) and its status is returned.
int dispatch(yarelInterp* interp, int argc, char** argv, const Subcommand* table, size_t count,
             SubHandler on_invalid, bool exact = false, int sub_index = 1);

// The entry of word in the table, or null.
const Subcommand* find_subcommand(const Subcommand* table, size_t count, const char* word, bool exact = false);

template <size_t N>
inline int dispatch(yarelInterp* interp, int argc, char** argv, const Subcommand (&table)[N], SubHandler on_invalid,
                    bool exact = false, int sub_index = 1) {
    return dispatch(interp, argc, argv, table, N, on_invalid, exact, sub_index);
}

// ---- Word counts of registered commands ----

// True when argc words fit the counts on the command's record.
inline bool words_fit(const yarelCmd& cmd, int argc) {
    return argc >= cmd.min_words && (cmd.max_words < 0 || argc <= cmd.max_words);
}
// For a handler that runs another command's handler with its own words:
// true when argc fits the counts of the first record bound to handler (or
// none is); else false, *status holding the arity report's status (the
// status of the help after a last word "/?" or "--help"), and the handler
// must not run.
bool handler_words_fit(yarelInterp* interp, yarelCmdHandler handler, int argc, char** argv, int* status);
// Runs a registered command's handler with the words, as the evaluator
// would: words that do not fit its counts get the arity report instead.
int call_command(yarelInterp* interp, const yarelCmd& cmd, int argc, char** argv);

}  // namespace kit
