// The macro preprocessor: every script text passes through it before it is
// evaluated. The first pass removes comments, runs the directives (#define,
// #undef, #ifdef, #ifndef, #if, #else, #endif, #exec, #echo, #exit,
// #deflist), expands the inline macros (#__LINE__, #__FILE__, #__DATE__,
// #__TIME__, #__USER__, #__HOST__), replaces defined names by their values,
// decodes backslash escapes, joins continued lines and counts quotes,
// braces, brackets and parentheses. The second pass rewrites [calc ...] and
// [expr ...] (and the braced forms) into what the expression engine runs
// fastest. #if and #exec run on a private interpreter that lives for one
// run only.
#pragma once
#include <stdint.h>

class KeyList;

// Result codes of a run (the text's length, or 0, when all is well).
enum : int {
    YAREL_PP_OPEN_CONDITIONAL = -1,
    YAREL_PP_UNEXPECTED_ENDIF = -2,
    YAREL_PP_BAD_ESCAPE = -3,
    YAREL_PP_ODD_QUOTES = -4,
    YAREL_PP_BRACES = -5,
    YAREL_PP_BRACKETS = -6,
    YAREL_PP_PARENTHESES = -7,
    YAREL_PP_ABANDONED = -8,
    YAREL_PP_UNHANDLED = -9,
    YAREL_PP_NULL_TEXT = -10,
    YAREL_PP_EXIT = -12,
    YAREL_PP_EXPRESSION = -13,
};

// What the passes hand back to their caller. Line numbers are 1-based.
struct yarelPreprocessCounters {
    int32_t brace_balance;        // '{' minus '}'
    int32_t bracket_balance;      // '[' minus ']'
    int32_t paren_balance;        // '(' minus ')'
    int32_t quote_count;          // double quotes counted
    int32_t conditional_count;    // +1 per #if/#ifdef/#ifndef, -1 per #endif
    int32_t open_brace_line;      // innermost unclosed '{', else the last closed one
    int32_t close_brace_line;     // last '}'
    int32_t open_bracket_line;    // last '['
    int32_t close_bracket_line;   // last ']'
    int32_t directive_line;       // last directive
    int32_t line_count;           // line feeds passed in the input
    int32_t error_line;           // 0 while no error was recorded
    int32_t bad_escape;           // a \x without hex digits stopped the scan
    int32_t result_code;          // 0, YAREL_PP_EXIT or YAREL_PP_EXPRESSION
};

// Preprocesses the heap string *text in place (the old string is freed and
// *text receives the new one). caller labels the call site and is not read;
// evaluate_if 0 drops #if and #exec lines unevaluated (every #if block is
// kept); the two spare arguments are not read. Returns the new text's
// length (0 for an empty text), or one of the negative codes above after
// printing what went wrong.
int yarelPreprocess(char** text, const char* caller, short evaluate_if, short spare1, int spare2);

// The two passes. Fills *counters (may be null; zeroed first) and returns
// the new *text, or null when the run was abandoned (the caller's text is
// then left as it was and only the result code is handed back).
char* yarelPreprocessText(char** text, yarelPreprocessCounters* counters, short evaluate_if);

// Replaces every word of the heap string *text that is a macro name by its
// value (one level), then drops one leading and one trailing double quote
// of the whole result. Words end at blank, tab, { } [ ] ( ) ' and ;, which
// are copied. *text is replaced by the result unless the result is empty.
// Returns *text after the replacement, or a static "" when the result was
// empty (never to be freed).
char* yarelReplaceDefines(char** text, KeyList* macros);
