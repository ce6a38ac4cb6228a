// The records of the Yarel interpreter that every layer and every plug-in
// sees: the interpreter, call frames, variables and commands. Field order and
// widths are part of the plug-in binary interface, so they must not change.
#pragma once
#include <stdint.h>

class hash_table;
class KeyList;
class Stack;

struct yarelInterp;
struct yarelCallFrame;
struct yarelVar;

// A command handler: built-in commands, procedures and plug-in commands alike.
typedef int (*yarelCmdHandler)(yarelInterp* interp, int argc, char** argv, void* privdata);

// Status codes returned by every handler and by yarelEval.
enum yarelStatus : int {
    YAREL_OK = 0,
    YAREL_ERROR = 1,
    YAREL_RETURN = 2,
    YAREL_BREAK = 3,
    YAREL_CONTINUE = 4,
    YAREL_EXIT = 5,
    YAREL_STOP = 6,
    YAREL_GOTO = 7,
    YAREL_DEFINED = 8,
};

// Variable type numbers.
enum yarelVarType : int32_t {
    YAREL_VAR_AUTO = 0,
    YAREL_VAR_CONST = 1,
    YAREL_VAR_ARRAY = 2,
    YAREL_VAR_STRUCT = 3,
    YAREL_VAR_FIELD = 4,
    YAREL_VAR_POINTER = 5,
    YAREL_VAR_VARIANT = 6,
    YAREL_VAR_DICT = 7,
    YAREL_VAR_STACK = 8,
    YAREL_VAR_UNKNOWN = 9,
    YAREL_VAR_LIST = 10,
};

struct yarelCmd {
    char* name;               // owned
    yarelCmdHandler handler;
    void* privdata;           // a procedure's yarelProcData, else null
    int16_t flags;            // 1 for a procedure
    // Word counts the evaluator checks before the handler runs: fewer than
    // min_words or more than max_words (when not -1) get the arity report.
    int16_t min_words;
    int16_t max_words;
};

struct yarelCallFrame {
    int32_t level;            // 0 for the root frame
    int32_t argc;             // words of the command running in this frame
    char** argv;              // owned by the evaluator
    yarelVar* vars;           // newest first
    yarelCallFrame* parent;   // null for the root
    char* proc_name;          // owned; null at the root
};

struct yarelVar {
    char* val;                // owned value text
    char* name;               // owned, without any :: prefix
    int32_t type;
    int32_t size;
    uint8_t is_pointer;
    uint8_t is_constant;
    uint8_t is_protected;
    uint8_t ignore_case;
    KeyList* list;            // a structure's members
    unsigned char variant[16];
    int32_t level;
    yarelVar* parent;         // linked variable, or null
    Stack* stack;             // a stack variable's stack
    hash_table* table;        // an array's or dictionary's table
    yarelVar* next;           // next variable of the same frame
    uint8_t changed;
    char* subscript;          // owned; element key of a link to an array element
};

struct yarelInterp {
    int32_t level;
    yarelCallFrame* callframe;
    yarelCmd* commands;
    int32_t command_count;
    int16_t commands_sorted;
    char* result;             // owned; may be null (read as empty)
    int32_t result_len;
    int32_t command_counter;
    char* trace_text;
    int16_t trace_on;
    char** trace_names;
    int32_t trace_count;
    int16_t watch_on;
    char** watch_names;
    int32_t watch_count;
    int32_t last_code;
    int32_t result_type;
};

// One entry of a command family's registration table; a table ends with an
// entry whose name is null. min_words and max_words are the least and most
// words of a call, the command word included (0 and -1: not checked); the
// evaluator answers a call outside them with yarelArityError before the
// handler runs. A command whose counts depend on its words checks them itself.
struct yarelCommandSpec {
    const char* name;
    yarelCmdHandler handler;
    int16_t min_words = 0;
    int16_t max_words = -1;
};
