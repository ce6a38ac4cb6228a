// Dictionaries: dictionary variables (type 7, value "<dict>", owning a
// hash_table) and dictionary text (a list of alternating keys and values),
// and the `dict` command with its subcommands.
#pragma once

#include <string>

#include "interp/yarel_records.h"

// The dictionary variable's table as dictionary text (a new heap string the
// caller frees); null when var is null, no dictionary, without a table or
// without entries. The evaluator renders $d and `set d` reads a dictionary
// through it (yarelHooks.dictToList).
char* yarelDictToList(yarelInterp* interp, yarelVar* var);
// The same text written into *text for the evaluator to keep while the
// table stays as it is ("" for no entries); *as_stored is set when
// splitting it gives back every key and value as the table holds them, so
// that a lookup in the table answers for the text
// (yarelHooks.dictToKeptText).
void yarelDictToKeptText(yarelInterp* interp, yarelVar* var, std::string* text, bool* as_stored);

// Empties the table of the dictionary variable of that name (current
// frame): 1 done (also for a dictionary without a table), 0 for an empty
// name or when no dictionary of that name exists. Used by `dict clear`.
int yarelDictClear(yarelInterp* interp, const char* name);

extern const yarelCommandSpec yarelDictCommands[];

// Marks dict get as a command that only reads its words (the evaluator may
// hand it variable values without copying them).
void yarelMarkDictReaders();
