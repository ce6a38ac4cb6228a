// Reading and writing single elements name(subscript) of array variables,
// and small routines that set flags on variables. An array is a variable of
// type array whose value is "<array>" and whose table maps subscripts to
// values. yarelArrayGet and yarelArraySet are also plug-in routines, so their
// argument lists and widths are fixed.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// Looks an element up; *value_out (may be null) borrows the value from the
// table. 1 found, 0 not.
int16_t yarelArrayGet(yarelInterp* interp, const char* name, const char* subscript,
                      char** value_out, int16_t nocase);
// Stores an element, creating or converting the array as needed. 0 ok, 1 error.
int32_t yarelArraySet(yarelInterp* interp, const char* name, const char* subscript,
                      const char* value, int32_t spare, char is_protected, char ignore_case);
// yarelArraySet for a caller that has just looked name up: v is what
// yarelGetVar(interp, name, -1) answered (null when there is no such
// variable), with nothing run in between. name has no leading '$'.
int32_t yarelArraySetFound(yarelInterp* interp, yarelVar* v, const char* name, const char* subscript,
                           const char* value, char is_protected, char ignore_case);
int16_t yarelGetArrayElementRef(yarelInterp* interp, const char* reference, char** value_out,
                                int16_t nocase);
int32_t yarelArraySetRef(yarelInterp* interp, const char* reference, const char* value,
                         int32_t spare, char is_protected, char ignore_case);
yarelVar* yarelGetArrayVarOfRef(yarelInterp* interp, const char* reference);
// Value of a $name(subscript) reference for the substitution engine: a new
// heap copy (caller frees), or null. See the source for the subscript-less
// form, which answers a borrowed value.
char* yarelResolveArrayRef(yarelInterp* interp, const char* text);
int32_t yarelSetVarConst(yarelInterp* interp, const char* name);
int32_t yarelClearVarConst(yarelInterp* interp, const char* name);
int32_t yarelSetArrayNoCase(yarelInterp* interp, const char* name);
