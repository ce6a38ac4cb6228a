// Procedures and call frames: proc, the call of a procedure, the release of
// a frame, and the commands that work across frames (return, level, uplevel,
// upvar, global, static, is_active).
#include "interp/procedures.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/eval.h"
#include "interp/interp_layer_state.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/registry.h"
#include "interp/short_text.h"
#include "interp/variables.h"
#include "platform/heap_blocks.h"
#include "support/hash_table.h"
#include "support/stack.h"

using kit::frame_level;
using kit::dup_text;
using command_util::run_command;

namespace {

// Frees a word array as TclTokenised3 hands it out, the words first and then the array. A null
// array is accepted, and null entries do no harm because free ignores them.
void free_words(char** arr, int count) {
    if (!arr) return;
    for (int i = 0; i < count; i++) free(arr[i]);
    free(arr);
}

// Saturates instead of wrapping: 3000000000 becomes INT_MAX. Level words can hold numbers of any
// size, so both the number and the computed target pass through here.
int clamp_int(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The frame of exactly the given level, walking from the current frame
// towards the root; null when there is none.
yarelCallFrame* frame_of_level(yarelInterp* interp, int level) {
    // Only the chain from the current frame to the root is searched. While uplevel has made an
    // outer frame current, the deeper frames cannot be found from here.
    for (yarelCallFrame* f = interp->callframe; f; f = f->parent)
        if (f->level == level) return f;
    return nullptr;
}

// Only the start of the word is checked, so "2", "@1", "@-1" and also "2abc" count as level words,
// while "-1" and "x" do not. In the two-word form of upvar a variable name that begins with a
// digit is therefore read as a level.
bool is_level_word(const char* w) {
    if (!w || !*w) return false;
    if (w[0] == '@') {
        const char* p = w + 1;
        if (*p == '-' || *p == '+') p++;
        return *p >= '0' && *p <= '9';
    }
    return w[0] >= '0' && w[0] <= '9';
}

// Target level of a level word: "@n" absolute, otherwise relative to the
// current level; never below 0.
int level_of_word(yarelInterp* interp, const char* w, int* number) {
    // The arithmetic is done in long long and clamped at the end. At level 3 the word "1" gives 2,
    // "@1" gives 1, and "5" gives 3 - 5 = -2, which is raised to 0.
    long long n;
    long long target;
    if (w[0] == '@') {
        n = kit::read_atol(w + 1);
        target = n;
    } else {
        n = kit::read_atol(w);
        target = static_cast<long long>(frame_level(interp)) - n;
    }
    // The caller receives the number as it was written, for messages, and not the level it leads
    // to.
    if (number) *number = clamp_int(n);
    if (target < 0) target = 0;
    return clamp_int(target);
}

// Makes a link named local in the current frame to target.
yarelVar* add_link(yarelInterp* interp, const char* local, yarelVar* target) {
    // The link starts with the target's value, with "" standing in for a null one, and then takes
    // over its type, flags and containers, so that it reads like the target from the moment it
    // exists.
    yarelVar* link = yarelNewVar(local, target->val ? target->val : "");
    if (!link) return nullptr;
    link->type = target->type;
    link->is_pointer = target->is_pointer;
    link->is_constant = target->is_constant;
    link->is_protected = target->is_protected;
    link->ignore_case = target->ignore_case;
    link->size = target->size;
    // The list, table and stack fields are taken over as they stand and nothing is built anew. The
    // containers still belong to the target, which is why yarelDropCallFrame passes over struct
    // variables that have a parent.
    link->list = target->list;
    link->table = target->table;
    link->stack = target->stack;
    link->level = frame_level(interp);
    link->changed = 1;
    // The tie to the target is made before the link enters the current frame, so a lookup there
    // never meets it as an independent variable.
    yarelLinkVar(link, target);
    yarelAddVarToFrame(interp->callframe, link);
    return link;
}

// upvar for one array element name(subscript).
int upvar_element(yarelInterp* interp, const char* cmd, const char* first_arg, const char* name, const char* local,
                  int target_level) {
    // The first '(' and the last ')' bound the subscript, so a(b(c)) means array a with key b(c).
    // At least one character must lie between them: in "a()" close is open + 1, which is below
    // open + 2, and the name is refused.
    const char* open = strchr(name, '(');
    const char* close = strrchr(name, ')');
    if (!close || close < open + 2) {
        kit::command_error(interp, "%s: Invalid array subscript '%s'", cmd, name);
        return YAREL_ERROR;
    }
    // For a(x), open is at 1 and close at 3, so the array name takes 1 character and the key 3 - 1
    // - 1 = 1.
    std::string arr(name, open - name);
    std::string key(open + 1, close - open - 1);
    yarelCallFrame* frame = frame_of_level(interp, target_level);
    if (!frame) {
        kit::command_error(interp, "%s: Error processing %s", cmd, first_arg);
        kit::set_result(interp, "");
        return YAREL_ERROR;
    }
    // The array functions are given no frame and work on the current one, so the target frame is
    // made current for the access. The caller's frame has to be back before the link is added, or
    // the link would land in the target frame.
    yarelCallFrame* here = interp->callframe;
    interp->callframe = frame;
    char* value = nullptr;
    std::string element;
    bool ok = true;
    // An existing element supplies its value. A missing one is created empty, along with whatever
    // the array needs, so that the link has something to refer to.
    if (yarelArrayGet(interp, arr.c_str(), key.c_str(), &value, 0)) {
        element = value ? value : "";
    } else if (yarelArraySet(interp, arr.c_str(), key.c_str(), "", 0, 0, 0) != 0) {
        ok = false;
    }
    // The link is tied to the variable of the whole array. Which element is meant is recorded only
    // in the link's subscript.
    yarelVar* array_var = yarelFindVarInFrame(frame, arr.c_str());
    interp->callframe = here;
    if (!ok) {
        kit::command_error(interp, "%s: Can't create new parent var '%s'", cmd, name);
        return YAREL_ERROR;
    }
    if (!array_var) {
        kit::command_error(interp, "%s: Variable '%s' not found (can't be created)", cmd, arr.c_str());
        return YAREL_ERROR;
    }
    // A link name cannot itself be an element. With `upvar a(x)` the local word is a(x) too, so
    // the link is named after the array, a; with `upvar a(x) y` it is named y.
    const char* link_name = (!local || !*local || strchr(local, '(')) ? arr.c_str() : local;
    yarelVar* link = yarelNewVar(link_name, element.c_str());
    if (!link) return YAREL_ERROR;
    link->subscript = dup_text(key.c_str());
    link->level = frame_level(interp);
    link->changed = 1;
    yarelLinkVar(link, array_var);
    yarelAddVarToFrame(interp->callframe, link);
    return YAREL_OK;
}

// Frames of finished calls kept for the next calls, each with the block of
// its procedure name when that is small. They are ordinary heap blocks: a
// frame made elsewhere is dropped into the same store.
using NameBlock = yarelFrameNameBlock;
using SpareFrame = yarelSpareFrame;
// Both names are references into the layer's record, so the store lives there and is not kept per
// interpreter: a frame dropped by one call may serve the next call of any interpreter using that
// record.
SpareFrame (&spare_frames)[YAREL_SPARE_FRAMES] = yarelInterpLayer.procedures.spare_frames;
int& spare_frame_count = yarelInterpLayer.procedures.spare_frame_count;
// The most variable records a finished frame keeps for the next call.
constexpr int kKeptVarsPerFrame = 8;

// Takes the most recently dropped frame, or allocates one. The name block and the variable records
// that come with it pass to the caller, who must use or free them, because the slot no longer
// counts as filled.
yarelCallFrame* new_frame(NameBlock* name_block, yarelVar** kept_vars) {
    if (spare_frame_count > 0) {
        SpareFrame& s = spare_frames[--spare_frame_count];
        // The frame is cleared so that it looks just like a fresh one from calloc. The name block
        // and kept records are stored in the slot beside the frame, so the clearing does not lose
        // them.
        memset(s.frame, 0, sizeof *s.frame);
        *name_block = s.name;
        *kept_vars = s.kept_vars;
        return s.frame;
    }
    *name_block = NameBlock();
    *kept_vars = nullptr;
    return static_cast<yarelCallFrame*>(calloc(1, sizeof(yarelCallFrame)));
}

// The next pointer is read before its record is freed, since the chain runs through the records
// themselves.
void free_kept_vars(yarelVar* kept) {
    while (kept) {
        yarelVar* next = kept->next;
        yarelFreeKeptVar(kept);
        kept = next;
    }
}

// Takes over the frame, its name and the kept records: they either go into the store together or
// are freed here. The caller must not touch any of them afterwards.
void drop_frame(yarelCallFrame* f, char* name, yarelVar* kept_vars) {
    NameBlock kept;
    if (name) {
        // The block's usable size is recorded, not the length of the name in it, so a later and
        // longer name can still fit. Blocks above 128 bytes are freed, so one very long name does
        // not stay in the store.
        const size_t size = platform_heap_block_size(name);
        if (size <= 128) {
            kept.block = name;
            kept.size = size;
        } else {
            free(name);
        }
    }
    // The bound must agree with YAREL_SPARE_FRAMES, the length of the array. When 32 frames are
    // already waiting, everything handed in is freed instead.
    if (spare_frame_count < 32) {
        spare_frames[spare_frame_count++] = {f, kept, kept_vars};
        return;
    }
    free_kept_vars(kept_vars);
    free(kept.block);
    free(f);
}

// A copy of name in the given block when it fits (else in a new one).
char* name_into(NameBlock block, const char* name) {
    // Owns the block from here on: it is either returned with the name in it or freed. The caller
    // must forget its own pointer either way.
    const size_t n = yarelTextLength(name);
    // The comparison is strict to leave room for the terminating zero: a block of 16 bytes takes a
    // name of up to 15 characters.
    if (block.block && block.size > n) {
        yarelCopyBytes(block.block, name, n + 1);
        return block.block;
    }
    free(block.block);
    return dup_text(name, n);
}

// Sets parameter name to value in the new frame of a call (the current
// frame): what set_var does, with the lookup left out while the frame has
// no variable of that name yet. False when the variable cannot be set.
// A record kept from an earlier frame (*kept, a chain) serves the new
// variable when one is left.
bool bind_parameter(yarelInterp* interp, yarelCallFrame* frame, const char* name, const char* value,
                    yarelVar** kept) {
    // A "::" name does not belong to this frame, and a repeated name, as in `proc p {a a} ...`,
    // must change the existing variable instead of adding a second record. Both go through
    // set_var. For the first parameter the frame is empty and the search is skipped.
    if ((name[0] == ':' && name[1] == ':') || (frame->vars && yarelFindVarInFrame(frame, name)))
        return set_var(interp, name, value, -1) == 0;
    yarelVar* v;
    if (*kept) {
        // The record leaves the chain before it is reused, so the clean-up of unused records in
        // yarelCallProc cannot free a variable that now belongs to the frame.
        yarelVar* record = *kept;
        *kept = record->next;
        v = yarelReuseVar(record, name, value);
    } else {
        v = yarelNewVar(name, value);
    }
    if (!v) return false;
    v->level = frame->level;
    v->changed = 1;
    yarelAddVarToFrame(frame, v);
    return true;
}

}  // namespace

// ------------------------------------------------------------ definition ---

int yarelMakeProcData(yarelInterp* interp, const char* cmdword, const char* params, const char* body,
                      yarelProcData** out) {
    *out = nullptr;
    // Cleared memory matters here: the early exits hand a half-filled record to yarelFreeProcData,
    // and the call reads words 0 and null names as parameters to skip.
    yarelProcData* pd = static_cast<yarelProcData*>(calloc(1, sizeof(yarelProcData)));
    if (!pd) return YAREL_ERROR;
    pd->arglist = dup_text(params);
    pd->body = dup_text(body);
    pd->body_len = pd->body ? strlen(pd->body) : 0;
    char** items = nullptr;
    // The parameter list is split twice: first into items, then each item into a name and an
    // optional default. Both arrays are heap blocks owned here and are released with free_words on
    // every way out.
    int count = TclTokenised3(params ? params : "", &items, 0);
    pd->param_count = count;
    if (count > 0) {
        pd->params = static_cast<yarelProcParam*>(calloc(static_cast<size_t>(count), sizeof(yarelProcParam)));
        if (!pd->params) {
            free_words(items, count);
            yarelFreeProcData(pd);
            return YAREL_ERROR;
        }
    }
    for (int i = 0; i < count; i++) {
        std::string item = items[i] ? items[i] : "";
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
        yarelProcParam* p = &pd->params[i];
        if (item.empty()) continue;  // an empty item: words 0
        char** parts = nullptr;
        // An item "b" gives one word, a name without default. An item "b 5" gives two, the name b
        // and the default 5. Three or more words are an error that discards the whole definition.
        int n = TclTokenised3(item.c_str(), &parts, 0);
        if (n > 2) {
            kit::command_error(interp, "%s: Invalid argument '%s'", cmdword, item.c_str());
            free_words(parts, n);
            free_words(items, count);
            yarelFreeProcData(pd);
            return YAREL_ERROR;
        }
        if (n <= 0) {
            free_words(parts, n);
            continue;
        }
        // Strips one enclosing pair of double quotes. A single quote character alone is left as it
        // is, because the pair needs at least two characters.
        auto unquote = [](std::string s) {
            if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
            return s;
        };
        p->words = n;
        // An empty name (written {}) is kept with its default: `info args`
        // shows it as {} and the call skips it without taking an argument.
        p->name = dup_text(parts[0] ? unquote(parts[0]).c_str() : "");
        if (n == 2) {
            std::string def = parts[1] ? unquote(parts[1]) : "";
            // All three spellings of an empty default are stored as "" without running a
            // substitution.
            if (def.empty() || def == "{}" || def == "\"\"") {
                p->def = dup_text("");
            } else {
                // The default is substituted once, when the procedure is defined, and the outcome
                // is stored. A bracketed command in a default is thus not run again at each call.
                char* sub = yarelSubst(interp, def.c_str(), 0, 1, 1);
                p->def = sub ? sub : dup_text("");
            }
        }
        free_words(parts, n);
    }
    free_words(items, count);
    *out = pd;
    // The caller's pointer is set only when the record is complete; after a failure it is still
    // null and there is nothing for the caller to free.
    return YAREL_OK;
}

int yarelCommandProc(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    if (argc < 4) return yarelArityError(interp, argc, argv);
    // The parameter list is read (and its bracketed defaults run) before the
    // name is registered; a name already taken is refused by registration.
    yarelProcData* pd = nullptr;
    if (yarelMakeProcData(interp, argv[0], argv[2], argv[3], &pd) != YAREL_OK) return YAREL_ERROR;
    // The record is registered as the command's private data and comes back to yarelCallProc as
    // privdata at each call. If registration fails it still belongs to this function and is freed
    // below.
    int rc = yarelRegisterCommand(interp, argv[1], yarelCallProc, pd, 1);
    if (rc != 0) {
        if (rc == YAREL_DEFINED)
            kit::command_error(interp, "%s: '%s' is already defined", argv[0], argv[1]);
        yarelFreeProcData(pd);
        return YAREL_ERROR;
    }
    kit::set_result(interp, "");
    return YAREL_OK;
}

// ------------------------------------------------------------------ calls ---

void yarelDropCallFrame(yarelInterp* interp) {
    // Ends the current frame: structs are unset first, the other variables are freed or set aside,
    // then the parent becomes current and the frame goes to the store. An exception on the way is
    // reported and the frame is still taken off the chain, so the interpreter never stays on a
    // finished frame.
    YAREL_MARK_POSITION();
    if (!interp || !interp->callframe) return;
    yarelCallFrame* f = interp->callframe;
    // The name is detached because its block travels separately to drop_frame, which decides
    // whether to keep it.
    char* name_block = f->proc_name;
    f->proc_name = nullptr;
    yarelVar* kept = nullptr;
    try {
        // Structures first (with their members and blocks), then the rest.
        bool any_struct = false;
        // A quick look first, so that a frame without structs does not pay for the vector. Links
        // have a parent and are left out: their struct belongs to the variable they point to.
        for (yarelVar* v = f->vars; v && !any_struct; v = v->next)
            any_struct = v->type == YAREL_VAR_STRUCT && !v->parent && v->list;
        if (any_struct) {
            // The structs are collected before any is unset, since unsetting one changes the very
            // list being walked.
            std::vector<yarelVar*> structs;
            for (yarelVar* v = f->vars; v; v = v->next)
                if (v->type == YAREL_VAR_STRUCT && !v->parent && v->list) structs.push_back(v);
            for (yarelVar* s : structs) {
                // Unsetting an earlier struct may have removed this one as well. The pointer is
                // therefore looked up in the list again, by comparison only, before it is used.
                bool present = false;
                for (yarelVar* v = f->vars; v && !present; v = v->next) present = v == s;
                if (present) yarelUnsetStructVar(interp, f, s, 0);
            }
        }
        // A few plain variables keep their records for the next call, in
        // the order they were made (the list holds the newest first).
        int kept_count = 0;
        // Each variable is unhooked from the head before it is released, so the list stays valid
        // throughout. Pushing onto the front of kept reverses the order: a list c, b, a becomes
        // the chain a, b, c, which matches the order in which the next call binds its parameters.
        while (f->vars) {
            yarelVar* v = f->vars;
            f->vars = v->next;
            // At most eight records are kept. With eleven plain variables the eight newest go to
            // the chain and the three oldest to yarelFreeVar. After yarelFreeVarKeeping returns
            // false the record is not touched again.
            if (kept_count < kKeptVarsPerFrame && yarelFreeVarKeeping(v)) {
                v->next = kept;
                kept = v;
                ++kept_count;
            } else if (kept_count >= kKeptVarsPerFrame) {
                yarelFreeVar(v);
            }
        }
    } catch (...) {
        yarelReportException("yarelDropCallFrame", nullptr);
    }
    interp->callframe = f->parent;
    drop_frame(f, name_block, kept);
}

// Runs a procedure: a new frame is pushed, the arguments are bound to the parameters, the body is
// evaluated and the frame is dropped again. The limits are checked before the frame exists, so
// those early returns have nothing to undo. Surplus arguments are ignored and missing ones take
// their default or "".
int yarelCallProc(yarelInterp* interp, int argc, char** argv, void* privdata) {
    YAREL_MARK_POSITION();
    yarelProcData* pd = static_cast<yarelProcData*>(privdata);
    if (!pd) {
        kit::command_error(interp, "proc: NULL pointer in pd");
        return YAREL_ERROR;
    }
    const char* pname = argc > 0 && argv[0] ? argv[0] : "";
    // The level tested is the caller's. The new frame gets one more, so the deepest frame allowed
    // has exactly the level proc_level_limit.
    if (frame_level(interp) >= proc_level_limit) {
        yarelReportError(interp, "Stack overflow in proc '%s' at level %i (check recursion) in %s\r\n", pname,
                         frame_level(interp), yarelProcName(interp));
        return YAREL_ERROR;
    }
    if (pd->param_count > 0 && !pd->params) {
        kit::command_error(interp, "proc '%s' argument list '%s' is invalid", pname, pd->arglist ? pd->arglist : "");
        return YAREL_ERROR;
    }
    yarelCallFrame* caller = interp->callframe;
    NameBlock name_block;
    yarelVar* kept = nullptr;
    yarelCallFrame* frame = new_frame(&name_block, &kept);
    if (!frame) {
        free(name_block.block);
        return YAREL_ERROR;
    }
    // Records of the last frame's variables not taken by a parameter.
    struct KeptVars {
        // Holds a reference to kept, not a copy: bind_parameter moves kept forward as it uses
        // records, and at every exit the destructor frees just what is left.
        yarelVar*& list;
        ~KeptVars() { free_kept_vars(list); }
    } unused_kept{kept};
    frame->level = caller ? caller->level + 1 : 1;
    frame->parent = caller;
    // The frame becomes current before the parameters are bound, because set_var, which serves
    // repeated and "::" names, looks at the current frame.
    interp->callframe = frame;
    // The data stays alive for the call even if the procedure removes itself.
    yarelRetainProcData(pd);
    int status;
    try {
        // k is the next argument and moves once for each named parameter, even past the end;
        // skipped parameters do not move it. For `proc p {a {b 5}} ...` the call `p 1` gives a = 1
        // and b = 5, and `p 1 2 3` leaves the 3 unused.
        int k = 1;
        for (int i = 0; i < pd->param_count; i++) {
            yarelProcParam* p = &pd->params[i];
            if (p->words == 0 || !p->name || !*p->name) continue;
            // Declared outside the branches because value may point into it until the parameter
            // has been bound.
            std::string joined;
            const char* value;
            if (k < argc) {
                int left = argc - k;
                // Only a last parameter named args collects the rest, and only when more than one
                // argument is left. A single one is passed as it is, so the argument "x y" arrives
                // as x y and not as {x y}; with none left the default applies.
                if (i + 1 == pd->param_count && left > 1 && strcmp(p->name, "args") == 0) {
                    for (int j = k; j < argc; j++) {
                        if (j > k) joined += ' ';
                        const char* w = argv[j] ? argv[j] : "";
                        // Words holding a blank or tab are braced so that they remain one list
                        // item: the words a and "b c" become a {b c}.
                        if (strpbrk(w, " \t")) {
                            joined += '{';
                            joined += w;
                            joined += '}';
                        } else {
                            joined += w;
                        }
                    }
                    value = joined.c_str();
                } else {
                    value = argv[k] ? argv[k] : "";
                }
            } else {
                value = p->def ? p->def : "";
            }
            k++;
            if (!bind_parameter(interp, frame, p->name, value, &kept)) {
                kit::command_error(interp, "proc '%s' Failed to set variable '%s'", pname, p->name);
                kit::command_error(interp, "proc: Exception calling '%s'", pname);
                kit::set_result(interp, "");
                // The same unwinding as after a normal call, done by hand. The frame has no
                // proc_name yet, so its name block is still separate and must be freed here;
                // yarelDropCallFrame then makes the caller's frame current.
                interp->callframe = frame;
                free(name_block.block);
                yarelDropCallFrame(interp);
                yarelReleaseProcData(pd);
                return YAREL_ERROR;
            }
        }
        // The frame owns the name from this point. Clearing name_block right after keeps the free
        // below from releasing it a second time. The name is the word used in the call, so `::p`
        // is stored with its colons.
        frame->proc_name = name_into(name_block, pname);
        name_block = NameBlock();
        status = pd->body ? yarelEvalText(interp, pd->body, pd->body_len ? pd->body_len : strlen(pd->body))
                          : YAREL_ERROR;
    } catch (...) {
        // An exception becomes an ordinary error status and takes the same way out as any other
        // result, so the frame and the procedure data are released in this case too.
        yarelReportException("proc", "Unhandled exception");
        status = YAREL_ERROR;
    }
    free(name_block.block);  // still here only when binding the parameters threw
    // Whatever the body did to the current frame, the call's own frame is
    // the one dropped, and the caller's frame is current again.
    interp->callframe = frame;
    yarelDropCallFrame(interp);
    interp->callframe = caller;
    yarelReleaseProcData(pd);
    // A return ends only the procedure itself and counts as success for the caller. Every other
    // status, such as one chosen with `return -code`, passes through unchanged.
    return status == YAREL_RETURN ? YAREL_OK : status;
}

// Gives 1 when the current frame runs the named procedure, 2 when only an outer frame does, and 0
// otherwise. Names are compared as they were called, so a procedure started as `::p` is not found
// under p.
int yarelIsProcActive(yarelInterp* interp, const char* name) {
    if (!interp || !interp->callframe || interp->callframe->level == 0 || !name) return 0;
    yarelCallFrame* f = interp->callframe;
    if (f->proc_name && strcmp(f->proc_name, name) == 0) return 1;
    for (f = f->parent; f; f = f->parent)
        if (f->proc_name && strcmp(f->proc_name, name) == 0) return 2;
    return 0;
}

// --------------------------------------------------------------- commands ---

namespace {

int yarelCommandReturn(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc > 4) return yarelArityError(interp, argc, argv);
    // The value is the first word unless that word is -code. `return v -code error` keeps v, while
    // `return -code error msg` takes its value from the third word.
    const char* value = argc > 1 ? argv[1] : nullptr;
    int status = YAREL_RETURN;
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] != '-' || strcmp(argv[i], "-code") != 0) continue;
        if (i == 1) value = argc > 3 ? argv[3] : "";
        if (i + 1 < argc) {
            const char* w = argv[i + 1];
            int code = -1;
            // The position in yarelStatusNames is the status number. A word that matches none of
            // the nine names, in either case of letters, is read as a number.
            for (int s = 0; s < 9; s++)
                if (kit::equals_nocase(w, yarelStatusNames[s])) code = s;
            status = code >= 0 ? code : clamp_int(kit::read_atol(w));
        }
        break;
    }
    // The result takes its copy safely even from a piece of itself.
    kit::set_result(interp, value);
    return status;
}

// Under uplevel the answer is the level of the frame the script runs in, not that of the procedure
// that called uplevel.
int yarelCommandLevel(yarelInterp* interp, int, char**, void*) {
    kit::set_result_int(interp, frame_level(interp));
    return YAREL_OK;
}

int yarelCommandUplevel(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    if (argc != 2 && argc != 3) return yarelArityError(interp, argc, argv);
    // Without a level word the script runs at level 0, the root, and not one level up.
    int target = 0;
    const char* script = argv[argc - 1];
    if (argc == 3) target = level_of_word(interp, argv[1], nullptr);
    yarelCallFrame* frame = frame_of_level(interp, target);
    if (!frame) {
        kit::command_error(interp, "%s: Callframe %i not found", argv[0], target);
        return YAREL_ERROR;
    }
    // The script is evaluated from a private copy, so it does not depend on the argument words
    // while it runs.
    std::string text(script);
    yarelCallFrame* saved = interp->callframe;
    interp->callframe = frame;
    int status = yarelEval(interp, text.c_str(), 0);
    // The saved frame is put back whatever the status, because the caller's own clean-up and
    // lookups depend on it.
    interp->callframe = saved;
    return status;
}

// Links a local name to a variable of another frame, creating that variable when it is missing.
// Once the options are removed the forms are `name`, `name local` and `level name ?local?`; global
// and static build on the last one.
int yarelCommandUpvar(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    bool nocomplain = false;
    std::vector<const char*> words;
    for (int i = 1; i < argc; i++) {
        // Every word that begins with '-' is dropped as an option, so a negative number never
        // arrives as a level.
        if (argv[i][0] == '-') {
            if (strcmp(argv[i], "-nocomplain") == 0) nocomplain = true;
            continue;
        }
        words.push_back(argv[i]);
    }
    if (words.empty()) return yarelArityError(interp, argc, argv);
    const char* cmd = argv[0];
    const char* name;
    const char* local;
    int target;
    int level_number = 1;
    bool explicit_level = false;
    int caller_level = frame_level(interp) > 0 ? frame_level(interp) - 1 : 0;
    // `upvar x y` links y to the caller's x, and `upvar 1 x` is read as level and name, with x as
    // the local name too. At level 0 the caller's level is taken as 0.
    if (words.size() == 1 || (words.size() == 2 && !is_level_word(words[0]))) {
        name = words[0];
        local = words.size() == 2 ? words[1] : words[0];
        target = (name[0] == ':' && name[1] == ':') ? 0 : caller_level;
    } else {
        target = level_of_word(interp, words[0], &level_number);
        explicit_level = true;
        name = words[1];
        local = words.size() >= 3 ? words[2] : words[1];
    }
    bool global_name = name[0] == ':' && name[1] == ':';
    // Only the one-word form strips the prefix from the local name. Callers that give a level must
    // pass a plain local name, as yarelCommandGlobal and yarelCommandStatic do.
    if (words.size() == 1 && global_name) local = name + 2;

    if (strchr(name, '(')) return upvar_element(interp, cmd, words[0], name, local, target);

    if (yarelFindVarInFrame(interp->callframe, local)) {
        kit::command_error(interp, "%s: '%s' already exists", cmd, local);
        return YAREL_ERROR;
    }
    // At level 2, `upvar 0 ::x` asks for level 2 and the root at once and is refused, while `upvar
    // @0 ::x` agrees with itself.
    if (global_name && explicit_level && target > 0) {
        kit::command_error(interp, "%s: Conflict between requested level %i and global var prefix '%s'", cmd, target, name);
        return YAREL_ERROR;
    }
    const char* bare = global_name ? name + 2 : name;
    yarelCallFrame* frame = frame_of_level(interp, global_name ? 0 : target);
    if (!frame || !*bare) {
        if (nocomplain) return YAREL_OK;
        yarelReportError(interp, "%s: Variable '%s' not found at uplevel %i in %s\r\n", cmd, name, level_number,
                         yarelProcName(interp));
        return YAREL_ERROR;
    }
    yarelVar* t = yarelFindVarInFrame(frame, bare);
    if (!t) {
        // A missing target is created empty in its own frame and carries that frame's level, not
        // the current one.
        t = yarelNewVar(bare, "");
        if (!t) return YAREL_ERROR;
        t->level = frame->level;
        t->changed = 1;
        yarelAddVarToFrame(frame, t);
    }
    // The variable of this very frame and name (`upvar b` or `global b` at
    // the top level): it is the variable itself, and a link beside it would
    // make a second variable of that name.
    if (frame == interp->callframe && strcmp(bare, local) == 0) return YAREL_OK;
    return add_link(interp, local, t) ? YAREL_OK : YAREL_ERROR;
}

// Links each name to the root's variable through upvar with level @0. The value after -value goes
// only to variables that did not exist before; the result is "1", or "0" with an error.
int yarelCommandGlobal(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    if (argc < 2) return yarelArityError(interp, argc, argv);
    int last = argc;
    const char* init = nullptr;
    if (argc >= 3 && strcmp(argv[argc - 2], "-value") == 0) {
        init = argv[argc - 1];
        last = argc - 2;
    }
    int status = YAREL_OK;
    yarelCallFrame* root = interp->callframe;
    while (root && root->parent) root = root->parent;
    for (int i = 1; i < last; i++) {
        const char* name = argv[i];
        const char* bare = (name[0] == ':' && name[1] == ':') ? name + 2 : name;
        // Must be asked before upvar runs, since upvar creates a missing variable and the answer
        // would then be true for every name.
        bool existed = yarelFindVarInFrame(root, bare) != nullptr;
        // The local name is what follows the first "::". `global ::x` gives x, and `global p::n`
        // links the root's p::n as n, which is how a static of procedure p can be reached from
        // elsewhere.
        const char* sep = strstr(name, "::");
        std::string local = sep ? std::string(sep + 2) : std::string(name);
        char w0[] = "upvar";
        char w1[] = "@0";
        std::string w2(name);
        // The argument words are char*, so the names are copied into writable buffers that live
        // until upvar returns.
        std::vector<char> b2(w2.begin(), w2.end());
        b2.push_back('\0');
        std::vector<char> b3(local.begin(), local.end());
        b3.push_back('\0');
        char* words[] = {w0, w1, b2.data(), b3.data()};
        status = yarelCommandUpvar(interp, 4, words, nullptr);
        if (status == YAREL_OK && init && !existed) set_var(interp, local.c_str(), init, -1);
    }
    if (status != YAREL_OK) {
        kit::command_error(interp, "%s: %s setting variable '%s'", argv[0], "Error", argv[1]);
        kit::set_result(interp, "0");
        return YAREL_ERROR;
    }
    kit::set_result(interp, "1");
    return YAREL_OK;
}

// A static is a root variable named after its procedure, linked into the current frame. In p,
// `static n 0` creates p::n with 0 on the first call; later calls only make the link again, so a
// value of 5 survives although 0 is given. Outside a procedure the name itself is used, without a
// link.
int yarelCommandStatic(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    if (argc < 2) return yarelArityError(interp, argc, argv);
    kit::set_result(interp, "0");
    const char* cmd = argv[0];
    std::string name(argv[1]);
    bool unset = false, nocomplain = false;
    const char* value = nullptr;
    for (int i = 2; i < argc; i++) {
        if (strcmp(argv[i], "-unset") == 0) unset = true;
        else if (strcmp(argv[i], "-nocomplain") == 0) nocomplain = true;
        else value = argv[i];
    }
    bool in_proc = interp->callframe && interp->callframe->level > 0 && interp->callframe->proc_name;
    // A procedure called as ::p keeps its statics under the same global name
    // as when called as p.
    const char* pname = in_proc ? interp->callframe->proc_name : "";
    if (pname[0] == ':' && pname[1] == ':') pname += 2;
    std::string global_name = in_proc ? std::string(pname) + "::" + name : name;
    yarelCallFrame* root = interp->callframe;
    while (root && root->parent) root = root->parent;

    if (unset) {
        yarelVar* v = yarelGetVar(interp, name.c_str(), -1);
        if (!v) {
            if (nocomplain) return YAREL_OK;
            kit::command_error(interp, "%s: Variable '%s' not found", cmd, name.c_str());
            return YAREL_ERROR;
        }
        // The protected flag, set at the end of this function, is what tells a static from an
        // ordinary variable here.
        if (!v->is_protected) {
            if (nocomplain) return YAREL_OK;
            kit::command_error(interp, "%s: Can't unset non-static variable '%s'", cmd, name.c_str());
            return YAREL_ERROR;
        }
        // The static is the global behind the local link: both go.
        yarelVar* g = yarelFindVarInFrame(root, global_name.c_str());
        // The flags are cleared on the link and the global before removal, because unset refuses
        // protected variables.
        v->is_protected = 0;
        if (g) g->is_protected = 0;
        auto remove = [&](const std::string& target, bool is_stack) -> int {
            int rc = run_command(interp, is_stack ? std::vector<std::string>{"stack", "unset", target, "-nocomplain"}
                                                  : std::vector<std::string>{"unset", target, "-nocomplain"});
            if (rc >= 0) return rc;
            // Without those commands a plain variable is removed directly.
            return yarelUnsetVar(interp, target.c_str()) ? YAREL_OK : YAREL_ERROR;
        };
        // Read now, because v may no longer exist after the first removal.
        bool is_stack = v->type == YAREL_VAR_STACK;
        int rc = remove(name, is_stack);
        // The global is looked up afresh: it is removed in a second step only if it is still there
        // after the local name has gone.
        if (rc == YAREL_OK && in_proc && yarelFindVarInFrame(root, global_name.c_str()))
            rc = remove("::" + global_name, is_stack);
        if (rc != YAREL_OK) {
            if (!nocomplain)
                kit::command_error(interp, "%s: Failed to unset '%s'", cmd, name.c_str());
            return rc;
        }
        return YAREL_OK;
    }

    // Taken before the link is made, since upvar would create the global and every static would
    // then look old.
    bool existed = yarelFindVarInFrame(root, global_name.c_str()) != nullptr;
    if (in_proc) {
        yarelVar* local = yarelFindVarInFrame(interp->callframe, name.c_str());
        yarelVar* g = yarelFindVarInFrame(root, global_name.c_str());
        // A second static of the same name in one call finds its link made.
        if (!(local && g && local->parent == g)) {
            std::vector<char> b2(global_name.begin(), global_name.end());
            b2.push_back('\0');
            std::vector<char> b3(name.begin(), name.end());
            b3.push_back('\0');
            char w0[] = "upvar";
            char w1[] = "@0";
            char* words[] = {w0, w1, b2.data(), b3.data()};
            int rc = yarelCommandUpvar(interp, 4, words, nullptr);
            if (rc != YAREL_OK) return rc;
        }
    }
    int status = YAREL_OK;
    if (!existed) {
        // The assignment uses the local name and reaches the global through the link. A new static
        // without a value starts as "".
        status = yarelSetOrGetVar(interp, name.c_str(), value ? value : "", 1);
    } else if (value) {
        // A value given for an existing static is not assigned. Only the type is checked, and
        // anything other than a plain variable yields an error, silently with -nocomplain.
        yarelVar* g = yarelFindVarInFrame(root, global_name.c_str());
        if (g && g->type != YAREL_VAR_AUTO) {
            if (!nocomplain)
                kit::command_error(interp, "%s: Can't assign to variable %s of type %s", cmd, name.c_str(), yarelTypeName(g->type));
            status = YAREL_ERROR;
        }
    }
    // The global and its local link are protected, so `unset` refuses them.
    if (yarelVar* g = yarelFindVarInFrame(root, global_name.c_str())) g->is_protected = 1;
    if (yarelVar* l = yarelFindVarInFrame(interp->callframe, name.c_str())) l->is_protected = 1;
    return status;
}

// With a name the answer can also be 2, for a procedure that is active only in an outer frame.
int yarelCommandIsActive(yarelInterp* interp, int argc, char** argv, void*) {
    // Without a name: whether any procedure is running.
    int answer;
    if (argc < 2) answer = (interp->callframe && interp->callframe->level > 0) ? 1 : 0;
    else answer = yarelIsProcActive(interp, argv[1]);
    kit::set_result_int(interp, answer);
    return YAREL_OK;
}

}  // namespace

// The two numbers are the least and greatest word counts, the command word included, and -1 sets
// no upper limit: `return` takes 1 to 4 words. The null entry ends the table and must stay last.
const yarelCommandSpec yarelProcCommands[] = {
    {"global", yarelCommandGlobal, 2, -1},
    {"is_active", yarelCommandIsActive, 1, -1},
    {"level", yarelCommandLevel, 1, -1},
    {"proc", yarelCommandProc, 4, -1},
    {"return", yarelCommandReturn, 1, 4},
    {"static", yarelCommandStatic, 2, -1},
    {"uplevel", yarelCommandUplevel, 2, 3},
    {"upvar", yarelCommandUpvar, 2, -1},
    {nullptr, nullptr},
};
