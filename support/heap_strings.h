// Heap strings and string arrays: the two conventions that carry text
// through the whole program.
//
// A heap string is a NUL-terminated char* from malloc/realloc, held through
// its holder's address (char**); a null holder means "no string yet" and is
// accepted everywhere. A string array is a malloc'ed char** of exactly
// `count` slots (each a heap string or null) whose count the owner keeps
// beside it; an empty array is a null holder with count 0.
//
// Four of these routines are handed to plug-ins (strcat_dynamic,
// free_dynamic, argv_free, argv_append), so their argument order, widths and
// results must stay exactly as declared here.
#pragma once

#include <cstdint>

// Appends add to *s and returns the new *s. A null add changes nothing. With
// n <= 0 the whole of add is appended; with n > 0 at most n bytes, stopping
// at a terminator (add need not be terminated within n bytes). A null holder
// becomes a new string, so an empty add on a null holder gives "". On a
// failed allocation *s becomes null.
char* strcat_dynamic(char** s, const char* add, int n);

// Appends one byte c to *s (a null holder counts as ""); returns the new *s.
// On a failed allocation the old string is kept and null is returned.
char* strcatchar_dynamic(char** s, char c);

// Frees *s when it is not null and sets it to null; returns null.
char* free_dynamic(char** s);

// Appends copies of n strings of src to *arr (count slots) and returns the
// new count.
// - null arr: 0; n <= 0: count.
// - src given: a negative max refuses (count, nothing changes); the new
//   count is count + n, limited to max when max > 0 (a
//   max below count is taken as count); slots from count on get copies of
//   src[0], src[1], ... (a null entry gives a null slot).
// - src null: the array grows by n null slots; with 0 < max < count only the
//   first max old strings are kept, the others become null slots. A null
//   holder is left alone (count is returned).
// A failed allocation changes nothing and returns count.
int argv_append(char*** arr, int count, char** src, int n, int max);

// Frees the non-null strings of the first count slots and the array, and
// sets *arr to null. The result carries no meaning (0).
int argv_free(char*** arr, int count);

// Removes the first string equal to name (ASCII case folded when nocase);
// the last entry moves into the freed slot. Returns the new *count. Null or
// empty name, or no match: nothing changes. An emptied array becomes null.
int argv_remove(char*** arr, int* count, const char* name, int16_t nocase);

// Stores a new array of count null slots into *arr (the old holder is not
// freed: pass an empty one). With each_size > 0 every slot gets a buffer of
// each_size zero bytes plus a terminator. count <= 0 allocates nothing and
// returns *arr unchanged. Returns the new *arr, or null when an allocation
// failed (then everything allocated is released and *arr is null).
char** argv_alloc(char*** arr, int count, int each_size);
