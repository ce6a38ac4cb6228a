// The language manual: `help` shows a topic of the manual file yarel.man
// (read from the current folder) with its colour markup and paging, `find`
// lists the topics whose text holds a keyword.
#pragma once

#include "interp/yarel_records.h"

// The manual's file name, looked for in the current folder.
extern const char* const YAREL_MANUAL_FILE;  // "yarel.man"

// Shows the topic named text (search 0) or lists the topics holding the
// keyword text (search non-zero) from the manual file. -1 when the file
// cannot be opened; in topic mode 1 when the topic was found, else 0; in
// search mode the number of topics listed. 0 for an empty file name or
// text. skip_see_also leaves lines holding "see also" out of the search;
// code_colour is the attribute of code-block lines.
int yarelShowManual(yarelInterp* interp, const char* file, const char* text, short search, short skip_see_also,
                    int code_colour);

// `help`, also run by the arity report for a last word "/?" or "--help".
int yarelCommandHelp(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelManualCommands[];
