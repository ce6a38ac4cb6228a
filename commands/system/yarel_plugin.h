/* The Yarel plug-in binary interface: everything a plug-in library sees.
 *
 * A plug-in is a shared library NAME.so loaded by the script command `lib`
 * ("lib NAME"; "lib NAME.dll" finds the same file). A bare name is looked
 * for in the program's folder, then by the system's library search.
 * It exports the functions below by these exact names with C linkage; only
 * the handlers named in its function list are needed for commands to appear,
 * every other export is optional. The loader calls them in this order:
 *
 *   load:    _lib_init, _get_command_list, _get_function_list,
 *            _get_export_count, then each handler is looked up by name and
 *            registered as a command, then _export_common_routines receives
 *            the 17 interpreter routines and must answer 17 (anything else
 *            rolls the load back: its commands go and the library is closed).
 *   unload:  _lib_cleanup(0) (255 = busy: the library stays loaded), then the
 *            commands bound to its handlers are removed, then it is closed.
 *   -info:   _get_dll_date, _get_dll_version.   -description: _get_dll_comment.
 *
 * A plug-in reaches the interpreter only through the routine table it is
 * handed; strings it takes from the program or hands to it live on the
 * program's heap (routines malloc and free of the table). Build a plug-in
 * with hidden visibility (-fvisibility=hidden) and mark its exports with
 * YAREL_PLUGIN_EXPORT, so that none of its own symbols can be bound to a
 * function of the program of the same name.
 *
 * This header is valid C (C99 and later) and C++. In C++ the records come
 * from interp/yarel_records.h; in C the same records are declared here with
 * the same layout.
 */
#ifndef YAREL_PLUGIN_H
#define YAREL_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include "interp/yarel_records.h"
#else
/* The interpreter's records as a C plug-in sees them (same fields, order and
 * widths as the C++ declarations; the container pointers are opaque). */
typedef struct yarelInterp yarelInterp;
typedef struct yarelCallFrame yarelCallFrame;
typedef struct yarelVar yarelVar;
typedef struct yarelCmd yarelCmd;

typedef int (*yarelCmdHandler)(yarelInterp* interp, int argc, char** argv, void* privdata);

enum {
    YAREL_OK = 0,
    YAREL_ERROR = 1,
    YAREL_RETURN = 2,
    YAREL_BREAK = 3,
    YAREL_CONTINUE = 4,
    YAREL_EXIT = 5,
    YAREL_STOP = 6,
    YAREL_GOTO = 7,
    YAREL_DEFINED = 8
};

enum {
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
    YAREL_VAR_LIST = 10
};

struct yarelCmd {
    char* name;
    yarelCmdHandler handler;
    void* privdata;
    int16_t flags;
    int16_t min_words; /* least words the evaluator lets through */
    int16_t max_words; /* most words, -1 for no limit */
};

struct yarelCallFrame {
    int32_t level;
    int32_t argc;
    char** argv;
    yarelVar* vars;
    yarelCallFrame* parent;
    char* proc_name;
};

struct yarelVar {
    char* val;
    char* name;
    int32_t type;
    int32_t size;
    uint8_t is_pointer;
    uint8_t is_constant;
    uint8_t is_protected;
    uint8_t ignore_case;
    struct KeyList* list;
    unsigned char variant[16];
    int32_t level;
    yarelVar* parent;
    struct Stack* stack;
    struct hash_table* table;
    yarelVar* next;
    uint8_t changed;
    char* subscript;
};

struct yarelInterp {
    int32_t level;
    yarelCallFrame* callframe;
    yarelCmd* commands;
    int32_t command_count;
    int16_t commands_sorted;
    char* result;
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
#endif

#ifdef __cplusplus
#define YAREL_PLUGIN_EXTERN_C extern "C"
extern "C" {
#else
#define YAREL_PLUGIN_EXTERN_C
#endif

#if defined(_WIN32)
/* A DLL exports only what is marked, so none of its own symbols show. */
#define YAREL_PLUGIN_VISIBLE __declspec(dllexport)
#elif defined(__GNUC__)
#define YAREL_PLUGIN_VISIBLE __attribute__((visibility("default")))
#else
#define YAREL_PLUGIN_VISIBLE
#endif
/* Marks a definition of an export or a command handler in a plug-in. */
#define YAREL_PLUGIN_EXPORT YAREL_PLUGIN_EXTERN_C YAREL_PLUGIN_VISIBLE

/* The number of routines in the table; _export_common_routines answers it. */
#define YAREL_PLUGIN_ROUTINE_COUNT 17

/* ---- The 17 interpreter routines, in the order they are passed ---- */

/* 1: a variable by name; level -1 searches the current frame, any other
 *    level (or a name beginning "::") the root frame. Null when absent. */
typedef yarelVar* (*yarelPluginGetVar)(yarelInterp* interp, const char* name, int level);
/* 2: creates or assigns a scalar (null stored as ""); the level is not used.
 *    0 ok, 1 error. */
typedef int (*yarelPluginSetVar)(yarelInterp* interp, const char* name, const char* value,
                                 int level);
/* 3: appends n characters of text to the heap string *s (all of them when
 *    n <= 0); returns the new *s. */
typedef char* (*yarelPluginStrcatDynamic)(char** s, const char* text, int n);
/* 4: frees the heap string *s and sets it to null; returns null. */
typedef char* (*yarelPluginFreeDynamic)(char** s);
/* 5: the innermost frame whose level is at most level; the root frame for a
 *    negative level. */
typedef yarelCallFrame* (*yarelPluginGetCallFrame)(yarelInterp* interp, int level);
/* 6: 1-based position of name in a sorted command table, 0 when absent. */
typedef int (*yarelPluginFindCommandIndex)(const yarelCmd* table, int count, const char* name);
/* 7: the command record of name, or null. */
typedef yarelCmd* (*yarelPluginGetCommand)(yarelInterp* interp, const char* name);
/* 8: splits list text into a new string array; *out must be null on entry.
 *    Returns the element count (count_only: counts without building). */
typedef int (*yarelPluginTokenise)(const char* text, char*** out, int16_t count_only);
/* 9: frees a string array of count slots and sets it to null. */
typedef void (*yarelPluginArgvFree)(char*** array, int count);
/* 10: copies text as the interpreter's result; len below 1 means the whole
 *     string. Returns 0. */
typedef int (*yarelPluginSetResult)(yarelInterp* interp, const char* text, int len);
/* 11, 12: the program's heap. */
typedef void* (*yarelPluginMalloc)(size_t size);
typedef void (*yarelPluginFree)(void* block);
/* 13: element subscript of array name (a leading "$" is skipped); *value_out
 *     borrows the stored value. 1 found, 0 not. */
typedef int16_t (*yarelPluginArrayGet)(yarelInterp* interp, const char* name,
                                       const char* subscript, char** value_out,
                                       int16_t nocase);
/* 14: stores an element, creating the array on demand; refuses a constant.
 *     The int32_t is not read. 0 ok, 1 error. */
typedef int32_t (*yarelPluginArraySet)(yarelInterp* interp, const char* name,
                                       const char* subscript, const char* value,
                                       int32_t unused, char is_protected, char nocase);
/* 15: appends copies of n strings of source to *array (count slots), up to
 *     max slots when max > 0; returns the new count. */
typedef int (*yarelPluginArgvAppend)(char*** array, int count, char** source, int n, int max);
/* 16: deletes a plain, structure or field variable ("::" = root frame).
 *     1 deleted, 0 not. */
typedef int16_t (*yarelPluginUnsetVar)(yarelInterp* interp, const char* name);
/* 17: reads (value null) or sets scalars, array elements a(b), structure
 *     members s.m and dictionaries; the value becomes the result.
 *     0 ok, 1 error. */
typedef int (*yarelPluginSetOrGetVar)(yarelInterp* interp, const char* name, const char* value,
                                      int16_t report_errors);

/* The routine table in its fixed order. A plug-in receives the entries as 17
 * separate arguments of _export_common_routines and keeps them in a table
 * of this type of its own. */
typedef struct yarelPluginRoutineTable {
    yarelPluginGetVar getVar;                      /*  1 yarelGetVar */
    yarelPluginSetVar setVar;                      /*  2 set_var */
    yarelPluginStrcatDynamic strcatDynamic;        /*  3 strcat_dynamic */
    yarelPluginFreeDynamic freeDynamic;            /*  4 free_dynamic */
    yarelPluginGetCallFrame getCallFrame;          /*  5 yarelGetCallFrame */
    yarelPluginFindCommandIndex findCommandIndex;  /*  6 yarelFindCommandIndex */
    yarelPluginGetCommand getCommand;              /*  7 yarelGetCommand */
    yarelPluginTokenise tokenise;                  /*  8 TclTokenised3 */
    yarelPluginArgvFree argvFree;                  /*  9 argv_free */
    yarelPluginSetResult setResult;                /* 10 yarelSetResult */
    yarelPluginMalloc malloc_;                     /* 11 malloc */
    yarelPluginFree free_;                         /* 12 free */
    yarelPluginArrayGet arrayGet;                  /* 13 yarelArrayGet */
    yarelPluginArraySet arraySet;                  /* 14 yarelArraySet */
    yarelPluginArgvAppend argvAppend;              /* 15 argv_append */
    yarelPluginUnsetVar unsetVar;                  /* 16 yarelUnsetVar */
    yarelPluginSetOrGetVar setOrGetVar;            /* 17 yarelSetOrGetVar */
} yarelPluginRoutineTable;

/* The program's own table, the one handed to every plug-in (defined by the
 * loader; a plug-in keeps its copy under a name of its own). */
extern const yarelPluginRoutineTable yarelPluginRoutines;

/* ---- The exports of a plug-in: signatures of the looked-up functions ---- */

/* Script command names: an array of _get_export_count() names. */
typedef char** (*yarelPluginGetCommandList)(void);
/* Exported function name of each command's handler, index for index. */
typedef char** (*yarelPluginGetFunctionList)(void);
/* Entries in both arrays. */
typedef int (*yarelPluginGetExportCount)(void);
/* Called at every load and every "-replace", before any command is
 * registered and before the routine table is handed over. */
typedef void (*yarelPluginLibInit)(void);
/* Receives the routine table, entry 1 first; must return 17. */
typedef int (*yarelPluginExportCommonRoutines)(
    yarelPluginGetVar getVar, yarelPluginSetVar setVar,
    yarelPluginStrcatDynamic strcatDynamic, yarelPluginFreeDynamic freeDynamic,
    yarelPluginGetCallFrame getCallFrame, yarelPluginFindCommandIndex findCommandIndex,
    yarelPluginGetCommand getCommand, yarelPluginTokenise tokenise,
    yarelPluginArgvFree argvFree, yarelPluginSetResult setResult, yarelPluginMalloc malloc_,
    yarelPluginFree free_, yarelPluginArrayGet arrayGet, yarelPluginArraySet arraySet,
    yarelPluginArgvAppend argvAppend, yarelPluginUnsetVar unsetVar,
    yarelPluginSetOrGetVar setOrGetVar);
/* Called with 0 before unloading; 255 means busy (the library stays loaded). */
typedef int (*yarelPluginLibCleanup)(int reserved);
/* Version times 100. */
typedef int (*yarelPluginGetDllVersion)(void);
/* Build date text. */
typedef const char* (*yarelPluginGetDllDate)(void);
/* Description text. */
typedef const char* (*yarelPluginGetDllComment)(void);

/* The busy answer of _lib_cleanup. */
#define YAREL_PLUGIN_BUSY 255

/* The exports as a plug-in defines them (each one it offers, with
 * YAREL_PLUGIN_EXPORT); declared here so that a wrong signature fails to
 * compile. */
YAREL_PLUGIN_VISIBLE char** _get_command_list(void);
YAREL_PLUGIN_VISIBLE char** _get_function_list(void);
YAREL_PLUGIN_VISIBLE int _get_export_count(void);
YAREL_PLUGIN_VISIBLE void _lib_init(void);
YAREL_PLUGIN_VISIBLE int _export_common_routines(
    yarelPluginGetVar getVar, yarelPluginSetVar setVar,
    yarelPluginStrcatDynamic strcatDynamic, yarelPluginFreeDynamic freeDynamic,
    yarelPluginGetCallFrame getCallFrame, yarelPluginFindCommandIndex findCommandIndex,
    yarelPluginGetCommand getCommand, yarelPluginTokenise tokenise,
    yarelPluginArgvFree argvFree, yarelPluginSetResult setResult, yarelPluginMalloc malloc_,
    yarelPluginFree free_, yarelPluginArrayGet arrayGet, yarelPluginArraySet arraySet,
    yarelPluginArgvAppend argvAppend, yarelPluginUnsetVar unsetVar,
    yarelPluginSetOrGetVar setOrGetVar);
YAREL_PLUGIN_VISIBLE int _lib_cleanup(int reserved);
YAREL_PLUGIN_VISIBLE int _get_dll_version(void);
YAREL_PLUGIN_VISIBLE const char* _get_dll_date(void);
YAREL_PLUGIN_VISIBLE const char* _get_dll_comment(void);

#ifdef __cplusplus
}
#endif

#endif /* YAREL_PLUGIN_H */
