// Array element routines: reading and writing name(subscript), splitting
// references, resolving $name(subscript) for the substitution engine, and
// the constant and no-case flags of variables.
#include "interp/array_elements.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "interp/command_kit.h"
#include "interp/eval.h"
#include "interp/interp_state.h"
#include "interp/variables.h"
#include "support/hash_table.h"

using kit::frame_level;
using kit::dup_text;

namespace {

// Drops one leading '$' at most. Null passes through, so callers test the result, not the
// argument.
const char* skip_dollar(const char* name) { return (name && *name == '$') ? name + 1 : name; }

// Position of the parenthesis that closes the one at open (nesting
// counted), or npos.
size_t matching_paren(const std::string& s, size_t open) {
    // The scan starts on the opening parenthesis itself, which takes depth to 1. For "a(b(c))"
    // with open 1, depth runs 1, 2, 1, 0 and the answer is 6.
    int depth = 0;
    for (size_t i = open; i < s.size(); i++) {
        if (s[i] == '(') depth++;
        else if (s[i] == ')' && --depth == 0) return i;
    }
    // Reached when the text ends before depth is back at 0.
    return std::string::npos;
}

// Splits name(subscript): at least one character before "(", a non-empty
// subscript up to the matching ")".
bool split_reference(const char* reference, std::string* name, std::string* subscript) {
    if (!reference) return false;
    std::string ref(skip_dollar(reference));
    size_t open = ref.find('(');
    if (open == std::string::npos || open == 0) return false;
    size_t close = matching_paren(ref, open);
    // "a()" has close right behind open and is refused. Text after the closing parenthesis is
    // ignored, so "a(b)c" splits into a and b. The outputs are written only when the split
    // succeeds.
    if (close == std::string::npos || close == open + 1) return false;
    *name = ref.substr(0, open);
    *subscript = ref.substr(open + 1, close - open - 1);
    return true;
}

// Gives var a fresh 250-bucket table and makes it an array.
void make_array(yarelVar* v, char is_protected, char ignore_case) {
    // The old table pointer is overwritten without being freed, so v must not own a table when it
    // comes here.
    v->is_protected = is_protected ? 1 : 0;
    v->ignore_case = ignore_case ? 1 : 0;
    v->type = YAREL_VAR_ARRAY;
    v->table = new hash_table(HASH_TABLE_DEFAULT_BUCKETS, 0);
}

}  // namespace

int16_t yarelArrayGet(yarelInterp* interp, const char* name, const char* subscript, char** value_out, int16_t nocase) {
    YAREL_MARK_POSITION();
    if (value_out) *value_out = nullptr;
    name = skip_dollar(name);
    // Tested after the '$' is gone, so a lone "$" counts as an empty name.
    if (!name || !*name || !subscript || !*subscript) return 0;
    yarelVar* v = yarelGetVar(interp, name, -1);
    // A plain variable is answered like a missing element, with no error message.
    if (!v || v->type != YAREL_VAR_ARRAY || !v->table) return 0;
    char* found = nullptr;
    int32_t ok;
    // Either the caller's nocase or the array's own flag is enough to select the search that
    // ignores case.
    if (nocase || v->ignore_case) ok = v->table->find_linear(subscript, &found, 1);
    else ok = v->table->get(subscript, &found);
    if (!ok) return 0;
    // This pointer belongs to the table. Callers that keep the text must copy it, as
    // yarelResolveArrayRef does.
    if (value_out) *value_out = found;
    return 1;
}

int32_t yarelArraySet(yarelInterp* interp, const char* name, const char* subscript, const char* value, int32_t,
                      char is_protected, char ignore_case) {
    YAREL_MARK_POSITION();
    name = skip_dollar(name);
    if (!name || !*name || !subscript || !*subscript) return 1;
    // The lookup is made in the call itself, which keeps the rule that nothing runs between
    // finding v and using it.
    return yarelArraySetFound(interp, yarelGetVar(interp, name, -1), name, subscript, value, is_protected,
                              ignore_case);
}

// Handles three cases: no variable yet, an existing array, and a plain variable that has to be
// converted. The protection and case flags are applied when a variable is made into an array;
// storing into an existing array ignores them.
int32_t yarelArraySetFound(yarelInterp* interp, yarelVar* v, const char* name, const char* subscript,
                           const char* value, char is_protected, char ignore_case) {
    YAREL_MARK_POSITION();
    if (!name || !*name || *name == '$' || !subscript || !*subscript) return 1;
    const char* stored = value ? value : "";
    if (!v) {
        // set_var creates an ordinary variable holding the marker text and returns only a status,
        // so the variable is looked up again before it gets its table.
        if (set_var(interp, name, "<array>", -1) != 0) return 1;
        v = yarelGetVar(interp, name, -1);
        if (!v) return 1;
        make_array(v, is_protected, ignore_case);
        v->table->set(subscript, stored, 1);
        v->changed = 1;
        return 0;
    }
    if (v->type != YAREL_VAR_AUTO) {
        // The constant flag is tested before the table is touched, so a refused store leaves the
        // array as it was.
        if (v->is_constant) {
            kit::command_error(interp, "Can't assign to const array '%s'", name);
            return 1;
        }
        if (!v->table) return 1;
        if (!v->table->set(subscript, stored, 1)) {
            if (*stored)
                kit::command_error(interp, "array set: Failed to update element");
            return 1;
        }
        v->changed = 1;
        return 0;
    }
    // A plain variable becomes an array in place.
    if (set_var(interp, name, "<array>", -1) != 0) {
        kit::command_error(interp, "Unexpected error setting array %s(%s)", name, subscript);
        return 1;
    }
    if (v->parent) {
        // The table belongs to the variable at the end of the link chain,
        // and every variable along the chain shares it. A link to one array
        // element cannot hand the table on (the element's array already has
        // one): it stops being a link and owns the new table itself.
        yarelVar* owner = v;
        // The limit ends the walk on a chain that loops. owner->parent is then still set, so v
        // takes the branch that cuts its link.
        int steps = 0;
        while (owner->parent && owner->parent->type != YAREL_VAR_ARRAY && steps++ < 100000) owner = owner->parent;
        if (owner->parent) {
            yarelLinkVar(v, nullptr);
            make_array(v, is_protected, ignore_case);
            v->table->set(subscript, *stored ? stored : "", 1);
        } else {
            // The end of the chain may still be plain, and then it gets the table and the marker
            // text before the links copy its table pointer.
            if (owner->type == YAREL_VAR_AUTO) {
                make_array(owner, is_protected, ignore_case);
                free(owner->val);
                owner->val = dup_text("<array>");
            }
            // Each link from v up to the owner copies the pointer, not the table, so an element
            // stored through one name is seen through the others.
            for (yarelVar* p = v; p != owner; p = p->parent) {
                p->type = YAREL_VAR_ARRAY;
                p->table = owner->table;
                p->is_protected = is_protected ? 1 : 0;
                p->ignore_case = ignore_case ? 1 : 0;
            }
            if (owner->table) owner->table->set(subscript, *stored ? stored : "{}", 1);
            owner->changed = 1;
        }
    } else {
        make_array(v, is_protected, ignore_case);
        v->table->set(subscript, stored, 1);
    }
    v->changed = 1;
    return 0;
}

int16_t yarelGetArrayElementRef(yarelInterp* interp, const char* reference, char** value_out, int16_t nocase) {
    // Cleared before the split, so a malformed reference also leaves null behind.
    if (value_out) *value_out = nullptr;
    std::string name, sub;
    if (!split_reference(reference, &name, &sub)) return 0;
    return yarelArrayGet(interp, name.c_str(), sub.c_str(), value_out, nocase);
}

int32_t yarelArraySetRef(yarelInterp* interp, const char* reference, const char* value, int32_t spare,
                         char is_protected, char ignore_case) {
    std::string name, sub;
    // Only a malformed reference is reported here; yarelArraySet deals with the other failures.
    if (!split_reference(reference, &name, &sub)) {
        kit::command_error(interp, "array: Error in set array");
        return 1;
    }
    return yarelArraySet(interp, name.c_str(), sub.c_str(), value, spare, is_protected, ignore_case);
}

// Needs only a name before the first "(": the closing parenthesis is not checked, so "$a(b" still
// finds a. The type is not tested either, so the answer may be a plain variable.
yarelVar* yarelGetArrayVarOfRef(yarelInterp* interp, const char* reference) {
    if (!reference) return nullptr;
    const char* ref = skip_dollar(reference);
    const char* open = strchr(ref, '(');
    if (!open || open == ref) return nullptr;
    std::string name(ref, open - ref);
    return yarelGetVar(interp, name.c_str(), -1);
}

// The answer is always a new heap copy that the caller frees (also for a
// subscript-less reference, whose value is copied rather than lent, so that
// every caller can free what it gets).
char* yarelResolveArrayRef(yarelInterp* interp, const char* text) {
    YAREL_MARK_POSITION();
    if (!text || *text != '$') return nullptr;
    std::string t(text);
    // Replace every ${...} group by its substitution first.
    for (size_t pos = 0; (pos = t.find("${", pos)) != std::string::npos;) {
        // Starts on the "{" after "$", so nested braces are counted and "${a{b}c}" is taken as one
        // group.
        int depth = 0;
        size_t end = std::string::npos;
        for (size_t i = pos + 1; i < t.size(); i++) {
            if (t[i] == '{') depth++;
            else if (t[i] == '}' && --depth == 0) {
                end = i;
                break;
            }
        }
        // A group that is never closed stays in the text as written.
        if (end == std::string::npos) break;
        std::string group = t.substr(pos, end - pos + 1);
        char* sub = yarelSubstVars(interp, group.c_str());
        std::string rep = sub ? sub : "";
        free(sub);
        t.replace(pos, end - pos + 1, rep);
        // Moves past the inserted text, so a "${" that came out of a substitution is not expanded
        // again.
        pos += rep.size();
        if (pos == 0) pos = 1;  // never rescan the same place forever
    }
    size_t open = t.find('(', 1);
    if (open != std::string::npos) {
        size_t close = matching_paren(t, open);
        // Without a closing parenthesis the subscript runs to the end of the text.
        std::string sub = t.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        // Quotes and blanks around the subscript are stripped: one leading quote, then leading
        // blanks, then trailing blanks and quotes in whatever order they come. The subscript '" k
        // "' becomes 'k'.
        if (!sub.empty() && sub[0] == '"') sub.erase(0, 1);
        size_t b = 0;
        while (b < sub.size() && (sub[b] == ' ' || sub[b] == '\t')) b++;
        sub.erase(0, b);
        while (!sub.empty() && (sub.back() == '\t' || sub.back() == '"' || sub.back() == ' ')) sub.pop_back();
        if (!sub.empty() && sub.back() == '"') sub.pop_back();
        // A subscript that is itself a reference, as in $a($b(1)), is resolved first. If that
        // yields null, the subscript becomes empty, split_reference refuses "a()" and the outer
        // answer is null too.
        if (!sub.empty() && sub[0] == '$') {
            char* inner = yarelResolveArrayRef(interp, sub.c_str());
            sub = inner ? inner : "";
            free(inner);
        }
        std::string ref = t.substr(1, open - 1) + "(" + sub + ")";
        char* value = nullptr;
        // An element holding an empty value answers null, just like a missing one.
        if (!yarelGetArrayElementRef(interp, ref.c_str(), &value, 0) || !value || !*value) return nullptr;
        return dup_text(value);
    }
    const char* name = t.c_str() + 1;
    yarelVar* v = yarelGetVar(interp, name, -1);
    // An unknown name is reported, yet the caller still gets text: a copy of the name without its
    // '$'.
    if (!v) {
        kit::command_error(interp, "array: '%s' not found in the current scope", name);
        return dup_text(name);
    }
    // An array named without a subscript has no single value, so it falls through to null.
    if (v->type == YAREL_VAR_AUTO) return dup_text(v->val);
    return nullptr;
}

// For arrays the flag takes effect in yarelArraySetFound, which then refuses to store elements.
int32_t yarelSetVarConst(yarelInterp* interp, const char* name) {
    if (!name || !*name) return 1;
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v) return 1;
    v->is_constant = 1;
    return 0;
}

int32_t yarelClearVarConst(yarelInterp* interp, const char* name) {
    if (!name || !*name) return 1;
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v) return 1;
    v->is_constant = 0;
    // Clearing goes further than yarelSetVarConst: protection given when the array was made is
    // lifted as well.
    v->is_protected = 0;
    return 0;
}

int32_t yarelSetArrayNoCase(yarelInterp* interp, const char* name) {
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v || v->type != YAREL_VAR_ARRAY) return 1;
    // Changes how yarelArrayGet searches from now on; subscripts already stored keep their
    // spelling.
    v->ignore_case = 1;
    return 0;
}
