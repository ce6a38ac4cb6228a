// The math functions of infix expressions (sqrt(2), max($a, $b),
// round($x, 2) ...), the `funct` command that runs one by name and the
// `arity` command that answers a function's number of arguments.
#pragma once
#include "interp/yarel_records.h"

// The 40 function names, in table order (for `functions` and the manual).
extern const char* const yarelMathFunctionNames[];
enum { YAREL_MATH_FUNCTION_COUNT = 40 };

// 1 when name is one of the 40 functions, compared without regard to case.
short yarelIsFunct(const char* name);

// The function's arity (the 40 functions and "error", compared exactly),
// or -1.
int yarelFunctArity(const char* name);

// Evaluates the call whose argument list starts at *cursor (blanks allowed
// before the "("); moves *cursor to the closing ")". Returns a new heap
// string (the caller frees it), or null after a reported error.
char* yarelExprCallFunct(yarelInterp* interp, const char* name, char** cursor);

extern const yarelCommandSpec yarelMathCommands[];
