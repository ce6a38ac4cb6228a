// Defining and removing variables and commands.
#include "interp/commands/define_remove.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "interp/commands/array_command.h"
#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/eval.h"
#include "interp/hooks.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/procedures.h"
#include "interp/registry.h"
#include "interp/variables.h"
#include "support/hash_table.h"
#include "support/heap_strings.h"
#include "support/numbers.h"
#include "support/strings.h"

using kit::root_frame;
using kit::scope_of;
using kit::verbose_or_debug;
using kit::equals_nocase;
using command_util::run_handler;

namespace {

// A subscript as written in a reference: double quotes at both ends
// stripped, "\ " read as a blank.
std::string clean_subscript(std::string sub) {
    // The two ends are tested separately, so a quote at one end alone goes too, and the second
    // emptiness test is needed because a subscript of a single quote is empty after the first
    // erase.
    if (!sub.empty() && sub.front() == '"') sub.erase(0, 1);
    if (!sub.empty() && sub.back() == '"') sub.pop_back();
    std::string out;
    for (size_t i = 0; i < sub.size(); ++i) {
        if (sub[i] == '\\' && i + 1 < sub.size() && sub[i + 1] == ' ') {
            out += ' ';
            ++i;
        } else {
            out += sub[i];
        }
    }
    return out;
}

// Removes a variable record from its frame and frees it (links to it are
// detached, a table it owns is released).
void delete_var(yarelCallFrame* frame, yarelVar* v) {
    // The record is freed only once the frame has let go of it; if the removal reports failure, v
    // stays allocated and must not be treated as gone.
    if (yarelRemoveVarFromFrame(frame, v)) yarelFreeVar(v);
}

// Appends one word to a space-separated list: an empty or null name becomes `{}`, and a name with
// a blank is braced, so `a b` adds `{a b} `. The trailing blank is part of every word; a caller
// that doesn't want it at the end has to drop it.
void add_list_word(std::string& out, const char* name) {
    if (!name || !*name) out += "{}";
    else if (strchr(name, ' ')) out += std::string("{") + name + "}";
    else out += name;
    out += ' ';
}

// ------------------------------------------------------------------ unset ---

struct UnsetOptions {
    // The defaults are those of a bare unset: exact names, failures reported, constants kept, case
    // significant.
    bool glob = false;
    bool complain = true;
    bool allow_const = false;
    // Read by the element and -glob paths; unset_name looks names up without it.
    bool nocase = false;
};

// Removes one element name(sub); the command ends after it.
int unset_element(yarelInterp* interp, const char* cmd, const std::string& word, size_t open, size_t close,
                  const UnsetOptions& o) {
    // The caller has made sure that a base name stands before the bracket and at least one
    // character inside. For `a(x)`, open is 1 and close is 3, so base is `a` and the subscript is
    // the single character `x`.
    std::string base = word.substr(0, open);
    std::string sub = clean_subscript(word.substr(open + 1, close - open - 1));
    yarelVar* v = yarelGetVarGlob(interp, base.c_str(), o.nocase ? 1 : 0, -1);
    bool removed = false;
    if (v && v->type == YAREL_VAR_ARRAY && v->table) {
        char* value = nullptr;
        if (o.nocase) {
            // The stored key, found ignoring case, is the one removed.
            char** keys = nullptr;
            char** values = nullptr;
            int32_t n = v->table->keys_and_values(&keys, &values);
            std::string key;
            // The first key that matches wins; others that differ from it only in case stay in the
            // table.
            for (int32_t i = 0; i < n; ++i) {
                if (keys[i] && equals_nocase(keys[i], sub.c_str())) {
                    key = keys[i];
                    removed = true;
                    break;
                }
            }
            // The key was copied into a string above, so both arrays can be released before the
            // removal.
            argv_free(&keys, n);
            argv_free(&values, n);
            if (removed) {
                // With the table's own case folding off, remove works on the exact spelling just
                // found and can't take a sibling that differs in case. The flag is put back at
                // once, so later lookups behave as before.
                const int16_t saved = v->table->ignore_case;
                v->table->ignore_case = 0;
                removed = v->table->remove(key.c_str()) != 0;
                v->table->ignore_case = saved;
            }
        } else if (v->table->get(sub.c_str(), &value)) {
            const int16_t saved = v->table->ignore_case;
            v->table->ignore_case = 0;
            removed = v->table->remove(sub.c_str()) != 0;
            v->table->ignore_case = saved;
        }
        if (removed) v->changed = 1;
    }
    if (removed) {
        kit::set_result(interp, "1");
        return YAREL_OK;
    }
    // A missing variable, one that isn't an array and an unknown key all end here with 0; under
    // -nocomplain that still counts as success.
    kit::set_result(interp, "0");
    if (!o.complain) return YAREL_OK;
    return kit::command_error(interp, "%s: %s unsetting array element '%s'", cmd, "Error", word.c_str());
}

// -glob: every matching plain or pointer variable of the frame. Returns -1
// to go on with the next name, else the status that ends the command.
int unset_glob(yarelInterp* interp, const char* cmd, const char* pattern, const UnsetOptions& o, int* found) {
    const char* bare;
    // scope_of picks the frame the pattern refers to and sets bare to the part matched against
    // names in that frame. With no frame there is nothing to match, and the caller moves on to its
    // next word.
    yarelCallFrame* frame = scope_of(interp, pattern, &bare);
    if (!frame) return -1;
    // The matching names first: deleting records while walking the list
    // they belong to would follow freed nodes.
    std::vector<std::string> names;
    for (yarelVar* v = frame->vars; v; v = v->next)
        if (v->name && wildcard_match(v->name, bare, o.nocase ? 1 : 0)) names.emplace_back(v->name);
    for (const std::string& name : names) {
        // The name is looked up again instead of keeping a pointer from the first pass, so a
        // record that has left the frame meanwhile is passed over.
        yarelVar* v = yarelFindVarInFrame(frame, name.c_str());
        if (!v) continue;
        // Counts matches, not deletions: a record passed over further down because of its type is
        // counted too, and yarelCommandUnset reports success by this number.
        ++*found;
        if (v->is_constant && !o.allow_const) {
            kit::set_result(interp, "0");
            if (!o.complain) return -1;
            return kit::command_error(interp, "%s %s: Can't unset const '%s' (use -const)", cmd, pattern, name.c_str());
        }
        // Arrays are not removed by pattern. Without -nocomplain the first one met ends the
        // command, and what was deleted before it stays deleted; with -nocomplain the loop goes on
        // to the next match.
        if (v->type == YAREL_VAR_ARRAY) {
            if (!o.complain) continue;
            return kit::command_error(interp, "%s: Can't unset array '%s' (use array unset)", cmd, name.c_str());
        }
        if (v->type != YAREL_VAR_AUTO && v->type != YAREL_VAR_POINTER) continue;
        // A constant that gets this far was allowed by -const, so its protected flag no longer
        // counts; protection stops only records that aren't constant.
        if (v->is_protected && !v->is_constant) {
            kit::set_result(interp, "");
            if (!o.complain) return -1;
            return kit::command_error(interp, "%s: Static variable '%s' is protected", cmd, name.c_str());
        }
        delete_var(frame, v);
    }
    return -1;
}

// One name without -glob. Returns -1 to go on, else the final status; sets
// *removed when the variable went.
int unset_name(yarelInterp* interp, const char* cmd, const char* name, const UnsetOptions& o, bool* removed) {
    yarelVar* v = yarelGetVar(interp, name, -1);
    // Structures and their members are settled on the record found by the full name, before the
    // frame lookup below. A structure that can't be removed leaves *removed false, so the caller's
    // count falls short and the command fails at its end unless -nocomplain was given.
    if (v && v->type == YAREL_VAR_STRUCT) {
        if (yarelUnsetStruct(interp, name, o.complain ? 1 : 0) == 0) *removed = true;
        return -1;
    }
    if (v && v->type == YAREL_VAR_FIELD) {
        // Refused even under -nocomplain: a member goes with its structure, not by itself.
        yarelSetErrorCode(interp, 6, "Can't unset a struct member");
        return YAREL_ERROR;
    }
    const char* bare;
    yarelCallFrame* frame = scope_of(interp, name, &bare);
    v = yarelFindVarInFrame(frame, bare);
    // A missing name is reported but doesn't stop the command, so the names after it are still
    // removed; the failure shows in the final count.
    if (!v) {
        if (o.complain)
            kit::command_error(interp, "%s: '%s' not found", cmd, name);
        return -1;
    }
    if (v->is_constant && !o.allow_const) {
        if (!o.complain) return -1;
        // The result is set after the report, so it reads 0 whatever command_error left there. The
        // protected and array failures below keep the same order.
        kit::command_error(interp, "%s %s: Can't unset const '%s' (use -const)", cmd, name, name);
        kit::set_result(interp, "0");
        return YAREL_ERROR;
    }
    // The constant test above has already passed, so -const lifts protection from constants only;
    // a protected variable that isn't constant stays.
    if (v->is_protected && !(v->is_constant && o.allow_const)) {
        if (!o.complain) return -1;
        kit::command_error(interp, "%s: Static variable '%s' is protected", cmd, name);
        kit::set_result(interp, "0");
        return YAREL_ERROR;
    }
    switch (v->type) {
    case YAREL_VAR_AUTO:
    case YAREL_VAR_POINTER:
    case YAREL_VAR_DICT:
        delete_var(frame, v);
        *removed = true;
        return -1;
    // Arrays go through the array command's own unset, run with a word list built here. It gets
    // the name as written, not the bare one, so it resolves the scope itself, and the two switches
    // are handed on.
    case YAREL_VAR_ARRAY: {
        std::vector<std::string> words = {"array", "unset", name};
        if (o.allow_const) words.push_back("-const");
        if (!o.complain) words.push_back("-nocomplain");
        if (run_handler(interp, kit::guarded<yarelCommandArray, yarelArrayWhere>, words) != YAREL_OK) {
            if (!o.complain) return -1;
            kit::command_error(interp, "%s: Failed to unset array '%s'", cmd, name);
            kit::set_result(interp, "0");
            return YAREL_ERROR;
        }
        *removed = true;
        return -1;
    }
    // Types without a case above, stacks among them, end the command here, with or without
    // -nocomplain. This is why clear deals with stacks itself and doesn't pass them to unset.
    default:
        return kit::command_error(interp, "%s: Unhandled var type '%s' for '%s'", cmd, yarelTypeName(v->type), name);
    }
}

// -------------------------------------------------------------- undef ---

struct UndefState {
    bool complain = true;
    // Names removed so far, as list words with a trailing blank; the -glob form of undef makes
    // this its result.
    std::string removed;
};

// Removes one command unless it is an active procedure. -1 to go on, else
// the status that ends the command.
int undef_one(yarelInterp* interp, const char* cmd, const std::string& name, UndefState& st, bool glob_form) {
    // Zero means the command may go, 1 that it is the procedure now running, and any other value
    // that it is a parent of the running one. Under -nocomplain an active one is skipped and the
    // remaining names are still tried.
    int active = yarelIsProcActive(interp, name.c_str());
    if (active) {
        if (!st.complain) return -1;
        if (active == 1)
            kit::command_error(interp, "%s: Can't undef the active proc '%s'", cmd, name.c_str());
        else if (glob_form)
            kit::command_error(interp, "%s: Can't undef active proc's parent: '%s'", cmd, name.c_str());
        else
            kit::command_error(interp, "%s: Can't undef active proc's parent:'%s'", cmd, name.c_str());
        return YAREL_ERROR;
    }
    yarelCmd* record = yarelGetCommand(interp, name.c_str());
    // The stored name is copied before the call, since unregistering takes the record away. The
    // list of removed names gets the spelling the caller passed, not the stored one.
    std::string stored = record && record->name ? record->name : name;
    if (record && yarelUnregisterCommand(interp, stored.c_str())) {
        add_list_word(st.removed, name.c_str());
        return -1;
    }
    // An unknown command and a failed removal are treated alike: skipped under -nocomplain,
    // otherwise the same error text goes to both the result and the report.
    if (!st.complain) return -1;
    std::string text = "undef: Error unregistering proc '" + name + "'";
    kit::set_result(interp, text);
    return kit::command_error(interp, "%s", text.c_str());
}

// ------------------------------------------------------------- commands ---

int yarelCommandConst(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    // Here -nocomplain does more than silence a report: it is handed to yarelSetConst as the last
    // argument, which enum sets to 0.
    const int overwrite = kit::has_word(argc, argv, 3, "-nocomplain") ? 1 : 0;
    return yarelSetConst(interp, argv[1], argv[2], 0, overwrite);
}

// Joins its words into one text, splits that into tokens and defines a constant for each name,
// numbering from 0. A name followed by `=` and a script takes the script's integer, and counting
// goes on from there: for `A B = X C`, with X evaluating to 5, A is 0, B is 5, C is 6 and the
// result is 3. Constants made before an error stay defined.
int yarelCommandEnum(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    bool complain = true;
    int words = argc;
    // Taken as a switch only in last place, in any case; elsewhere it would be read as a name.
    if (words > 1 && equals_nocase(argv[words - 1], "-nocomplain")) {
        complain = false;
        --words;
    }
    std::string joined;
    for (int i = 1; i < words; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    char** items = nullptr;
    int n = TclTokenised3(joined.c_str(), &items, 0);
    int64_t counter = 0;
    int32_t defined = 0;
    int status = YAREL_OK;
    for (int i = 0; i < n && status == YAREL_OK; ++i) {
        if (!items[i] || !items[i][0]) continue;
        std::string name = items[i];
        // The test covers the current frame only. With -nocomplain an existing name keeps its
        // value and uses up no number: if A exists, `enum A B -nocomplain` makes B 0.
        if (yarelFindVarInFrame(interp->callframe, name.c_str())) {
            if (complain) {
                std::string text = "enum: Const " + name + " already defined";
                kit::command_error(interp, "%s", text.c_str());
                status = YAREL_ERROR;
            }
            continue;
        }
        std::string value;
        // The equals sign has to be a token of its own to count as an assignment.
        if (i + 1 < n && items[i + 1] && strcmp(items[i + 1], "=") == 0) {
            std::string script = (i + 2 < n && items[i + 2]) ? items[i + 2] : "";
            int rc = yarelEval(interp, script.c_str(), 0);
            // The result is copied at once, since later calls on the interpreter may replace it.
            std::string result = yarelResultText(interp);
            if (rc != YAREL_OK || !is_integer_string(result.c_str())) {
                std::string text = "enum: Syntax error " + name + " = " + script;
                kit::command_error(interp, "%s", text.c_str());
                status = YAREL_ERROR;
                break;
            }
            value = result;
            // The constant keeps the text the script returned, while the counter takes its numeric
            // value, held within the 64-bit range.
            counter = kit::read_saturated64(result.c_str());
            // Passes the equals sign and the script; the loop's own step then lands on the next
            // name.
            i += 2;
        } else {
            char buf[32];
            snprintf(buf, sizeof buf, "%" PRId64, counter);
            value = buf;
        }
        if (yarelSetConst(interp, name.c_str(), value.c_str(), 0, 0) != 0) {
            status = YAREL_ERROR;
            break;
        }
        // The counter stops at the largest 64-bit value, because going past it would be signed
        // overflow, which is undefined. Names after that point share the maximum.
        if (counter < INT64_MAX) ++counter;
        ++defined;
    }
    // Errors in the loop leave through status and not by a return, so the tokens are released on
    // every path.
    argv_free(&items, n);
    if (status != YAREL_OK) return status;
    kit::set_result_int(interp, defined);
    return YAREL_OK;
}

// Appends words to a variable by one of four routes: a plain value grows in place, a linked one is
// written through set_var, other types get a newly built text, and a name with brackets goes to an
// array element.
int yarelCommandAppend(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    int words = argc;
    bool want_result = false;
    // Recognised only as the last word. `append x -return` has three words, enough for the command
    // table, and leaves none to append, so it yields the current value.
    if (strcmp(argv[words - 1], "-return") == 0) {
        want_result = true;
        --words;
    }
    const char* name = argv[1];
    const char* open = strchr(name, '(');
    if (!open) {
        yarelVar* v = yarelGetVar(interp, name, -1);
        if (!v) {
            // A missing variable is created empty, then fetched again to get its record.
            if (set_var(interp, name, "", 0) != 0) return YAREL_ERROR;
            v = yarelGetVar(interp, name, -1);
            if (!v) return YAREL_ERROR;
        }
        kit::set_result(interp, "");
        if (v->type == YAREL_VAR_AUTO && !v->parent) {
            // The value grows in place: only the words are copied.
            if (!yarelAppendToValue(v, argv + 2, words - 2)) return YAREL_ERROR;
            v->changed = 1;
            if (want_result) yarelSetResult(interp, v->val, (int)yarelValueLength(v));
            return YAREL_OK;
        }
        std::string value = v->val ? v->val : "";
        for (int i = 2; i < words; ++i) value += argv[i];
        if (v->type == YAREL_VAR_AUTO) {
            // set_var writes the value along the link chain (a link to an
            // array element included).
            if (set_var(interp, name, value.c_str(), 0) != 0) return YAREL_ERROR;
        } else {
            // The copy is made before the old text is freed, so a failed allocation leaves the
            // variable as it was. yarelSyncLinks has to come after the new pointer is in place.
            char* copy = strdup(value.c_str());
            if (!copy) return YAREL_ERROR;
            free(v->val);
            v->val = copy;
            yarelSyncLinks(v);
        }
        v->changed = 1;
        if (want_result) kit::set_result(interp, value);
        return YAREL_OK;
    }
    // The last closing bracket ends the subscript, so `x(a(b))` names element `a(b)`. At least one
    // character must stand between the brackets: in `x()` the closing one is at open + 1, and the
    // command fails.
    const char* close = strrchr(name, ')');
    if (!close || close < open + 2) {
        return kit::command_error(interp, "%s: Exception", argv[0]);
    }
    std::string base(name, static_cast<size_t>(open - name));
    yarelVar* v = yarelGetVar(interp, base.c_str(), -1);
    if (!v || (v->type != YAREL_VAR_ARRAY && v->type != YAREL_VAR_AUTO)) {
        return kit::command_error(interp, "%s: Variable '%s' can't store an array", argv[0], base.c_str());
    }
    std::string sub = clean_subscript(std::string(open + 1, static_cast<size_t>(close - open - 1)));
    char* old = nullptr;
    // Unlike a plain variable, an element isn't created: without a table or the key, the command
    // ends in an error with no message of its own.
    if (!v->table || !v->table->get(sub.c_str(), &old)) return YAREL_ERROR;
    // The old text is copied into a string before yarelArraySet replaces the element it came from.
    std::string value = old ? old : "";
    for (int i = 2; i < words; ++i) value += argv[i];
    int status = yarelArraySet(interp, base.c_str(), sub.c_str(), value.c_str(), 0, 0, 0) == 0 ? YAREL_OK : YAREL_ERROR;
    // The record is fetched again after the write instead of reusing v, and its links are
    // synchronised even if the write failed.
    if (yarelVar* after = yarelGetVar(interp, base.c_str(), -1)) {
        yarelSyncLinks(after);
        after->changed = 1;
    }
    return status;
}

// Its reports quote the procedure name, unlike the standard tail.
int yarelCommandSwap(yarelInterp* interp, int, char** argv, void*) {
    YAREL_MARK_POSITION();
    yarelVar* a = yarelGetVar(interp, argv[1], -1);
    yarelVar* b = yarelGetVar(interp, argv[2], -1);
    if (!a || !b) {
        // When both are missing, the first name is the one reported.
        return kit::command_error_quoted(interp, "%s: Variable '%s' not found", argv[0], a ? argv[2] : argv[1]);
    }
    if (a->is_constant || b->is_constant) {
        return kit::command_error_quoted(interp, "%s: Can't swap const values", argv[0]);
    }
    // The names change places, not the values: each record keeps its value, type and table, and a
    // lookup by either name then reaches the other record. Ownership of the two strings moves with
    // the pointers, so nothing is copied or freed; swapping a variable with itself changes
    // nothing.
    char* name = a->name;
    a->name = b->name;
    b->name = name;
    return YAREL_OK;
}

}  // namespace

// Reads the switches, then sends each name to unset_element, unset_glob or unset_name. The last
// two return -1 to continue; any other status ends the command at once. Word 1 is taken as a name
// even if it starts with a dash.
int yarelCommandUnset(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    const char* cmd = argv[0] ? argv[0] : "unset";
    UnsetOptions o;
    o.glob = kit::has_word(argc, argv, 2, "-glob");
    o.complain = !kit::has_word(argc, argv, 2, "-nocomplain");
    o.allow_const = kit::has_word(argc, argv, 2, "-const");
    o.nocase = kit::has_word(argc, argv, 2, "-nocase");
    int names = 0, removed = 0, glob_found = 0;
    // Null words are caught here for the whole command, before anything has been removed.
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) {
            return kit::command_error(interp, "%s: Arg %d is NULL", cmd, i);
        }
        // From word 2 on, anything with a leading dash is passed over as a switch, known or not,
        // so a variable with such a name can be unset only as the first word.
        if (i > 1 && argv[i][0] == '-') continue;
        ++names;
    }
    for (int i = 1; i < argc; ++i) {
        if (i > 1 && argv[i][0] == '-') continue;
        std::string word = argv[i];
        // Unescaping works in place, so it needs a writable, null-terminated copy. It comes before
        // the bracket search, which therefore sees the unescaped text.
        if (word.find('\\') != std::string::npos) {
            std::vector<char> copy(word.begin(), word.end());
            copy.push_back('\0');
            yarelUnescapeString(copy.data());
            word = copy.data();
        }
        size_t open = word.find('(');
        // Only a name with text before the bracket and inside it is an element: `a(b)` has open 1
        // and close 3 and qualifies, while `a()` has close 2 and is handled as an ordinary name.
        if (open != std::string::npos && open > 0) {
            size_t close = word.rfind(')');
            if (close != std::string::npos && close > open + 1)
                return unset_element(interp, cmd, word, open, close, o);
        }
        int status;
        if (o.glob) {
            status = unset_glob(interp, cmd, word.c_str(), o, &glob_found);
        } else {
            bool gone = false;
            status = unset_name(interp, cmd, word.c_str(), o, &gone);
            if (gone) ++removed;
        }
        // Relies on the YAREL_ status codes being non-negative, as -1 is the signal to go on.
        if (status >= 0) return status;
    }
    // Under -glob the removed count stays 0, so the matches decide. Otherwise all names must have
    // gone: `unset a nosuch b` removes a and b, but 2 of 3 gives result 0 and an error.
    if (!o.complain || (o.glob && glob_found > 0) || removed == names) {
        kit::set_result(interp, "1");
        return YAREL_OK;
    }
    kit::set_result(interp, "0");
    return YAREL_ERROR;
}

// Removes the unprotected variables of the root frame, passing each type to the command that knows
// how to release it, and returns their number or, with -list, their names. Refused inside a
// procedure call.
int yarelCommandClear(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    if (interp->callframe && interp->callframe->level > 0) {
        return kit::command_error(interp, "%s: Valid only at global level", argv[0]);
    }
    const bool list_mode = kit::has_word(argc, argv, 1, "-list");
    yarelCallFrame* root = root_frame(interp);
    // Names first, newest first: each removal changes the frame's list (a
    // structure takes its members with it).
    std::vector<std::string> names;
    for (yarelVar* v = root ? root->vars : nullptr; v; v = v->next)
        if (v->name && !v->is_protected) names.emplace_back(v->name);
    int32_t count = 0;
    std::string list;
    for (const std::string& name : names) {
        yarelVar* v = yarelFindVarInFrame(root, name.c_str());
        // A member still in the frame is left alone and not counted, as it belongs to its
        // structure; one that went with the structure is no longer found.
        if (!v || v->is_protected || v->type == YAREL_VAR_FIELD) continue;
        // The constant flag has to be dropped first, because the unset below runs without -const
        // and would refuse the variable.
        v->is_constant = 0;
        // clear runs only in the root frame, so the bare name is the global.
        const std::string& global = name;
        if (v->type == YAREL_VAR_STRUCT) {
            if (yarelHooks.structCommand) run_handler(interp, yarelHooks.structCommand, {"struct", "unset", global});
            else yarelUnsetStruct(interp, global.c_str(), 0);
        } else if (v->type == YAREL_VAR_STACK) {
            if (yarelHooks.stackCommand) {
                run_handler(interp, yarelHooks.stackCommand, {"stack", "unset", global, "-nocomplain"});
            } else {
                // No stack library: the record goes with the stack it owns.
                delete_var(root, v);
            }
        } else {
            run_handler(interp, yarelCommandUnset, {"unset", global, "-nocomplain"});
        }
        // Success is judged by looking in the frame, not by the handler's status, since unset
        // under -nocomplain returns success even for a variable it kept.
        if (yarelFindVarInFrame(root, name.c_str())) continue;
        ++count;
        if (list_mode) add_list_word(list, name.c_str());
    }
    if (list_mode) {
        // The handlers above left results of their own, so the final one is set last. The list
        // keeps the blank after its last name; with nothing removed it is `{}`.
        kit::set_result(interp, list.empty() ? "{}" : list.c_str());
    } else {
        kit::set_result_int(interp, count);
    }
    return YAREL_OK;
}

namespace {

// Gives a command a new name, or removes it when the new name is empty, which is how clearprocs
// deletes procedures. The running procedure and its parents are refused before the table is
// touched, even with -nocomplain.
int yarelCommandRename(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    const char* old_name = argv[1];
    const char* new_name = argv[2];
    int active = yarelIsProcActive(interp, old_name);
    if (active == 1) {
        return kit::command_error(interp, "%s: Can't rename the active proc '%s'", argv[0], old_name);
    }
    if (active) {
        return kit::command_error(interp, "%s: Can't rename active proc's parent: '%s'", argv[0], old_name);
    }
    yarelCmd* record = yarelGetCommand(interp, old_name);
    if (record) {
        if (!*new_name) {
            std::string stored = record->name ? record->name : old_name;
            if (yarelUnregisterCommand(interp, stored.c_str())) {
                kit::set_result(interp, "1");
                return YAREL_OK;
            }
        } else if (!yarelGetCommand(interp, new_name)) {
            // The new name is copied before the old one is freed, so a failed allocation leaves
            // the command intact. The table is then sorted again because a name in it has changed,
            // and record must not be used after that, as sorting may move it.
            char* copy = strdup(new_name);
            if (copy) {
                free(record->name);
                record->name = copy;
                yarelSortCommandTable(interp);
                kit::set_result(interp, "1");
                return YAREL_OK;
            }
        }
    }
    // Failures past the active checks meet here, a new name already in use among them. -nocomplain
    // silences the report, but the status is still an error.
    if (!kit::has_word(argc, argv, 3, "-nocomplain") && verbose_or_debug())
        kit::command_error(interp, "%s: Command '%s' not found", argv[0], old_name);
    kit::set_result(interp, "0");
    return YAREL_ERROR;
}

// Removes commands by name or, with -glob, by one pattern. Both forms collect names and pass them
// to undef_one, where a status other than -1 ends the command; commands removed before that stay
// removed.
int yarelCommandUndef(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    UndefState st;
    int words = argc;
    if (strcmp(argv[words - 1], "-nocomplain") == 0) {
        st.complain = false;
        --words;
    }
    int glob_at = -1;
    for (int i = 1; i < words && glob_at < 0; ++i)
        if (strcmp(argv[i], "-glob") == 0) glob_at = i;  // the first one names the pattern
    const bool procs_only = kit::has_word(words, argv, 1, "-proc");
    if (glob_at >= 0) {
        const char* pattern = glob_at + 1 < words ? argv[glob_at + 1] : "";
        if (!*pattern) {
            return kit::command_error(interp, "%s: -glob requires a filter argument", argv[0]);
        }
        // Names first: each removal moves the records of the table.
        std::vector<std::string> names;
        for (int i = 0; i < interp->command_count; ++i) {
            const yarelCmd& c = interp->commands[i];
            // With -proc, records whose flags are 0 are left out, the same test clearprocs uses to
            // pick procedures.
            if (!c.name || (procs_only && c.flags == 0)) continue;
            // The final 1 makes the match ignore case, as -nocase does in unset_glob.
            if (wildcard_match(c.name, pattern, 1)) names.emplace_back(c.name);
        }
        for (const std::string& name : names) {
            int status = undef_one(interp, argv[0], name, st, true);
            if (status >= 0) return status;
        }
        // Drops the blank after the last word. If nothing matched, the result is empty and the
        // command still succeeds.
        if (!st.removed.empty()) st.removed.pop_back();
        kit::set_result(interp, st.removed);
        return YAREL_OK;
    }
    std::vector<std::string> names;
    for (int i = 1; i < words; ++i) names.emplace_back(argv[i]);
    for (const std::string& name : names) {
        int status = undef_one(interp, argv[0], name, st, false);
        if (status >= 0) return status;
    }
    return YAREL_OK;
}

// Removes the procedures that match a pattern by running rename with an empty new name for each,
// and returns how many went. Active ones are refused by rename and so aren't counted, but the loop
// goes on.
int yarelCommandClearprocs(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    // The switch is taken off before the pattern is read, so `clearprocs -nocomplain` leaves one
    // word and falls back to `*` instead of matching the switch text.
    bool nocomplain = argc > 1 && strcmp(argv[argc - 1], "-nocomplain") == 0;
    const int words = nocomplain ? argc - 1 : argc;
    const char* pattern = words > 1 ? argv[1] : "*";
    std::vector<std::string> names;
    for (int i = 0; i < interp->command_count; ++i) {
        const yarelCmd& c = interp->commands[i];
        if (c.name && c.flags != 0 && wildcard_match(c.name, pattern, 1)) names.emplace_back(c.name);
    }
    int32_t count = 0;
    for (const std::string& name : names) {
        std::vector<std::string> words_out = {"rename", name, ""};
        if (nocomplain) words_out.push_back("-nocomplain");
        if (run_handler(interp, yarelCommandRename, words_out) == YAREL_OK) ++count;
    }
    kit::set_result_int(interp, count);
    return YAREL_OK;
}

}  // namespace

// The two numbers bound the word count, command name included, with -1 for no upper bound.
// Handlers such as rename and swap read argv[1] and argv[2] without checking argc, so lowering a
// minimum here would let them read past the words given. The null entry ends the table.
const yarelCommandSpec yarelDefineCommands[] = {
    {"append", yarelCommandAppend, 3, -1},
    {"clear", yarelCommandClear, 1, -1},
    {"clearprocs", yarelCommandClearprocs, 1, -1},
    {"const", yarelCommandConst, 3, -1},
    {"enum", yarelCommandEnum, 2, -1},
    {"rename", yarelCommandRename, 3, -1},
    {"swap", yarelCommandSwap, 3, 3},
    {"undef", yarelCommandUndef, 2, -1},
    {"unset", yarelCommandUnset, 2, -1},
    {nullptr, nullptr},
};
