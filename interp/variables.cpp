// Variables: lookup, scalars and constants, links, the read-or-write routine
// behind `set`, removal, value classification, and the commands set and util.
#include "interp/variables.h"
#include "interp/process_state.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/eval.h"
#include "interp/hooks.h"
#include "interp/interp_layer_state.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/registry.h"
#include "interp/value_cache.h"
#include "platform/heap_blocks.h"
#include "interp/short_text.h"
#include "interp/commands/source_eval.h"
#include "support/console.h"
#include "support/hash_table.h"
#include "support/numbers.h"
#include "support/stack.h"
#include "support/strings.h"

using kit::frame_level;
using kit::root_frame;
using kit::has_global_prefix;
using kit::scope_of;
using kit::dup_text;
using command_util::run_command;

namespace {

// Process-wide registry of links: target -> the links whose parent it is.
// Consulted whenever a variable record is freed, so that no link is left
// pointing at freed memory.
std::unordered_map<const yarelVar*, std::vector<yarelVar*>>& link_registry() {
    return yarelInterpLayer.variables.link_registry;
}

void unregister_link(yarelVar* link) {
    if (!link || !link->parent) return;
    auto& reg = link_registry();
    auto it = reg.find(link->parent);
    if (it == reg.end()) return;
    auto& v = it->second;
    for (size_t i = 0; i < v.size(); i++) {
        if (v[i] == link) {
            v[i] = v.back();
            v.pop_back();
            break;
        }
    }
    if (v.empty()) reg.erase(it);
}

void assign_value(yarelVar* v, const char* text);

// Makes every link that reaches var (directly or through a chain of links)
// forget the table, stack and member list it shares with var.
void forget_shared(const yarelVar* var, hash_table* table, Stack* stack, KeyList* list, int depth = 0) {
    if (depth > 10000) return;
    auto& reg = link_registry();
    auto it = reg.find(var);
    if (it == reg.end()) return;
    std::vector<yarelVar*> links = it->second;
    for (yarelVar* link : links) {
        bool shared = false;
        if (table && link->table == table) {
            link->table = nullptr;
            shared = true;
        }
        if (stack && link->stack == stack) {
            link->stack = nullptr;
            shared = true;
        }
        if (list && link->list == list) {
            // A link to a structure held its address: that goes too.
            link->list = nullptr;
            assign_value(link, "");
            shared = true;
        }
        if (shared) {
            link->type = YAREL_VAR_AUTO;
            link->is_pointer = 0;
        }
        forget_shared(link, table, stack, list, depth + 1);
    }
}

// Detaches every link whose target is var: the link keeps the value it last
// saw and forgets what it shared with the target.
void detach_links_to(yarelVar* var) {
    if (link_registry().empty()) return;
    forget_shared(var, var->table, var->stack, var->list);
    auto& reg = link_registry();
    auto it = reg.find(var);
    if (it == reg.end()) return;
    std::vector<yarelVar*> links = std::move(it->second);
    reg.erase(it);
    for (yarelVar* link : links) {
        link->parent = nullptr;
        if (link->type != YAREL_VAR_AUTO) link->type = YAREL_VAR_AUTO;
        link->is_pointer = 0;
    }
}

// ---- Lengths of values that grow at their end ----

// A few value texts whose length the append path knows, with the bytes at
// both ends of the text as they were left, to check the entry against.
using KnownLength = yarelKnownLength;
KnownLength (&known_lengths)[YAREL_KNOWN_LENGTHS] = yarelInterpLayer.variables.known_lengths;

KnownLength& known_slot(const char* val) {
    uintptr_t h = reinterpret_cast<uintptr_t>(val);
    return known_lengths[(h >> 4 ^ h >> 9) & 7];
}

// The remembered length of val when it still holds: the block is as large,
// the terminator is there, and the two ends are unchanged.
bool known_length(const char* val, size_t* len) {
    const KnownLength& k = known_slot(val);
    if (!k.holds(val, k.len)) return false;
    *len = k.len;
    return true;
}

void forget_length(const char* val) {
    if (!val) return;
    yarelDropValueCache(val);
    KnownLength& k = known_slot(val);
    if (k.val == val) k.val = nullptr;
}

// Replaces a heap string with a copy of text ("" for null). The text is
// written into the string's own block when it fits there (and the block is
// not far larger than the text); text may be a piece of the old string.
// True when it was written in place.
bool assign_text(char** slot, const char* text) {
    if (!text) text = "";
    const size_t n = strlen(text);
    char* cur = *slot;
    forget_length(cur);
    if (cur) {
        const size_t cap = platform_heap_block_size(cur);
        if (n < cap && (cap <= 256 || n >= cap / 4)) {
            memmove(cur, text, n + 1);
            return true;
        }
    }
    char* copy = static_cast<char*>(malloc(n + 1));
    if (!copy) return false;
    memcpy(copy, text, n + 1);
    free(cur);
    *slot = copy;
    return false;
}

// A variable's value replaced by a copy of text. A byte count left from
// longer binary data shrinks to the text: written in place, the text leaves
// stale bytes after it in the block, and in a new block there is nothing
// after it at all.
void assign_value(yarelVar* v, const char* text) {
    assign_text(&v->val, text);
    if (v->size > 0 && v->val) {
        const size_t n = strlen(v->val);
        if (static_cast<size_t>(v->size) > n) v->size = static_cast<int32_t>(n);
    }
}

int32_t text_len(const char* s) {
    size_t n = s ? strlen(s) : 0;
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

// Guards chain walks against a cycle made by code outside this file.
const int kChainLimit = 100000;

}  // namespace

const yarelVar* yarelChainEnd(const yarelVar* var) {
    for (int steps = 0; var->parent && steps < kChainLimit; ++steps) var = var->parent;
    return var;
}

namespace {

// Writes value to every variable along var's parent chain.
void write_chain(yarelVar* var, const char* value) {
    int steps = 0;
    for (yarelVar* p = var->parent; p && steps < kChainLimit; p = p->parent, steps++) {
        assign_value(p, value);
        p->changed = 1;
        p->size = text_len(value);
    }
}

// Stores value into the element of the array a link points at.
void write_array_link(yarelVar* link, const char* value) {
    yarelVar* arr = link->parent;
    if (arr && arr->table && link->subscript)
        arr->table->set(link->subscript, (value && *value) ? value : "{}", 1);
}

// Refreshes a link read from another level than its own.
void refresh_link(yarelInterp* interp, yarelVar* v) {
    if (v->parent && v->level != frame_level(interp)) {
        const char* pv = v->parent->val;
        assign_value(v, (pv && *pv) ? pv : "{}");
    }
}

// Text at the decimal address held by a structure member's value.
const char* member_text(const char* address_text) {
    if (!address_text) return "";
    unsigned long long a = strtoull(address_text, nullptr, 10);
    if (a == 0) return "";
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(a));
}

// A member of structure s whose recorded name, after any :: prefix, equals
// full; null when none.
yarelVar* find_struct_member(yarelVar* s, const char* full) {
    if (!s || s->type != YAREL_VAR_STRUCT || !s->list) return nullptr;
    for (KeyListNode* n = s->list->head; n; n = n->next) {
        if ((n->key_tag & 63) != KEYLIST_TAG_WORD || !n->key) continue;
        yarelVar* m = reinterpret_cast<yarelVar*>(n->key);
        const char* nm = m->name;
        if (!nm) continue;
        if (has_global_prefix(nm)) nm += 2;
        if (strcmp(nm, full) == 0) return m;
    }
    return nullptr;
}

yarelVar* struct_member_by_dotted_name(yarelInterp* interp, const char* name) {
    const char* dot = strchr(name, '.');
    if (!dot) return nullptr;
    std::string base(name, dot - name);
    yarelVar* s = yarelGetVar(interp, base.c_str(), -1);
    if (!s || s->type != YAREL_VAR_STRUCT) return nullptr;
    const char* full = has_global_prefix(name) ? name + 2 : name;
    return find_struct_member(s, full);
}

// Drops a dictionary's contents (a link's shared table is only forgotten).
void drop_dict_table(yarelVar* v) {
    yarelReleaseSharedData(v);
    if (v->table && !v->parent) delete v->table;
    v->table = nullptr;
}

char*& last_source_text = yarelProcess.last_source_text;

}  // namespace

void yarelSetLastSource(const char* text) {
    free(last_source_text);
    last_source_text = text && *text ? strdup(text) : nullptr;
}
void yarelSetLastScriptName(const char* path) {
    snprintf(current_script_path, sizeof current_script_path, "%s", path ? path : "");
}

// ---------------------------------------------------------------- records ---

namespace {

// Records of freed variables kept for the next ones (procedure calls make
// and drop their parameters on every call). They are ordinary heap blocks,
// so a record freed or made elsewhere mixes with them freely. A kept record
// also keeps its name and value blocks when they are small, and the next
// variable writes its texts into them when they fit, so that a call binds
// its parameters without touching the heap.
using SpareBlock = yarelSpareBlock;
using SpareRecord = yarelSpareRecord;
SpareRecord (&spare_records)[YAREL_SPARE_VARIABLES] = yarelInterpLayer.variables.spare_records;
int& spare_count = yarelInterpLayer.variables.spare_count;
constexpr size_t kSpareTextLimit = 256;
// A kept parameter's block is compared with the text it is to hold from
// this length on (shorter texts are simply written over it).
constexpr size_t kSameTextFrom = 256;

// A block for a copy of text: spare (when it is large enough) or new. A
// spare block that does not fit is freed.
char* text_into(SpareBlock spare, const char* text) {
    const size_t n = text ? yarelTextLength(text) : 0;
    if (spare.block && spare.size > n) {
        yarelCopyBytes(spare.block, text, n);
        spare.block[n] = '\0';
        return spare.block;
    }
    free(spare.block);
    return dup_text(text, n);
}

// Keeps a small text block for a spare record; a large one is freed.
SpareBlock keep_small(char* block) {
    if (block) {
        const size_t size = platform_heap_block_size(block);
        if (size <= kSpareTextLimit) return {block, size};
        free(block);
    }
    return {nullptr, 0};
}

yarelVar* new_record(SpareBlock* name, SpareBlock* val) {
    if (spare_count > 0) {
        SpareRecord& r = spare_records[--spare_count];
        memset(r.record, 0, sizeof *r.record);
        *name = r.name;
        *val = r.val;
        return r.record;
    }
    *name = {nullptr, 0};
    *val = {nullptr, 0};
    return static_cast<yarelVar*>(calloc(1, sizeof(yarelVar)));
}

// Takes the record back (its name and value blocks, when given, with it).
void drop_record(yarelVar* v, char* name = nullptr, char* val = nullptr) {
    if (spare_count < 64) {
        spare_records[spare_count++] = {v, keep_small(name), keep_small(val)};
        return;
    }
    free(name);
    free(val);
    free(v);
}

// A record just given its name and value copies: the record, or null with
// the record given back when either copy could not be made.
yarelVar* with_both_texts(yarelVar* v) {
    if (v->name && v->val) return v;
    free(v->name);
    free(v->val);
    drop_record(v);
    return nullptr;
}

}  // namespace

yarelVar* yarelNewVar(const char* name, const char* value) {
    SpareBlock spare_name, spare_val;
    yarelVar* v = new_record(&spare_name, &spare_val);
    if (!v) return nullptr;
    // A record at this address starts with no links, whatever a record
    // freed elsewhere without yarelFreeVar may have left behind.
    auto& reg = link_registry();
    if (!reg.empty()) reg.erase(v);
    v->name = text_into(spare_name, name);
    v->val = text_into(spare_val, value);
    return with_both_texts(v);
}

void yarelAddVarToFrame(yarelCallFrame* frame, yarelVar* var) {
    if (!frame || !var) return;
    var->next = frame->vars;
    frame->vars = var;
}

int yarelRemoveVarFromFrame(yarelCallFrame* frame, yarelVar* var) {
    if (!frame || !var) return 0;
    for (yarelVar** pp = &frame->vars; *pp; pp = &(*pp)->next) {
        if (*pp == var) {
            *pp = var->next;
            var->next = nullptr;
            return 1;
        }
    }
    return 0;
}

void yarelLinkVar(yarelVar* var, yarelVar* target) {
    if (!var) return;
    unregister_link(var);
    if (target == var) target = nullptr;  // a variable never links to itself
    var->parent = target;
    if (target) link_registry()[target].push_back(var);
}

void yarelFreeVar(yarelVar* var) {
    if (!var) return;
    detach_links_to(var);
    if (var->parent) {
        unregister_link(var);
    } else {
        // Only the owner frees compound data; a link shares its target's.
        delete var->table;
        delete var->stack;
    }
    forget_length(var->val);
    if (var->subscript) free(var->subscript);
    drop_record(var, var->name, var->val);
}

bool yarelFreeVarKeeping(yarelVar* var) {
    if (!var) return false;
    // Only a plain variable, while no link exists anywhere, has nothing
    // beside its name and value to give back.
    if (var->type != YAREL_VAR_AUTO || var->parent || var->table || var->stack || var->list || var->subscript ||
        !var->name || !var->val || !link_registry().empty()) {
        yarelFreeVar(var);
        return false;
    }
    // The value block stays with the record unchanged: the element index
    // kept for it serves the next call when that binds the same text.
    yarelDropValueCacheKeepingIndex(var->val);
    KnownLength& k = known_slot(var->val);
    if (k.val == var->val) k.val = nullptr;
    var->next = nullptr;
    return true;
}

yarelVar* yarelReuseVar(yarelVar* kept, const char* name, const char* value) {
    char* const kept_name = kept->name;
    char* const kept_val = kept->val;
    memset(kept, 0, sizeof *kept);
    // The name block is used again as it stands when it holds the name.
    const char* a = kept_name;
    const char* b = name ? name : "";
    while (*a && *a == *b) ++a, ++b;
    kept->name = *a == *b ? kept_name : text_into(keep_small(kept_name), name);
    // A block holds at least the text it holds now: a value no longer than
    // a short old text is written over it without asking the heap for the
    // size (a block that held a long text, which caches may remember, goes
    // the usual way).
    const size_t n = value ? yarelTextLength(value) : 0;
    size_t old = 0;
    if (kept_val && n >= kSameTextFrom && n == yarelTextLength(kept_val) && memcmp(kept_val, value, n) == 0) {
        // The block holds this text already (a list handed to every call
        // of a procedure): it stays as it is, with what is known of it.
        kept->val = kept_val;
        return with_both_texts(kept);
    }
    // The block is written or freed: what was kept of its text goes.
    if (kept_val) yarelDropValueCache(kept_val);
    if (kept_val && n < 32 && n <= (old = yarelTextLength(kept_val)) && old < 32) {
        yarelCopyBytes(kept_val, value, n);
        kept_val[n] = '\0';
        kept->val = kept_val;
    } else {
        kept->val = text_into(keep_small(kept_val), value);
    }
    return with_both_texts(kept);
}

void yarelFreeKeptVar(yarelVar* kept) {
    if (!kept) return;
    yarelDropValueCache(kept->val);
    drop_record(kept, kept->name, kept->val);
}

void yarelValueChanged(const char* val) { forget_length(val); }

void yarelSetOwnValue(yarelVar* var, const char* text) {
    if (!var) return;
    assign_value(var, text);
    var->changed = 1;
}

size_t yarelValueLength(const yarelVar* var) {
    if (!var || !var->val) return 0;
    yarelCloseValueGapOf(var);
    size_t len;
    if (known_length(var->val, &len)) return len;
    len = strlen(var->val);
    // Remembered for the next read of the same unchanged value.
    if (len >= 64) known_slot(var->val).note(var->val, len);
    return len;
}

// Makes the value's block hold at least need bytes before it is written in
// place, and returns it (null when memory runs out; the value is then as it
// was). The value changes even where it is written in place, so its caches
// are dropped. A block that grows gets room for half as much again, so a run
// of appends or splices moves the text only now and then.
static char* grow_value_block(yarelVar* var, size_t need) {
    char* val = var->val;
    yarelDropValueCache(val);
    if (val && need <= platform_heap_block_size(val)) return val;
    size_t room = need + need / 2;
    if (room < 32) room = 32;
    forget_length(val);
    char* grown = static_cast<char*>(realloc(val, room));
    if (!grown) return nullptr;
    if (!val) grown[0] = '\0';
    var->val = grown;
    return grown;
}

// The value's text is now total bytes long after an append in its block.
static void appended(yarelVar* var, char* val, size_t total) {
    val[total] = '\0';
    known_slot(val).note(val, total);
    // A byte count left from longer binary data would reach past the text.
    if (var->size > 0 && static_cast<size_t>(var->size) > total) var->size = static_cast<int32_t>(total);
}

bool yarelAppendToValue(yarelVar* var, const char* const* parts, int n) {
    if (!var) return false;
    size_t len = yarelValueLength(var);
    for (int i = 0; i < n; ++i) {
        if (var->val && parts[i] >= var->val && parts[i] <= var->val + len) {
            // A piece of the value itself: append from a copy.
            std::vector<std::string> copies(parts, parts + n);
            std::vector<const char*> texts;
            for (const std::string& c : copies) texts.push_back(c.c_str());
            return yarelAppendToValue(var, texts.data(), n);
        }
    }
    size_t add = 0;
    for (int i = 0; i < n; ++i) add += parts[i] ? strlen(parts[i]) : 0;
    char* val = grow_value_block(var, len + add + 1);
    if (!val) return false;
    char* at = val + len;
    for (int i = 0; i < n; ++i) {
        if (!parts[i]) continue;
        size_t k = strlen(parts[i]);
        memcpy(at, parts[i], k);
        at += k;
    }
    appended(var, val, len + add);
    return true;
}

bool yarelAppendTextToValue(yarelVar* var, size_t len, const char* text, size_t n) {
    if (!var) return false;
    if (var->val && text >= var->val && text <= var->val + len) {
        // A piece of the value itself: append from a copy.
        const std::string copy(text, n);
        return yarelAppendTextToValue(var, len, copy.data(), n);
    }
    char* val = grow_value_block(var, len + n + 1);
    if (!val) return false;
    memcpy(val + len, text, n);
    appended(var, val, len + n);
    return true;
}

bool yarelSpliceValue(yarelVar* var, size_t at, size_t len, const char* text, size_t n) {
    if (!var) return false;
    const size_t old_len = yarelValueLength(var);
    if (at > old_len || len > old_len - at) return false;
    const size_t new_len = old_len - len + n;
    char* val = grow_value_block(var, new_len + 1);
    if (!val) return false;
    // The bytes after the replaced piece, with the terminator, move once.
    if (n != len) memmove(val + at + n, val + at + len, old_len - at - len + 1);
    if (n) memcpy(val + at, text, n);
    known_slot(val).note(val, new_len);
    if (var->size > 0 && static_cast<size_t>(var->size) > new_len) var->size = static_cast<int32_t>(new_len);
    return true;
}

void yarelReleaseSharedData(yarelVar* var) {
    if (var) forget_shared(var, var->table, var->stack, var->list);
}

int yarelCountLinksTo(const yarelVar* var) {
    auto& reg = link_registry();
    auto it = reg.find(var);
    return it == reg.end() ? 0 : static_cast<int>(it->second.size());
}

// ----------------------------------------------------------------- lookup ---

yarelVar* yarelGetVar(yarelInterp* interp, const char* name, int level) {
    YAREL_MARK_POSITION();
    if (!interp || !interp->callframe) {
        kit::command_error(interp, "getvar: NULL callframe");
        return nullptr;
    }
    if (!name || !*name) return nullptr;
    try {
        yarelCallFrame* frame;
        if (has_global_prefix(name)) {
            name += 2;
            frame = root_frame(interp);
        } else {
            frame = level == -1 ? interp->callframe : root_frame(interp);
        }
        yarelVar* v = yarelFindVarInFrame(frame, name);
        if (v) refresh_link(interp, v);
        return v;
    } catch (...) {
        yarelReportException("yarelGetVar", nullptr);
        return nullptr;
    }
}

yarelVar* yarelGetVarGlob(yarelInterp* interp, const char* pattern, int nocase, int level) {
    YAREL_MARK_POSITION();
    if (!interp || !interp->callframe) {
        kit::command_error(interp, "getVarGlob: NULL callframe");
        return nullptr;
    }
    if (!pattern || !*pattern) return nullptr;
    try {
        yarelCallFrame* frame;
        if (has_global_prefix(pattern)) {
            pattern += 2;
            frame = root_frame(interp);
        } else {
            frame = level == -1 ? interp->callframe : root_frame(interp);
        }
        for (yarelVar* v = frame ? frame->vars : nullptr; v; v = v->next) {
            if (v->name && wildcard_match(v->name, pattern, nocase != 0 ? 1 : 0)) {
                yarelCloseValueGapOf(v);
                refresh_link(interp, v);
                return v;
            }
        }
        return nullptr;
    } catch (...) {
        printf("Exception in yarelGetVarGlob: i->callframe=0x%lx\r\n",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(interp->callframe)));
        yarelReportException("yarelGetVarGlob", nullptr);
        return nullptr;
    }
}

int yarelVarExists(yarelInterp* interp, const char* name) {
    return yarelGetVar(interp, name, -1) ? 1 : 0;
}

int yarelSetVarType(yarelInterp* interp, const char* name, int type) {
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v) return 0;
    v->type = type;
    return 1;
}

int yarelSetVarSize(yarelInterp* interp, const char* name, int size) {
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v) return 0;
    v->size = size;
    return 1;
}

int yarelSetVarPointerFlag(yarelInterp* interp, const char* name, int16_t flag) {
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v) return 0;
    v->is_pointer = flag ? 1 : 0;
    return 1;
}

// ------------------------------------------------------------- assignment ---

int set_var(yarelInterp* interp, const char* name, const char* value_in, int) {
    YAREL_MARK_POSITION();
    if (!interp || !interp->callframe || !name || !*name) return 1;
    const char* value = value_in ? value_in : "";
    const char* bare;
    yarelCallFrame* frame = scope_of(interp, name, &bare);
    if (!frame || !*bare) return 1;
    yarelVar* v = yarelFindVarInFrame(frame, bare);
    if (!v) {
        v = yarelNewVar(bare, value);
        if (!v) return 1;
        v->level = frame->level;
        v->changed = 1;
        yarelAddVarToFrame(frame, v);
        return 0;
    }
    if (v->type != YAREL_VAR_AUTO) {
        if (v->type == YAREL_VAR_DICT)
            kit::command_error(interp, "set_var: Can't assign to '%s' (type %s)", name, yarelTypeName(v->type));
        else
            kit::command_error(interp, "set_var: Bad variable type '%s' (type %s)", name, yarelTypeName(v->type));
        return 1;
    }
    if (v->parent) {
        // The value may be the text of a variable along the chain being
        // written: work from a copy.
        const std::string value_copy = value;
        if (v->parent->type == YAREL_VAR_ARRAY) write_array_link(v, value_copy.c_str());
        else write_chain(v, value_copy.c_str());
        assign_value(v, value_copy.c_str());
    } else {
        assign_value(v, value);
    }
    v->changed = 1;
    return 0;
}

int yarelSetConst(yarelInterp* interp, const char* name, const char* value, char is_protected, int overwrite) {
    YAREL_MARK_POSITION();
    if (!interp || !interp->callframe || !name) return 1;
    // A "::name" constant lives in the root frame under the bare name, where
    // every lookup of "::name" looks for it.
    const char* bare;
    yarelCallFrame* frame = scope_of(interp, name, &bare);
    if (!frame || !*bare) return 1;
    yarelVar* v = yarelFindVarInFrame(frame, bare);
    if (v) {
        if (!overwrite) {
            kit::command_error(interp, "%s: Variable '%s' already exists", "const", name);
            return 1;
        }
        assign_value(v, value);
        v->is_constant = 1;
        v->is_pointer = 0;
        v->is_protected = is_protected ? 1 : 0;
        v->changed = 0;
        return 0;
    }
    // A null value makes a constant holding the empty text.
    v = yarelNewVar(bare, value);
    if (!v) return 1;
    v->is_constant = 1;
    v->is_protected = is_protected ? 1 : 0;
    v->level = 0;
    v->changed = 0;
    yarelAddVarToFrame(frame, v);
    return 0;
}

void yarelSyncLinks(yarelVar* var) {
    if (!var) return;
    forget_length(var->val);
    int steps = 0;
    for (yarelVar* p = var->parent; p && steps < kChainLimit; p = p->parent, steps++) {
        if (var->val) assign_value(p, var->val);
        else {
            free(p->val);
            p->val = nullptr;
        }
        p->changed = 1;
        p->size = text_len(p->val);
    }
    var->changed = 1;
}

int yarelSetOrGetVar(yarelInterp* interp, const char* name, const char* value, int16_t report) {
    YAREL_MARK_POSITION();
    const char* cmd = "set";
    if (!name || !interp || !interp->callframe) {
        if (report)
            kit::command_error(interp, "%s: Unexpected error", cmd);
        return 1;
    }
    const char* open = strchr(name, '(');
    if (open) {
        const char* close = strchr(name, ')');
        if (!close || close < open + 2) {
            if (report)
                kit::command_error(interp, "%s: Syntax error '%s'", cmd, name);
            return 1;
        }
        std::string arr(name, open - name);
        yarelVar* av = yarelGetVar(interp, arr.c_str(), -1);
        if (av && av->type != YAREL_VAR_AUTO && av->type != YAREL_VAR_ARRAY) {
            if (report)
                kit::command_error(interp, "%s: Variable '%s' can't store an array", cmd, arr.c_str());
            return 1;
        }
        std::string key(open + 1, close - open - 1);
        size_t b = 0;
        while (b < key.size() && key[b] == '"') b++;
        key.erase(0, b);
        while (!key.empty() && key.back() == '"') key.pop_back();
        for (size_t p; (p = key.find("\\ ")) != std::string::npos;) key.replace(p, 2, " ");
        if (value) {
            // The value may be the interpreter's own result, which the
            // result set below replaces.
            std::string from_result;
            if (value == interp->result) {
                from_result = value;
                value = from_result.c_str();
            }
            // The array's variable was looked up just above (a name with a
            // '$' in front is looked up again without it).
            int rc = arr[0] == '$' ? yarelArraySet(interp, arr.c_str(), key.c_str(), value, 0, 0, 0)
                                   : yarelArraySetFound(interp, av, arr.c_str(), key.c_str(), value, 0, 0);
            kit::set_result(interp, rc == 0 ? value : "");
            return rc;
        }
        char* found = nullptr;
        if (yarelArrayGet(interp, arr.c_str(), key.c_str(), &found, 0)) {
            if (found) {
                // The element's value is borrowed from the table: copy it
                // before the result is replaced.
                std::string copy(found);
                kit::set_result(interp, copy);
                return 0;
            }
            kit::set_result(interp, "");
            if (report)
                kit::command_error(interp, "set: Error in set '%s'", name);
            return 1;
        }
        if (report)
            kit::command_error(interp, "%s: No such array element %s(%s)", cmd, arr.c_str(), key.c_str());
        return 1;
    }

    if (!value) {
        yarelVar* v = yarelGetVar(interp, name, -1);
        if (v) {
            if (v->type == YAREL_VAR_AUTO && !v->is_pointer) {
                std::string copy(v->val ? v->val : "");
                kit::set_result(interp, copy);
            } else if (v->type == YAREL_VAR_FIELD) {
                std::string copy(member_text(v->val));
                kit::set_result(interp, copy);
            } else if (v->type == YAREL_VAR_STRUCT) {
                kit::set_result(interp, "<struct>");
            } else if (v->type == YAREL_VAR_DICT) {
                if (!yarelHooks.dictToList) {
                    kit::set_result(interp, "");
                    if (report)
                        kit::command_error(interp, "%s: Dictionary '%s' can't be read (no dictionary support)", cmd, name);
                    return 1;
                }
                char* text = yarelHooks.dictToList(interp, v);
                kit::take_result(interp, text);
            } else {
                kit::set_result(interp, "");
            }
            return 0;
        }
        yarelVar* m = struct_member_by_dotted_name(interp, name);
        if (m) {
            std::string copy(member_text(m->val));
            kit::set_result(interp, copy);
            return 0;
        }
        if (report)
            kit::command_error(interp, "%s: Variable '%s' not found", cmd, name);
        kit::set_result(interp, "");
        return 1;
    }

    // The value may be the interpreter's own result or a text the change
    // frees: keep a copy while the result and the values change. A word of
    // the command's own (the usual case) needs none.
    auto within = [](const char* p, const char* block, size_t n) { return block && p >= block && p <= block + n; };
    std::string kept;
    bool copied = false;
    for (int round = 0; round < 2; round++) {
        yarelVar* v = yarelGetVar(interp, name, -1);
        if (round == 0 && value == interp->result && yarelResultMayBeWord(interp)) {
            // The interpreter's long result itself (a bracketed command's,
            // handed on uncopied): a plain variable takes its block, which
            // stays the result, lent from the variable.
            if (!v && set_var(interp, name, "", -1) == 0) v = yarelGetVar(interp, name, -1);
            if (v && v->type == YAREL_VAR_AUTO && !v->parent && !v->is_pointer && !v->is_constant) {
                forget_length(v->val);
                size_t n = 0;
                if (yarelMoveResultIntoValue(interp, &v->val, &n)) {
                    known_slot(v->val).note(v->val, n);
                    v->changed = 1;
                    v->size = static_cast<int32_t>(n);
                    return 0;
                }
            }
        }
        if (!copied) {
            const bool own_result =
                within(value, interp->result, interp->result_len > 0 ? (size_t)interp->result_len : 0);
            // A plain variable's value is a heap block; any other kind of
            // value, and links, take the copy.
            const bool own_value =
                v && (v->parent || (v->val && (v->type != YAREL_VAR_AUTO ||
                                                within(value, v->val, platform_heap_block_size(v->val)))));
            if (own_result || own_value) {
                kept = value;
                copied = true;
            }
        }
        const std::string_view val = copied ? std::string_view(kept) : std::string_view(value);
        if (!v) {
            if (set_var(interp, name, val.data(), -1) != 0) {
                if (report)
                    kit::command_error(interp, "%s: Unexpected error", cmd);
                return 1;
            }
            kit::set_result(interp, val.data());
            return 0;
        }
        if (v->type == YAREL_VAR_AUTO && v->parent && v->parent->type == YAREL_VAR_ARRAY) {
            assign_value(v, val.data());
            v->size = text_len(val.data());
            v->changed = 1;
            write_array_link(v, val.data());
            return 0;
        }
        if (v->type == YAREL_VAR_AUTO && !v->is_pointer && !v->is_constant) {
            write_chain(v, val.data());
            assign_value(v, val.data());
            v->changed = 1;
            v->size = text_len(val.data());
            kit::set_result(interp, val.data());
            return 0;
        }
        if (v->type == YAREL_VAR_DICT && round == 0) {
            drop_dict_table(v);
            v->type = YAREL_VAR_AUTO;
            free(v->val);
            v->val = nullptr;
            free(v->subscript);
            v->subscript = nullptr;
            continue;
        }
        if (report)
            kit::command_error(interp, "%s: Variable '%s', object type '%s' not handled", cmd, name, v->is_constant ? "const" : yarelTypeName(v->type));
        kit::set_result(interp, "");
        return 1;
    }
    return 1;
}

// ---------------------------------------------------------------- removal ---

int16_t yarelUnsetVar(yarelInterp* interp, const char* name) {
    YAREL_MARK_POSITION();
    if (!interp || !interp->callframe || !name || !*name) return 0;
    const char* bare;
    yarelCallFrame* frame = scope_of(interp, name, &bare);
    yarelVar* v = yarelFindVarInFrame(frame, bare);
    if (!v) return 0;
    if (v->type != YAREL_VAR_AUTO && v->type != YAREL_VAR_STRUCT && v->type != YAREL_VAR_FIELD) return 0;
    yarelRemoveVarFromFrame(frame, v);
    yarelFreeVar(v);
    return 1;
}

void* yarelStructBlock(const yarelVar* var) {
    if (!var || var->type != YAREL_VAR_STRUCT || var->parent) return nullptr;
    void* block = nullptr;
    memcpy(&block, var->variant, sizeof block);
    return block;
}

void yarelSetStructBlock(yarelVar* var, void* block) {
    if (var) memcpy(var->variant, &block, sizeof block);
}

namespace {

// The frame of interp (the current one or one of its callers) that holds
// var, or null.
yarelCallFrame* frame_holding(yarelInterp* interp, const yarelVar* var) {
    int frames = 0;
    for (yarelCallFrame* f = interp ? interp->callframe : nullptr; f && frames < 100000; f = f->parent, ++frames)
        for (const yarelVar* v = f->vars; v; v = v->next)
            if (v == var) return f;
    return nullptr;
}

// Takes var out of frame (or, when it is not there, out of the frame that
// holds it) and frees it.
void remove_record(yarelInterp* interp, yarelCallFrame* frame, yarelVar* var) {
    if (!yarelRemoveVarFromFrame(frame, var)) yarelRemoveVarFromFrame(frame_holding(interp, var), var);
    yarelFreeVar(var);
}

}  // namespace

int16_t yarelUnsetStructVar(yarelInterp* interp, yarelCallFrame* frame, yarelVar* s, int16_t report) {
    YAREL_MARK_POSITION();
    const std::string name = s && s->name ? s->name : "";
    if (s && s->parent && s->type == YAREL_VAR_STRUCT) {
        // A link (upvar, global, static): the structure it names goes, from
        // the frame that holds it, and the link with it.
        yarelVar* owner = s;
        for (int steps = 0; owner->parent && steps < kChainLimit; ++steps) owner = owner->parent;
        yarelCallFrame* owner_frame = frame_holding(interp, owner);
        if (owner->parent || !owner_frame || owner->type != YAREL_VAR_STRUCT || !owner->list) {
            if (!report) return 0;
            kit::command_error(interp, "%s: '%s' not found", "struct unset", name.c_str());
            return 1;
        }
        remove_record(interp, frame, s);
        return yarelUnsetStructVar(interp, owner_frame, owner, report);
    }
    if (!s || s->type != YAREL_VAR_STRUCT || !s->list) {
        if (!report) return 0;
        kit::command_error(interp, "%s: '%s' not found", "struct unset", name.c_str());
        return 1;
    }
    // The members live beside the structure; the member list holds their
    // records. Collected first: removing a member frees its record.
    std::vector<yarelVar*> members;
    for (KeyListNode* n = s->list->head; n; n = n->next) {
        if ((n->key_tag & 63) != KEYLIST_TAG_WORD || !n->key) continue;
        members.push_back(reinterpret_cast<yarelVar*>(n->key));
    }
    for (yarelVar* m : members) {
        // Only a record still held by a frame is touched.
        yarelCallFrame* holder = yarelRemoveVarFromFrame(frame, m) ? frame : frame_holding(interp, m);
        if (holder != frame) yarelRemoveVarFromFrame(holder, m);
        if (holder) yarelFreeVar(m);
    }
    // The block the record owns: the value text may have been rewritten.
    free(yarelStructBlock(s));
    yarelSetStructBlock(s, nullptr);
    free(s->val);
    s->val = nullptr;
    yarelReleaseSharedData(s);
    delete s->list;
    s->list = nullptr;
    if (!yarelRemoveVarFromFrame(frame, s)) {
        if (report)
            kit::command_error(interp, "%s: Failed to delete '%s'", "struct unset", name.c_str());
        return 1;
    }
    yarelFreeVar(s);
    return 0;
}

int16_t yarelUnsetStruct(yarelInterp* interp, const char* name, int16_t report) {
    YAREL_MARK_POSITION();
    yarelVar* s = yarelGetVar(interp, name, -1);
    if (!s) return report ? 1 : 0;
    const char* bare;
    yarelCallFrame* frame = scope_of(interp, name, &bare);
    return yarelUnsetStructVar(interp, frame, s, report);
}

int yarelForceUnsetVar(yarelInterp* interp, const char* name) {
    YAREL_MARK_POSITION();
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v) return 1;
    if (v->type == YAREL_VAR_ARRAY) {
        yarelReleaseSharedData(v);
        if (!v->parent) delete v->table;
        v->table = nullptr;
        v->type = YAREL_VAR_AUTO;
    }
    int status = run_command(interp, {"unset", name, "-nocomplain", "-const"});
    if (status >= 0) return status;
    // Without an `unset` command the variable is taken out directly.
    const char* bare;
    yarelCallFrame* frame = scope_of(interp, name, &bare);
    yarelVar* f = yarelFindVarInFrame(frame, bare);
    if (!f) return 1;
    yarelRemoveVarFromFrame(frame, f);
    yarelFreeVar(f);
    return 0;
}

// --------------------------------------------------------- classification ---

int16_t yarelValueKind(const char* text, char* out, int size) {
    if (!text || !out || size < 256) return 0;
    auto put = [&](const char* word) {
        snprintf(out, static_cast<size_t>(size), "%s", word);
        return static_cast<int16_t>(1);
    };
    if (!*text) return put("empty");
    size_t n = strlen(text);
    if (is_float_string(text)) return put("float");
    auto prefixed = [&](const char* a, const char* b, const char* digits_set) {
        if (n < 3) return false;
        bool pre = (tolower(static_cast<unsigned char>(text[0])) == a[0] &&
                    tolower(static_cast<unsigned char>(text[1])) == a[1]) ||
                   (tolower(static_cast<unsigned char>(text[0])) == b[0] &&
                    tolower(static_cast<unsigned char>(text[1])) == b[1]);
        if (!pre) return false;
        for (const char* p = text + 2; *p; p++)
            if (!strchr(digits_set, tolower(static_cast<unsigned char>(*p)))) return false;
        return true;
    };
    if (prefixed("0x", "&h", "0123456789abcdef")) return put("hexint");
    if (prefixed("0b", "&b", "01")) return put("binary");
    if (prefixed("0o", "0o", "01234567")) return put("octal");
    if (is_integer_string(text)) {
        errno = 0;
        long long v = strtoll(text, nullptr, 10);
        if (errno == 0 && v >= INT32_MIN && v <= INT32_MAX) return put("integer");
        return put("int64");
    }
    if (text[0] == '{' && text[n - 1] == '}') return put("list");
    {
        // A number with an exponent: mantissa, e or E, signed integer.
        const char* p = text;
        if (*p == '+' || *p == '-') p++;
        int mant = 0, dots = 0;
        while (isdigit(static_cast<unsigned char>(*p)) || *p == '.') {
            if (*p == '.') dots++;
            else mant++;
            p++;
        }
        if (mant > 0 && dots <= 1 && (*p == 'e' || *p == 'E')) {
            p++;
            if (*p == '+' || *p == '-') p++;
            int exp = 0;
            while (isdigit(static_cast<unsigned char>(*p))) {
                exp++;
                p++;
            }
            if (exp > 0 && !*p) return put("sci");
        }
    }
    return put("string");
}

// --------------------------------------------------------------- commands ---

namespace {

// Makes the variable v names an empty dictionary: the variable at the end
// of its links when v is one, so that the target and every link on the way
// share the one table.
void empty_dictionary(yarelVar* v) {
    yarelVar* t = v;
    for (int steps = 0; t->parent && !t->subscript && steps < kChainLimit; ++steps) t = t->parent;
    if (t->type == YAREL_VAR_DICT && t->table && !t->parent) {
        t->table->clear();
    } else {
        yarelReleaseSharedData(t);
        if (t->table && !t->parent) delete t->table;
        if (t->parent) yarelLinkVar(t, nullptr);
        t->table = new hash_table(50, 0);
    }
    for (yarelVar* p = v;; p = p->parent) {
        p->table = t->table;
        p->type = YAREL_VAR_DICT;
        assign_value(p, "<dict>");
        p->changed = 1;
        if (p == t) break;
    }
}

// `set` with a pending dictionary result: makes name a dictionary.
int set_dictionary(yarelInterp* interp, const char* cmd, const char* name, const char* value) {
    if (!*value || strcmp(value, "{}") == 0) {
        if (!yarelGetVar(interp, name, -1)) set_var(interp, name, "<dict>", -1);
        yarelVar* v = yarelGetVar(interp, name, -1);
        if (!v) {
            kit::command_error(interp, "%s: Failed to create dictionary '%s'", cmd, name);
            return 1;
        }
        empty_dictionary(v);
        return 0;
    }
    // A dictionary (or a link to one) starts again from an empty table.
    if (yarelVar* v = yarelGetVar(interp, name, -1); v && v->type == YAREL_VAR_DICT) empty_dictionary(v);
    char** items = nullptr;
    int count = TclTokenised3(value, &items, 0);
    int status = 0;
    if (count % 2 == 0) {
        for (int i = 0; i + 1 < count && status == 0; i += 2) {
            int rc = run_command(interp, {"dict", "set", name, items[i] ? items[i] : "", items[i + 1] ? items[i + 1] : ""});
            if (rc < 0) {
                kit::command_error(interp, "%s: Failed to create dictionary '%s'", cmd, name);
                status = 1;
            } else {
                status = rc;
            }
        }
    } else {
        if (yarelGetVar(interp, value, -1))
            kit::command_error(interp, "%s: Received varname '%s', expected dict list rvalue", cmd, value);
        else
            kit::command_error(interp, "%s: Mismatched dictionary pairs in '%s' (%i found, expected 2)", cmd, name, count);
        status = 1;
    }
    for (int i = 0; i < count; i++) free(items ? items[i] : nullptr);
    free(items);
    return status;
}

// Waits for one key; returns at once when there is no keyboard.
void wait_for_key(const char* prompt) { wait_key_prompt(prompt, 0); }

}  // namespace

int yarelCommandSet(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    if (argc < 2 || argc > 3) return yarelArityError(interp, argc, argv);
    if (strcmp(argv[1], "-") == 0) return YAREL_OK;
    if (!*argv[1]) {
        kit::command_error(interp, "%s: Variable name is empty", "set");
        return YAREL_ERROR;
    }
    std::string name(argv[1]);
    if (name.find('\\') != std::string::npos) {
        std::vector<char> buf(name.begin(), name.end());
        buf.push_back('\0');
        yarelUnescapeString(buf.data());
        name = buf.data();
    }
    if (interp->result_type == YAREL_VAR_DICT) {
        interp->result_type = 0;
        if (argc == 3) return set_dictionary(interp, argv[0], name.c_str(), argv[2]);
    }
    return yarelSetOrGetVar(interp, name.c_str(), argc == 3 ? argv[2] : nullptr, 1);
}

namespace {

// `=` and `variable` are other names of `set`.
int yarelCommandEquals(yarelInterp* interp, int argc, char** argv, void* privdata) {
    return yarelCommandSet(interp, argc, argv, privdata);
}

int yarelCommandVariable(yarelInterp* interp, int argc, char** argv, void* privdata) {
    return yarelCommandSet(interp, argc, argv, privdata);
}

int yarelCommandUtil(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) return yarelArityError(interp, argc, argv);
    kit::set_result(interp, "");
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-source") == 0) {
            if (last_source_text) kit::set_result(interp, last_source_text);
            return YAREL_OK;
        }
        if (strcmp(argv[i], "-scriptname") == 0) {
            if (current_script_path[0]) kit::set_result(interp, current_script_path);
            return YAREL_OK;
        }
        if (strcmp(argv[i], "-test") == 0) {
            console_printf("%s: About to run tests.tcl\r\n", argv[0]);
            wait_for_key("Press a key...");
            if (!yarelHooks.run) {
                kit::command_error(interp, "%s: The run command is not available", argv[0]);
                return YAREL_ERROR;
            }
            char w0[] = "run";
            char w1[] = "tests.tcl";
            char* words[] = {w0, w1};
            return yarelHooks.run(interp, 2, words, nullptr);
        }
    }
    console_printf("%s: Unknown test command '%s'\r\n", argv[0], argv[1]);
    wait_for_key("Press a key...");
    return YAREL_OK;
}

}  // namespace

void yarelMarkSetLentKeeping() {
    // The value word of a set with a name and a value.
    auto value_word = [](int argc, char**, int word) { return argc == 3 && word == 2; };
    for (yarelCmdHandler h : {yarelCommandSet, yarelCommandEquals, yarelCommandVariable}) {
        yarelMarkLentKeepingCommand(h);
        yarelMarkResultTakingCommand(h, value_word);
    }
}

// The symbol command's handler is named by its character: "=" Equals.
const yarelCommandSpec yarelVariableCommands[] = {
    {"=", yarelCommandEquals, 2, 3},
    {"set", yarelCommandSet, 2, 3},
    {"util", yarelCommandUtil, 2, -1},
    {"variable", yarelCommandVariable, 2, 3},
    {nullptr, nullptr},
};
