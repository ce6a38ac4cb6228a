// The evaluator: runs script text command by command, substituting
// variables and bracketed commands, and the substitution routines behind
// $$name, ${...}, array elements and the subst command.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"
#include "interp/tokenizer.h"

// Nesting limit of yarelEval: deeper evaluation (through brackets, eval,
// uplevel, procedures) fails with a reported error instead of overflowing the
// native stack. Procedures reach their own limit of 1000 levels well before.
enum { YAREL_EVAL_DEPTH_LIMIT = 4000 };

// Runs text; words_only: gather the first command's words only, decode them
// and leave their list text as the result. Returns the status.
int yarelEval(yarelInterp* interp, const char* text, int16_t words_only);
// yarelEval of text (not words only) whose length is known: the length
// characters at text, which end there with a terminator.
int yarelEvalText(yarelInterp* interp, const char* text, size_t length);
// yarelEval for the body of a loop, whose result the loop drops unread when
// it goes on: a result lent from a value edited in place with a gap (see
// interp/value_cache.h) is left lent rather than made contiguous.
int yarelEvalLoopBody(yarelInterp* interp, const char* text);

// Runs one command given as its words, with exactly the effects of
// yarelEval on the text that joins them with single blanks, for words that
// such a text would give back unchanged (see yarelWordIsPlain); the words
// are copied, so the caller's stay as they are.
int yarelEvalWords(yarelInterp* interp, int argc, const char* const* argv);
// True when a command run now through yarelEvalWords would pass the
// evaluator's nesting checks (depth and native stack) and nothing would be
// added around its handler but the count of commands run: no step limit,
// no single-stepping, no stack-trace line and no command tracing. A caller
// that then does a built-in handler's work itself has the same effects as
// running the command when it also counts it (command_counter) and clears
// result_type, as the dispatcher does for every command but set.
bool yarelEvalIsQuiet(yarelInterp* interp);

// True for a word that reads back as itself in a command text: not empty,
// and no blank, line end, ';', '$', '[', ']', '{', '}', '"' or backslash
// (and, for the command word, no leading '#').
bool yarelWordIsPlain(const char* word, bool command_word);

// name(subscript) from the parser's recorded subscript: 0 with a heap copy
// in *value, or 1 after an error report.
int evalResolveArray(yarelInterp* interp, yarelParser* parser, const char* name, char** value);
// $$name and ${...} values: new heap strings, or null.
char* yarelSubstVarsTwice(yarelInterp* interp, const char* text);
char* yarelSubstVars(yarelInterp* interp, const char* text);
// The value of the variable text names (borrowed from the result), or null.
const char* yarelResolveVarValue(yarelInterp* interp, const char* text);
// 1 when text looks like name(subscript).
int yarelIsArrayRef(const char* text);
// The substitution engine of subst: a new heap string, or null.
char* yarelSubst(yarelInterp* interp, const char* text, int do_vars, int do_cmds, int do_escapes);
char* yarelSubstText(yarelInterp* interp, const char* text, int do_vars, int do_cmds, int do_escapes);
// Appends one line for the words to the trace log at path.
void yarelTraceLogWrite(const char* path, char** words, int count);

extern const yarelCommandSpec yarelEvalCommands[];
