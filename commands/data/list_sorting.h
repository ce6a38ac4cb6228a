// The list sorter shared by `lsort`, `info` (the names it lists) and
// `array sort` (its numeric comparison), and the `lsort` command.
#pragma once
#include <cstdint>

#include "interp/yarel_records.h"

// Sorts the elements of a list text (empty elements dropped) and writes them
// separated by single blanks, an element holding a blank in braces. order 1
// is ascending, any other value descending; integer wins over real, real
// over nocase, and with none of them bytes are compared. A new heap string
// (the caller frees it), or null for a null or empty text or a list without
// elements. Called by lsort and, through the hooks, by info.
char* yarelSortList(const char* text, int16_t order, int16_t nocase, int16_t integer, int16_t real);

// qsort comparisons over arrays of element pointers (each argument points at
// a char*): signed 64-bit integers, or reals. A real that is not a number
// (NaN) sorts before every number and equal to another NaN, so that the
// order stays consistent for every input. yarelSortCompareInt is the
// integer comparison of array sort, through the hooks.
int yarelSortCompareInt(const void* a, const void* b);
int yarelSortCompareIntDesc(const void* a, const void* b);
int yarelSortCompareReal(const void* a, const void* b);
int yarelSortCompareRealDesc(const void* a, const void* b);

// The family's registration table, `lsort` (host/command_libraries.cpp
// registers it).
extern const yarelCommandSpec yarelListSortCommands[];
// Marks lsort as a command that only reads its words.
void yarelMarkSortReaders();
