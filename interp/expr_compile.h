// Two text-to-text passes over infix expressions:
// - the precedence pass inserts parentheses so that the strictly
//   left-to-right evaluator computes *, / and ** before + and -, and the
//   operands of && and || before the logical operators;
// - the decomposition compiles an expression into nested prefix commands
//   ([+ $a [* 2 $b]], [funct max 1 2]) and folds constant parts to their
//   values, so that it costs nothing to parse when it runs.
#pragma once
#include <cstdint>
#include <string>

#include "interp/process_state.h"
#include "interp/yarel_records.h"

// Constant folding of the decomposition: on at start; `explain` and the
// -explain form switch it off for the time of their call.
extern int16_t& fold_constants;

// Rewrites the heap string *text in place: 0 on success, 1 when a run of
// more than two "+"/"-" characters was found (the text is then unchanged),
// 2 when the text nests too deeply to be rewritten.
short yarelExprApplyPrecedence(char** text);
// The same pass on a string, rewritten in place (unchanged on failure).
short yarelExprApplyPrecedenceTo(std::string& text);

// Appends the prefix form of text to *out, which must be null on entry (a
// non-null *out, or an empty text, gives success with nothing appended).
// 0 on success, 1 on failure (after a report). passed_on is only handed to
// the recursive calls.
int DecomposeExpression(const char* text, char** out, KeyList* passed_on);

// 1 when text contains "(" and every ")" after the first "(" is followed by
// another ")" or by the end.
int yarelExprIsGrouped(const char* text);

// 1 when a comma stands outside parentheses.
int yarelExprHasTopLevelComma(const char* text);

// Splits text at separator outside parentheses into a new string array in
// *pieces (empty pieces dropped; each piece and the array are malloc'ed)
// and returns the count.
int yarelExprSplitTopLevel(const char* text, char*** pieces, char separator);

// 1 when a prefix text holds nothing that could change from one run to the
// next: only digits, ".", operator characters, brackets, parentheses, blanks
// and tabs, and calls "funct name" of functions other than rand, rnd and
// srand (which draw or seed random numbers).
int yarelExprIsConstant(const char* text);
