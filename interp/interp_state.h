// Interpreter state, results and error reports: creating an interpreter,
// finding call frames, the interpreter result, the central error report and
// the wrong-argument-count report, plus the process-wide flags that every
// interpreter of the process shares.
#pragma once
#include <stdint.h>

#include "interp/interp_layer_state.h"
#include "interp/process_state.h"
#include "interp/yarel_records.h"

#if defined(__GNUC__)
#define YAREL_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define YAREL_PRINTF(fmt, args)
#endif

// ---- Process-wide state (shared by every interpreter of the process) ----
// Each name refers to its field of the one record yarelProcess
// (interp/process_state.h), which yarelResetProcessState puts back.

// The interpreter that runs now; set by yarelInitInterp, saved and restored
// by code that runs a nested interpreter of its own.
extern yarelInterp*& _pglobal_interp;
// Set while the user's on_error command runs: reports are dropped then.
extern int32_t& on_error_active;
// Set by try/catch -quiet: the next yarelReportError prints nothing.
extern int32_t& error_quiet_once;
// Single-step mode of the evaluator (prompt before every command).
extern int32_t& single_step;
// The debug switch.
extern int32_t& debug_on;
// Command handlers running now (raised around every dispatch).
extern int32_t& handler_depth;
// Traced commands go to "trace.log" instead of the console.
extern int16_t& trace_to_file;
// Line after which the preprocessor met a {*}; 1 or more changes the
// wording of the unknown-variable report.
extern int32_t& expand_marker_line;
// Set while the macro ndebug is defined (assert and debug print do nothing).
extern int32_t& ndebug_flag;
// Nesting depth of yarelEval; evaluation deeper than YAREL_EVAL_DEPTH_LIMIT
// is refused with an error instead of exhausting the native stack.
extern int32_t& eval_depth;

// Set to 1 by every yarelReportError that printed its message (callers that
// add lines of their own to a report clear it first and test it after).
extern int32_t& yarel_last_report_printed;

// The position marker: routines store a number naming their own position
// when they start; exception reports print the latest one.
extern int32_t& yarel_position_marker;
#define YAREL_MARK_POSITION() (yarel_position_marker = __LINE__)

// Tables of names.
extern const char* const yarelStatusNames[9];   // "ok" .. "defined"
extern const char* const yarelErrorTexts[8];    // "No error" .. "Error"
extern const char* const _type_name[11];        // "auto" .. "list"

// ---- The stack of running command lines (stack-trace option) ----
// A string stack of 100 lines shared by every interpreter; a push onto the
// full stack is refused (returns 0), so the pop after that command removes
// the line of an enclosing one.
extern Stack& yarelTraceStack;  // in the interpreter layer record
// Pushes a copy of line; 1 pushed, 0 refused.
int yarelTraceStackPush(const char* line);
// Removes and frees the newest line; nothing when empty.
void yarelTraceStackPop();
// Lines on the stack now.
int yarelTraceStackDepth();
// Line i counted from the newest (0); null outside the stack.
const char* yarelTraceStackLine(int i);
// Removes every line.
void yarelTraceStackClear();

// ---- Routines ----

// Initialises a zeroed record: root frame, empty result; sets _pglobal_interp.
void yarelInitInterp(yarelInterp* interp);
// The frame of the given level, walking up from the current frame (negative
// levels count as 0; the root frame at the latest).
yarelCallFrame* yarelGetCallFrame(yarelInterp* interp, int level);
// Replaces the result with a copy of text (len < 1: the whole text, else the
// first len bytes). A null text leaves a null result. Always 0.
int yarelSetResult(yarelInterp* interp, const char* text, int len);
// Makes the heap block (from malloc, terminated after len bytes) the result
// itself instead of copying it; the interpreter owns and frees it from then
// on. A short text is copied into the result's own block instead, and the
// block freed.
void yarelAdoptResult(yarelInterp* interp, char* block, size_t len);
// The result text, "" when it is null.
const char* yarelResultText(const yarelInterp* interp);
// The running procedure's name, "root" at the top level or for a null interp.
const char* yarelProcName(yarelInterp* interp);
// The name of a status 0..8 (and ::errorCode set to it), else
// "Unhandled error".
const char* yarelStatusName(yarelInterp* interp, int code);
// The name of a variable type 0..10, else "error".
const char* yarelTypeName(int type);
// The central error report: formats into a 1,024-byte buffer (longer text is
// cut), stores it in ::errorMsg and prints it when verbose output, debugging
// or single-step is on. 1, or 0 when on_error took the report.
int yarelReportError(yarelInterp* interp, const char* format, ...) YAREL_PRINTF(2, 3);
// Stores a numbered error (0..7) in ::errorCode and its text in ::errorMsg;
// prints "context: text" when verbose output or debugging is on.
int yarelSetErrorCode(yarelInterp* interp, int number, const char* context);
// Reports an unexpected exception (printed only when verbose or debugging).
void yarelReportException(const char* where, const char* detail);
// Runs the user's on_error command when one exists: 1 when it ran, else 0.
int yarelCallOnError(yarelInterp* interp);
// The wrong-number-of-arguments report; returns its status (6, or the
// status of help for a last word "/?" or "--help").
int yarelArityError(yarelInterp* interp, int argc, char** argv);
