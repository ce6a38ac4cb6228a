// Infix expressions evaluated at run time: $a + 2 * (b - 1),
// max($x, 3) > 10 && $ok, $n > 0 ? 1 : -1. The evaluator reads strictly from
// left to right and performs each operator, as soon as its operands are
// known, by running the operator command (+ a b, ! a); it knows no
// precedence itself (see expr_compile.h for the pass that adds it).
#pragma once
#include "interp/yarel_records.h"

// Evaluates an expression text: braces are unwrapped, bracketed commands
// run, parentheses checked, then the infix evaluator runs. *result must be
// null on entry and receives a new heap string (the caller frees it) or
// stays null. The status is also left in interp->last_code.
int yarelExprEval(yarelInterp* interp, const char* text, char** result);

// Evaluates the infix expression at *cursor; returns a new heap string or
// null, moves *cursor to where it stopped and sets *error (when given) to
// the failing status, 0 when nothing failed.
char* yarelExprEvalInfix(yarelInterp* interp, char** cursor, int* error);

// Reads the operator at the start of text (after blanks and tabs) into out
// (at least 3 bytes); *length receives the number of operator characters it
// stands for. Returns out, or null when no operator stands there (an empty
// rest gives an empty out and length 0).
char* yarelExprGetOperator(const char* text, char* out, int* length);

// 1, 2 or 3, or 0 when op is not an operator.
int yarelExprOperatorArity(const char* op);

extern const yarelCommandSpec yarelExprCommands[];
// Marks expr as a command that may run while a result is lent or words are
// pinned (interp/value_cache.h): it reads variables through the lookups and
// sets a result of its own, and anything it runs goes through the
// evaluator, so lindex $l [expr {$i % 10}] reads the list where it stands.
void yarelMarkExprLentKeeping();
