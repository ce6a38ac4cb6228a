// The interpreter layer's working state beside the process record: the
// stack of running command lines, the command-name indexes of the registry
// with the table version they follow, the size of the last result block,
// the pager's colouring state, the serial of temporary procedure names, and
// the parts kept by the evaluator, the expression evaluator, the token and
// value caches, the variable routines and the procedure calls (each in the
// header of its own record). Each file names its part through a reference
// into this record; the process reset (yarelResetProcessState) puts it back
// with the rest.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "interp/eval_state.h"
#include "interp/expr_state.h"
#include "interp/procedure_state.h"
#include "interp/token_cache_state.h"
#include "interp/value_cache_state.h"
#include "interp/variable_state.h"
#include "interp/yarel_records.h"
#include "support/stack.h"

enum { YAREL_TRACE_STACK_CAPACITY = 100, YAREL_NAME_INDEXES = 4 };

// A hash index of one interpreter's command table, valid while the table,
// its count and the table version are those it was built from.
struct yarelNameIndex {
    const yarelInterp* interp = nullptr;
    const yarelCmd* table = nullptr;
    int32_t count = 0;
    uint64_t version = 0;
    std::vector<int32_t> slots;  // 1-based record positions, 0 for an empty slot
    uint32_t mask = 0;
};

struct yarelInterpLayerState {
    // The stack of running command lines (for the trace and error reports).
    Stack trace_stack{YAREL_TRACE_STACK_CAPACITY, 1};
    // Counts changes of any command table; an index built at another
    // version is rebuilt before it is used.
    uint64_t table_version = 1;
    // A few interpreters at a time (the program's, the preprocessor's, one
    // made by `interp`); the oldest index gives way to a new interpreter.
    yarelNameIndex name_indexes[YAREL_NAME_INDEXES];
    unsigned next_victim = 0;
    // The usable size of the last result block made (see interp_state.cpp).
    const char* sized_block = nullptr;
    size_t sized_block_size = 0;
    // The pager's colouring state that carries from one line to the next.
    bool pager_in_string = false;
    bool pager_in_comment = false;
    // The serial of the temporary procedure names made without a GUID.
    uint64_t temporary_proc_serial = 0;
    // Whether the interpreter's table holds an on_error command, as asked
    // of the registry for that table at that table version.
    const yarelInterp* on_error_interp = nullptr;
    const yarelCmd* on_error_table = nullptr;
    int32_t on_error_count = 0;
    uint64_t on_error_version = 0;
    bool on_error_defined = false;
    // The text yarelReplaceDefines answers for no text.
    char empty_text[1] = "";
    // The working parts of the evaluator and the routines beside it.
    yarelEvalState eval;
    yarelExprState expr;
    yarelTokenCacheState token_cache;
    yarelValueCacheState value_cache;
    yarelVariableState variables;
    yarelProcedureState procedures;
};

extern yarelInterpLayerState yarelInterpLayer;

// Puts the record back to its values at process start (the command-line
// stack emptied, every kept block freed; the commands marked as readers of
// their words stay marked); called by yarelResetProcessState while no
// evaluation runs.
void yarelResetInterpLayerState();
