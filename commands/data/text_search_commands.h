// The text search, cutting and splitting commands: positions of texts and
// characters, cuts at separators and character sets, parts by position,
// in-place trims and overwrites of variables, splits into arrays and lists,
// column slicing and line wrapping.
#pragma once

#include "interp/yarel_records.h"

// Handlers that `string` runs for its slice, left, mids, match and right
// subcommands, with the words from the subcommand on.
int yarelCommandSlice(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandLeft(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandMids(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandMatch(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandRight(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelTextSearchCommands[];
