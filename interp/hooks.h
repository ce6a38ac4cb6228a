// Calls from the interpreter core into the command libraries above it. The
// core never includes their headers: the program (or a test) fills this one
// table at start, and every hook that is still null takes a defined, reported
// path in the core instead of a call.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "interp/yarel_records.h"

struct yarelHookTable {
    // Command tables of the libraries above the core, registered by
    // yarelRegisterCoreCommands after the core's own; a null-terminated array.
    const yarelCommandSpec* const* commandTables;

    // The exec handler, run for an unknown command word while autoexec is on.
    yarelCmdHandler exec;
    // The help command, run by the arity report for "/?" and "--help".
    yarelCmdHandler help;
    // The interactive command line, started by `interp`.
    int (*commandLine)(yarelInterp* interp);
    // The window-message pump used by doevents, vwait and friends.
    void (*pumpMessages)(void);
    // The list sorter and its integer comparison (info, array sort).
    char* (*sortList)(const char* text, int order, int nocase, int integer, int real);
    int (*compareIntegers)(const void* a, const void* b);
    // `run`, used by util -test.
    yarelCmdHandler run;

    // Writing to a numeric stream handle (the decimal number `open` gives),
    // used by `puts`: writes len bytes of text to the stream and answers 1,
    // or 0 when the handle names no open stream. While it is null every
    // numeric handle is invalid.
    int (*streamWrite)(int32_t handle, const char* text, size_t len);
    // The structure member reader and writer (`->` and `=>` handlers): the
    // evaluator reads $s.m through structItem with the words "item" and the
    // member's name.
    yarelCmdHandler structItem;
    yarelCmdHandler structSet;
    // The member of the structure variable named structName that the text
    // ".member" names: a new heap copy of its bytes, or null (used for
    // $a(i).member, where the element holds the structure's name).
    char* (*resolveStructMember)(yarelInterp* interp, const char* structName, const char* member);
    // The dictionary list writer: a dictionary variable's list text (a new
    // heap string, or null when it has no entries).
    char* (*dictToList)(yarelInterp* interp, yarelVar* var);
    // The same text written into *text (replacing it) for the evaluator to
    // keep with the table; *as_stored tells whether splitting the text
    // gives back each key and value as the table holds them (no element of
    // it is one the splitter reads otherwise). Null: dictToList is used.
    void (*dictToKeptText)(yarelInterp* interp, yarelVar* var, std::string* text, bool* as_stored);
    // The `stack` and `struct` command handlers, through which `clear`
    // removes stack and structure variables with their unset subcommands
    // (null until those libraries exist: a stack variable is then removed
    // directly, a structure through the core's structure release).
    yarelCmdHandler stackCommand;
    yarelCmdHandler structCommand;
    // Called by yarelFreeInterp once the interpreter's frames are gone, so
    // that a library can free what it keeps for that interpreter (the raw
    // memory blocks a script allocated and did not free).
    void (*releaseInterp)(yarelInterp* interp);
    // Called by `run` before it starts the loaded program: puts back the
    // state of the libraries that a fresh program starts without (the text
    // store's accumulators). Null: nothing to put back.
    void (*startProgram)(void);
};

// The table lives in the process record (process_state.h); a reset of the
// record keeps it, as it is the program's wiring rather than its state.
extern yarelHookTable& yarelHooks;
