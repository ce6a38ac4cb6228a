// The command registry: one table per interpreter, kept sorted by name so
// that lookups are a binary search. Built-in commands, procedures and
// plug-in commands are all records of this table.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// A procedure's private data (the privdata of its command record, shared
// with its aliases). The registry frees it with the last record holding it.
struct yarelProcParam {
    int32_t words;    // 0 empty item (skipped), 1 name alone, 2 name and default
    char* name;       // heap string
    char* def;        // heap string; null when there is no default
};

struct yarelProcData {
    char* arglist;            // copy of the parameter-list text
    char* body;               // copy of the body text
    size_t body_len;          // its length when made by proc (0: not known, measured)
    int32_t param_count;      // items in the parameter list (empty ones too)
    yarelProcParam* params;   // param_count entries, or null
    // Calls of this procedure running now; while it is above 0 the record's
    // removal only marks the data (orphaned) and the last call frees it.
    int32_t active_calls;
    int32_t orphaned;
};

// A zeroed procedure data block (the allocator `proc` uses).
yarelProcData* yarelAllocProcData();

// Frees a procedure's data: texts, parameters and the block (null: nothing).
// Data of a procedure that is running is only marked and freed by
// yarelReleaseProcData when its last call ends.
void yarelFreeProcData(void* privdata);
// Keeps a procedure's data alive for the length of one call.
void yarelRetainProcData(yarelProcData* data);
void yarelReleaseProcData(yarelProcData* data);

// 1-based index of name in a sorted table, or 0 (a leading "::" is set
// aside).
int yarelFindCommandIndex(const yarelCmd* table, int count, const char* name);
// The record of name, or null (also for an unsorted or empty table).
yarelCmd* yarelGetCommand(yarelInterp* interp, const char* name);
// 0 registered, 1 null name or no memory, 8 (YAREL_DEFINED) already there.
int yarelRegisterCommand(yarelInterp* interp, const char* name, yarelCmdHandler handler,
                         void* privdata, int16_t flags);
// The same, with the least and most word counts (most -1: no limit) that the
// evaluator checks before the handler runs; yarelRegisterCommand gives 0, -1.
int yarelRegisterCommandWords(yarelInterp* interp, const char* name, yarelCmdHandler handler, void* privdata,
                              int16_t flags, int16_t min_words, int16_t max_words);
// Order of two records (const yarelCmd*) by name, bytes unsigned.
int yarelCompareCommands(const void* a, const void* b);
// 1 removed, 0 not found.
int yarelUnregisterCommand(yarelInterp* interp, const char* name);
// Name of the first record bound to handler, or null.
const char* yarelFindCommandByHandler(yarelInterp* interp, yarelCmdHandler handler);
// Removes every record bound to handler: 1 when none is left, 0 on failure
// or a null handler.
int yarelUnregisterHandler(yarelInterp* interp, yarelCmdHandler handler);
// Records holding privdata.
int yarelCountCommandsSharingData(yarelInterp* interp, void* privdata);
// Frees every record (shared procedure data once) and the table.
int yarelFreeCommandTable(yarelInterp* interp);
// Re-sorts the whole table (after a record's name was changed in place).
void yarelSortCommandTable(yarelInterp* interp);

// The commands and procs commands: info's subcommands run them.
int yarelCommandCommands(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandProcs(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelRegistryCommands[];
