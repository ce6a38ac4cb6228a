// Dates as text: one-letter format codes expanded into a 512-character
// buffer (format_date), and "$"-macros expanded inside a heap string
// (expand_date_macros).
//
// Format codes: d j D l N w S z W F M m n t L Y y o a A g h G H i s B U e T
// I O P Z, and the macros r, c, C. A backslash keeps the next character.
#pragma once

#include <cstdint>
#include <ctime>

// Characters format_date writes at most; its buffer needs one more byte.
constexpr int DATE_FORMAT_MAX = 512;
constexpr int DATE_FORMAT_BUFFER_SIZE = DATE_FORMAT_MAX + 1;

// Expands fmt for the record into out (DATE_FORMAT_BUFFER_SIZE bytes); ""
// for a null, empty or too long format. The code U normalises the record
// (mktime with the daylight flag 0). Returns out.
char* format_date(const char* fmt, char* out, std::tm* tm);
// format_date of the UTC breakdown of *t ("" for a null pointer or a time
// that cannot be broken down).
char* format_date_from_time(const char* fmt, char* out, const int32_t* t);
char* format_date_va(const char* fmt, char* out, int32_t t);
// format_date into one static buffer.
char* format_date_static(const char* fmt, std::tm* tm);

// strftime's "%W" week number of the record plus 1; 0 when it gives nothing.
int week_of_year(const std::tm* tm);

// Replaces $env.NAME references, $exename and the date macros ($date,
// $fulldate, $dd, $mmmm, ...) inside the heap string *s, in place (it may
// be reallocated). Returns *s; a null or empty string stays as it is.
char* expand_date_macros(char** s, std::tm* tm);
// expand_date_macros with the local time now.
char* expand_date_macros_now(char** s);
