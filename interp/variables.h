// Variables: lookup in the current or the root frame, scalars and constants,
// links made by upvar/global/static, the general read-or-write routine behind
// `set`, removal, value classification, and the commands set/=/variable and
// util.
//
// Links and lifetimes: a link is a variable whose `parent` points at another
// variable (its target). Every link is recorded in a process-wide registry
// (yarelLinkVar). When a target is freed while links to it still exist, each
// such link is detached: its parent becomes null, and data it shared with the
// target (table, stack, member list) is forgotten, so the link is left as a
// plain variable holding the value it last saw. A link therefore never points
// at freed memory. Every variable record must be released through
// yarelFreeVar so that the registry stays right.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "interp/interp_layer_state.h"
#include "interp/value_cache.h"
#include "interp/yarel_records.h"

yarelVar* yarelGetVar(yarelInterp* interp, const char* name, int level);
yarelVar* yarelGetVarGlob(yarelInterp* interp, const char* pattern, int nocase, int level);
int set_var(yarelInterp* interp, const char* name, const char* value, int unused);
int yarelSetConst(yarelInterp* interp, const char* name, const char* value, char is_protected,
                  int overwrite);
int yarelVarExists(yarelInterp* interp, const char* name);
int yarelSetVarType(yarelInterp* interp, const char* name, int type);
int yarelSetVarSize(yarelInterp* interp, const char* name, int size);
int yarelSetVarPointerFlag(yarelInterp* interp, const char* name, int16_t flag);
int yarelSetOrGetVar(yarelInterp* interp, const char* name, const char* value, int16_t report);
int16_t yarelUnsetVar(yarelInterp* interp, const char* name);
int16_t yarelUnsetStruct(yarelInterp* interp, const char* name, int16_t report);
// yarelUnsetStruct for a structure record of the given frame. Given a link
// to a structure, the structure it names goes (from its own frame) with the
// link; links elsewhere keep neither its members nor its address.
int16_t yarelUnsetStructVar(yarelInterp* interp, yarelCallFrame* frame, yarelVar* var, int16_t report);
// The block a structure variable owns, kept in its record (never read back
// from its value text, which scripts may change); null for any other
// variable and for links.
void* yarelStructBlock(const yarelVar* var);
void yarelSetStructBlock(yarelVar* var, void* block);
int yarelForceUnsetVar(yarelInterp* interp, const char* name);
void yarelSyncLinks(yarelVar* var);
int16_t yarelValueKind(const char* text, char* out, int size);

// Record helpers shared by the frame, array and definition code.
// A new zeroed variable record with copies of name and value, not yet in any
// frame; null when memory runs out.
yarelVar* yarelNewVar(const char* name, const char* value);
// Puts a variable at the head of a frame's list.
void yarelAddVarToFrame(yarelCallFrame* frame, yarelVar* var);
// Takes a variable out of its frame's list without freeing it; 1 when found.
int yarelRemoveVarFromFrame(yarelCallFrame* frame, yarelVar* var);
// Makes var a link to target (sets parent and records the link).
void yarelLinkVar(yarelVar* var, yarelVar* target);
// Frees a variable record: its value, name and subscript, and, unless it is
// a link, its table and stack. Links to it are detached first. A structure's
// block and members are not freed here (yarelUnsetStruct).
void yarelFreeVar(yarelVar* var);
// yarelFreeVar for a variable whose record may serve a variable of the same
// name soon (a parameter of the next call of a procedure): a plain variable
// that nothing links to is taken out of use as yarelFreeVar would, but its
// record keeps its name and value blocks; true then, and the record must
// go to yarelReuseVar or yarelFreeKeptVar. False when it was freed.
bool yarelFreeVarKeeping(yarelVar* var);
// The kept record made the new variable name = value, exactly as
// yarelNewVar(name, value) makes one (null when memory runs out: the
// record is freed then).
yarelVar* yarelReuseVar(yarelVar* kept, const char* name, const char* value);
// Frees a record kept by yarelFreeVarKeeping.
void yarelFreeKeptVar(yarelVar* kept);
// The variable at the end of var's link chain (var itself when it links
// nowhere); a walk that meets a cycle stops after a bounded number of steps.
const yarelVar* yarelChainEnd(const yarelVar* var);
// Call before freeing or replacing a variable's table, stack or member list
// while the variable itself stays: every link that reaches it (directly or
// through a chain) forgets the shared data and becomes a plain variable.
void yarelReleaseSharedData(yarelVar* var);
// Values that grow at their end. A value extended by yarelAppendToValue
// grows in its own block with room to spare, and its length is remembered,
// so that a run of appends costs what is added, not what is there already.
// The remembered length is checked against the value before it is trusted
// and forgotten by every engine routine that writes a value; code that
// shortens a value in place calls yarelSyncLinks or yarelValueChanged.
//
// Appends the n texts of parts to var's value; false when memory runs out
// (the value is then unchanged). The caller handles links and flags.
bool yarelAppendToValue(yarelVar* var, const char* const* parts, int n);
// Appends the n bytes of text to var's value, whose length len the caller
// has just measured (yarelValueLength), so it is not measured again; false
// when memory runs out, as yarelAppendToValue.
bool yarelAppendTextToValue(yarelVar* var, size_t len, const char* text, size_t n);
// Replaces the len bytes of var's value at offset at with the n bytes of
// text, in the value's own block where it has room (else the block grows
// with room to spare); false when memory runs out (the value is then
// unchanged). at + len must lie within the value, and text must not be a
// piece of it. The caller handles links and flags.
bool yarelSpliceValue(yarelVar* var, size_t at, size_t len, const char* text, size_t n);
// Makes a copy of text var's own value, changed 1, as a write through a
// link leaves the link once every variable along its chain holds the text.
// text may be a piece of var's value.
void yarelSetOwnValue(yarelVar* var, const char* text);
// The length of var's value (0 without one).
size_t yarelValueLength(const yarelVar* var);
// Forgets what is remembered about the value text at val.
void yarelValueChanged(const char* val);
// Number of links that now point at var (for tests and introspection).
int yarelCountLinksTo(const yarelVar* var);
// Finds a variable by exact name in one frame (no link refresh), or null.
// A value with a gap (interp/value_cache.h) closes when its variable is
// found. Done in line: every read of a variable starts here.
inline yarelVar* yarelFindVarInFrame(yarelCallFrame* frame, const char* name) {
    if (!frame || !name) return nullptr;
    const char first = name[0];
    for (yarelVar* v = frame->vars; v; v = v->next) {
        const char* a = v->name;
        if (!a || a[0] != first) continue;
        // Names are short: compared here rather than by a call.
        const char* b = name;
        while (*a && *a == *b) ++a, ++b;
        if (*a == *b) {
            if (yarelInterpLayer.value_cache.gap_var == v) yarelCloseValueGapOf(v);
            return v;
        }
    }
    return nullptr;
}

// The program text last loaded by `load` (answered by util -source), and the
// path of the script last run (current_script_path, answered by util
// -scriptname; set by `source` and `load`).
void yarelSetLastSource(const char* text);
void yarelSetLastScriptName(const char* path);

int yarelCommandSet(yarelInterp* interp, int argc, char** argv, void* privdata);
// Marks set and its other names as commands that may run while a result is
// lent (interp/value_cache.h): a loop body of lappend and set does not copy
// the list at every pass. They also take a bracketed command's long result
// as their value word uncopied: set m [lsort $l] keeps the sorted text once.
void yarelMarkSetLentKeeping();

extern const yarelCommandSpec yarelVariableCommands[];
