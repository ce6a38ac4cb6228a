// Small routines on NUL-terminated byte strings: searching, counting,
// trimming, in-place editing, bounded copies, replacing, splitting into
// string arrays, sorting and wildcard matching.
//
// Conventions: positions are 1-based and 0 means not found; null and empty
// arguments give the neutral answer; the case-insensitive variants fold only
// ASCII letters; in-place routines return their first argument.
#pragma once

#include <cstddef>
#include <cstdint>

// ASCII case folding (other bytes unchanged).
char to_upper_ascii(char c);
char to_lower_ascii(char c);
// Folding used by the case-insensitive searches (to upper case).
char fold_case_ascii(char c);
// Comparison of two texts with ASCII letters folded: negative, 0 or positive,
// as the runtime's stricmp orders them.
int stricmp_ascii(const char* a, const char* b);
// True when the texts are equal but for the case of ASCII letters; a null
// text equals nothing.
bool equals_nocase_ascii(const char* a, const char* b);
// The runtime's _strnicmp: at most n characters compared with ASCII letters
// folded to lower case, stopping at a terminator; negative, 0 or positive.
int strnicmp_ascii(const char* a, const char* b, unsigned n);
// True when text begins with prefix but for the case of ASCII letters.
bool starts_with_nocase_ascii(const char* text, const char* prefix);

// ---- Character classes ----
// A blank or a tab.
inline bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }
// White space as the C library's isspace sees it in the "C" locale: blank,
// tab, newline, carriage return, vertical tab and form feed.
inline bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// ---- Searching (1-based, 0 when absent or an argument is null/empty) ----
int strpos_char(const char* s, char c);
int strpos_char_nocase(const char* s, char c);
int strrpos_char(const char* s, char c);
int strpos_any(const char* s, const char* set);
int strpos_any_nocase(const char* s, const char* set);
int strpos_any_checked(const char* s, const char* set);
int first_delim_pos(const char* s, const char* set);
int first_delim_pos_nocase(const char* s, const char* set);
int strrpos_any(const char* s, const char* set);
int strrpos_any_nocase(const char* s, const char* set);
int instr(const char* s, const char* find);
int instr_nocase(const char* s, const char* find);
int rinstr(const char* s, const char* find);
int rinstr_nocase(const char* s, const char* find);

// ---- Counting and testing ----
int count_char(const char* s, char c);
// A doubled backslash counts once when the backslash is in set.
int count_chars_in_set(const char* s, const char* set);
int count_chars_in_set_nocase(const char* s, const char* set);
// Count of a[0] in s minus count of b[0] in s.
int bracket_balance(const char* s, const char* a, const char* b);
// Position of the char that closes the bracket s starts with; -1 never
// closed, -3 null or empty s, -4 when open equals close.
int find_matching_bracket(const char* s, char open, char close);
// Position of the first char after which the running count is 0; 0 never.
int find_balance_point(const char* s, char open, char close);
int is_blank_char(char c);
// True when c is not NUL and stands in set.
bool char_in_set(char c, const char* set);
// 1 when s[0] is one of "+-/*%!~&|^<>?=".
int is_operator_char(const char* s);
int is_alnum_string(const char* s);
int is_alpha_string(const char* s);
int strnlen_max(const char* s, int max);
int length_within(const char* s, int max);

// The piece of s left once the characters in set are taken off its start
// (left) and its end (right), with its length in *n; s itself is unchanged.
const char* trimmed_span(const char* s, const char* set, bool left, bool right, size_t* n);

// ---- Trimming and in-place editing (each returns s) ----
char* ltrim_set(char* s, const char* set);
char* rtrim_set(char* s, const char* set);
char* ltrim_char(char* s, char c);
char* rtrim_char(char* s, char c);
char* trim_set(char* s, const char* set);
char* delete_first_if_in_set(char* s, const char* set);
char* strip_last_if_in_set(char* s, const char* set);
char* delete_front_chars(char* s, int n, char fill);
char* collapse_doubled_char(char* s, char c);
char* replace_char(char* s, char from, char to);
// Every char in set becomes c, or is deleted when c is 0.
char* replace_chars_in_set(char* s, const char* set, char c);

// ---- Copies and buffers ----
// Copies at most n chars and terminates (dst needs n + 1 bytes).
char* strcpy_max(char* dst, const char* src, int n);
// Appends at most n chars; returns the new terminator's address.
char* strcat_max(char* dst, const char* src, int n);
// Copies until a char in set, at most max chars when max is not 0.
char* copy_until_set(char* dst, const char* src, const char* set, int max);
// *s must be null (else fatal_exit("makestr in != NULL", 0)); stores and
// returns a heap string of n fill chars (n 0 counts as 1).
char* makestr(char** s, unsigned n, char fill);
void print_repeated_char(char c, int n, int newline);
// Prints msg (when not empty) and ends the process with code.
[[noreturn]] void fatal_exit(const char* msg, int code);
void swap_int(int32_t* a, int32_t* b);

// ---- Replacing ----
char* replaces_all_dynamic(char** s, const char* find, const char* repl);
char* replace_all_in_place(char* buf, const char* find, const char* repl, int nocase);
char* replace_first_nocase(char* buf, int size, const char* find, const char* repl);
int replace_first_nocase_dynamic(char** s, const char* find, const char* repl);
char* replace_all_nocase_dynamic(char** s, const char* find, const char* repl);

// ---- Splitting (entry count; a new string array in *out) ----
int split_by_chars(const char* s, char*** out, const char* delims, int nocase);
int split_by_chars_keep_empty(const char* s, char*** out, const char* delims);
int split_by_string(const char* s, char*** out, const char* sep, int keep_empty);
int split_by_string_nocase(const char* s, char*** out, const char* sep);
int split_by_strtok(const char* s, char*** out, const char* delims);
// unused is not read; max > 0 limits the field count.
int split_csv_line(const char* text, char*** out, const char* unused, int max);

// ---- Sorting and matching ----
// order 1 ascending, other values descending; nocase uses stricmp order.
void sort_strings(char*** arr, int count, int16_t order, int16_t nocase);
// qsort comparators over string-array entries (each argument is a char**).
int compare_strings_asc(const void* a, const void* b);
int compare_strings_desc(const void* a, const void* b);
int compare_strings_nocase_asc(const void* a, const void* b);
int compare_strings_nocase_desc(const void* a, const void* b);
// "*" any run, "?" one char; no escapes or classes.
int16_t wildcard_match(const char* text, const char* pattern, int16_t nocase);
