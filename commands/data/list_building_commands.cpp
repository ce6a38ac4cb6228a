// The list commands that build list text or change a list held in a
// variable: list and args, lappend, lassign, lset, lremove, lreplace and
// lreverse. Each splits with its own splitter and writes with its own
// element rule (commands/data/list_elements.h, and yarelBuildList for the
// canonical rule); scripts see the differences.
#include "commands/data/list_building_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/data/list_elements.h"
#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/value_cache.h"
#include "interp/variables.h"
#include "support/heap_strings.h"

namespace {

using list_elements::Elements;


int yarelCommandList(yarelInterp* interp, int argc, char** argv, void*) {
    kit::take_result(interp, yarelBuildList(argv + 1, argc - 1, 0));
    return YAREL_OK;
}

// `args` is another name of `list`.
int yarelCommandArgs(yarelInterp* interp, int argc, char** argv, void* privdata) {
    return yarelCommandList(interp, argc, argv, privdata);
}

// ---- lappend ----

// The places of the elements of var's value (length bytes) when they are
// kept, taken out of the cache for the append to extend.
std::unique_ptr<yarelListLayout> take_layout(yarelVar* var, size_t length);
// Extends layout by the elements argv[2..argc-1] appended after length
// bytes of text, and keeps it for var's value; drops it when an element's
// written form is not its canonical piece.
void extend_layout(yarelVar* var, std::unique_ptr<yarelListLayout> layout, size_t length, int argc, char** argv);

// The length of w when lappend writes it as itself and the list splitter
// reads it back as one plain element (see yarelPlainList), else 0.
size_t plain_word_length(const char* w) {
    const char* p = w;
    for (;; ++p) {
        switch (*p) {
            case '\0':
                return static_cast<size_t>(p - w);
            case ' ': case '\t': case '\r': case '\n': case '{': case '}': case '[': case ']': case '"': case '$':
            case '\\':
                return 0;
            default:
                break;
        }
    }
}

int yarelCommandLAppend(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    const char* name = argv[1];
    yarelVar* var = yarelGetVar(interp, name, -1);
    if (!var) {
        if (set_var(interp, name, "", 0) != 0 || !(var = yarelGetVar(interp, name, -1))) {
            if (kit::verbose_or_debug()) printf("lappend: variable '%s' does not exist\r\n", name);
            return YAREL_ERROR;
        }
    } else if (var->type != YAREL_VAR_AUTO) {
        return kit::command_error(interp, "lappend: Can't lappend to existing var type in %s", name);
    }
    const size_t length = yarelValueLength(var);
    std::string added;
    // A plain word is written as itself (write_escaped would leave it so).
    bool plain = true;
    for (int i = 2; i < argc; i++) {
        if (length > 0 || !added.empty()) added += ' ';
        const size_t n = plain_word_length(argv[i]);
        if (n > 0) {
            added.append(argv[i], n);
        } else {
            plain = false;
            list_elements::write_escaped(added, argv[i]);
        }
    }
    if (var->parent && var->parent->type == YAREL_VAR_ARRAY) {
        // A link to an array element: set_var writes the element.
        std::string value(var->val ? var->val : "", length);
        value += added;
        if (set_var(interp, name, value.c_str(), 0) != 0) return YAREL_ERROR;
        kit::set_result(interp, value);
        return YAREL_OK;
    }
    // The value grows in place: only the new elements are copied. What is
    // known of the list (its layout, its count as a plain list) is taken
    // out first, as the append drops it, and extended after.
    std::unique_ptr<yarelListLayout> layout = var->parent ? nullptr : take_layout(var, length);
    // So is its element index, which gains the elements appended.
    std::unique_ptr<yarelListIndex> index =
        var->parent || !yarelValueCachesOn() || !var->val || length == 0 ? nullptr : yarelTakeListIndex(var->val, length);
    int64_t plain_count = -1;
    if (!var->parent && yarelValueCachesOn())
        plain_count = length == 0 ? 0 : yarelTakePlainListCount(var->val, length);
    // The list's block is about to change: a result lent from it (the last
    // lappend's) is given back rather than copied out, as this command sets
    // its own.
    yarelReturnLentResult(interp);
    if (!yarelAppendTextToValue(var, length, added.data(), added.size())) return YAREL_ERROR;
    const size_t n = length + added.size();
    var->changed = 1;
    if (var->parent) yarelSyncLinks(var);
    if (layout) extend_layout(var, std::move(layout), length, argc, argv);
    if (index) yarelExtendListIndex(var->val, length, n, std::move(index));
    if (plain && plain_count >= 0) yarelKeepPlainListCount(var->val, n, plain_count + (argc - 2));
    // A long list is lent as the result rather than copied: through a link,
    // from the variable at the end of its chain, which now holds the same
    // text and outlives the link (a procedure's result would otherwise be
    // copied out when its frame goes).
    char* lend = var->val;
    if (var->parent) {
        const yarelVar* end = yarelChainEnd(var);
        if (end->type == YAREL_VAR_AUTO && end->val && !end->parent) lend = end->val;
    }
    if (!yarelLendResult(interp, lend, n)) yarelSetResult(interp, var->val, static_cast<int>(n));
    return YAREL_OK;
}

// ---- lassign ----

int yarelCommandLAssign(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    Elements list;
    list.count = yarelSplitList(argv[1], &list.items, nullptr, 0, 1);
    const int vars = argc - 2;
    for (int k = 0; k < vars; k++) {
        const char* value = k < list.count ? list.at(k) : "{}";
        if (set_var(interp, argv[k + 2], value, 0) != 0) return YAREL_ERROR;
    }
    if (list.count > vars) {
        char* rest = yarelBuildList(list.items + vars, list.count - vars, 0);
        if (rest && *rest) kit::take_result(interp, rest);
        else {
            free(rest);
            kit::set_result(interp, "{}");
        }
    }
    return YAREL_OK;
}

// ---- lset ----

enum NestedStatus {
    kNestedOk = 0,
    kNestedInnerIndex = 1,   // an index not inside an inner list
    kNestedLastIndex = 2,    // the last index not inside its list
    kNestedBeyondPath = 3,   // a depth the index path does not reach
    kNestedFailed = 4,
};

std::string trim_blanks_tabs(const char* text) {
    const char* b = text ? text : "";
    while (*b == ' ' || *b == '\t') b++;
    const char* e = b + strlen(b);
    while (e > b && (e[-1] == ' ' || e[-1] == '\t')) e--;
    return std::string(b, static_cast<size_t>(e - b));
}

// Rewrites the list text so that the element at the index path
// indexes[depth..count-1] becomes value ("{}" for an empty value). Each
// level is trimmed of blanks and tabs, split into words and written back
// by the canonical rule. Works level by level without recursion, so a long
// index path cannot exhaust the native stack.
int yarelListSetNested(const char* text, const int32_t* indexes, int count, int depth, const char* value,
                       std::string* out) {
    if (depth < 0 || depth >= count) return kNestedBeyondPath;
    std::vector<std::unique_ptr<Elements>> levels;
    std::vector<int32_t> at;
    std::string current = trim_blanks_tabs(text);
    for (int d = depth; d < count; d++) {
        auto level = std::make_unique<Elements>();
        level->count = yarelSplitWords(current.c_str(), &level->items, 0);
        const int32_t index = indexes[d];
        const bool last = d == count - 1;
        if (index < 0 || index >= level->count) return last ? kNestedLastIndex : kNestedInnerIndex;
        if (!last) current = trim_blanks_tabs(level->at(index));
        levels.push_back(std::move(level));
        at.push_back(index);
    }
    std::string rewritten = value && *value ? value : "{}";
    for (size_t k = levels.size(); k-- > 0;) {
        Elements& level = *levels[k];
        char* replacement = kit::dup_text(rewritten.c_str(), rewritten.size());
        if (!replacement) return kNestedFailed;
        free(level.items[at[k]]);
        level.items[at[k]] = replacement;
        char* joined = yarelBuildList(level.items, level.count, 0);
        if (!joined) return kNestedFailed;
        rewritten = joined;
        free(joined);
    }
    *out = std::move(rewritten);
    return kNestedOk;
}

// ---- lset in place ----
//
// A variable whose value is canonical list text (see yarelListLayout) has
// its element replaced where it stands: the text lset would write is the
// old text with that element's piece written anew, and the layout kept with
// the value finds the piece without splitting the list again.

// Characters that make an element's piece need a closer look.
bool has_list_special(const char* w, size_t n) {
    for (size_t k = 0; k < n; k++) {
        switch (w[k]) {
            case ' ': case '\t': case '\r': case '\n': case '{': case '}': case '"': case '\\':
                return true;
            default:
                break;
        }
    }
    return false;
}

// The piece the canonical writer makes of one element.
void canonical_piece(const char* w, std::string& out) {
    out.clear();
    if (!*w) out = "{}";
    else if (w[0] != '{' && (strchr(w, ' ') || strchr(w, '\t'))) out.append("{").append(w).append("}");
    else out = w;
}

// True when the word splitter, reading piece from a clean start, gives
// exactly the element w and leaves a clean state for what follows.
bool stands_alone(const std::string& piece, const char* w) {
    if (!*w || piece.empty()) return false;
    if (!has_list_special(w, strlen(w))) return piece == w;
    Elements probe;
    const std::string text = piece + " x";
    probe.count = yarelSplitWords(text.c_str(), &probe.items, 0);
    return probe.count == 2 && strcmp(probe.at(0), w) == 0 && strcmp(probe.at(1), "x") == 0;
}

// The layout of text (len bytes) when it is canonical list text, else null.
std::unique_ptr<yarelListLayout> layout_of_text(const char* text, size_t len) {
    if (len == 0 || len > UINT32_MAX - 1 || text[0] == ' ' || text[0] == '\t' || text[len - 1] == ' ' ||
        text[len - 1] == '\t')
        return nullptr;
    auto layout = std::make_unique<yarelListLayout>();
    bool plain = true;
    for (size_t k = 0; k < len && plain; k++) plain = text[k] == ' ' || !has_list_special(text + k, 1);
    if (plain) {
        // Only plain words between blanks: each single blank ends an element.
        layout->starts.reserve((size_t)std::count(text, text + len, ' ') + 1);
        layout->starts.push_back(0);
        for (size_t k = 0; k < len; k++) {
            if (text[k] != ' ') continue;
            if (text[k + 1] == ' ') return nullptr;
            layout->starts.push_back(static_cast<uint32_t>(k + 1));
        }
        return layout;
    }
    // The text is split a stretch at a time, each stretch ending at a
    // blank outside braces: in canonical text every piece stands alone, so
    // the stretches split apart give the elements the whole would (a
    // stretch cut inside a piece all the same fails the checks, and the
    // text is then taken as not canonical). The words of a long list split
    // at once would take far more memory than its text.
    constexpr size_t kStretch = 32 * 1024;
    size_t at = 0;
    std::string piece, stretch;
    while (at < len) {
        size_t end = len;
        if (len - at > kStretch) {
            int depth = 0;
            for (size_t k = at; k < len; k++) {
                const char c = text[k];
                if (c == '{') depth++;
                else if (c == '}' && depth > 0) depth--;
                else if (c == ' ' && depth == 0 && k >= at + kStretch) {
                    end = k;
                    break;
                }
            }
        }
        stretch.assign(text + at, end - at);
        Elements words;
        words.count = yarelSplitWords(stretch.c_str(), &words.items, 0);
        if (words.count < 1) return nullptr;
        for (int i = 0; i < words.count; i++) {
            const char* w = words.at(i);
            canonical_piece(w, piece);
            if (at + piece.size() > end || memcmp(text + at, piece.data(), piece.size()) != 0 ||
                !stands_alone(piece, w))
                return nullptr;
            layout->starts.push_back(static_cast<uint32_t>(at));
            at += piece.size();
            if (i + 1 < words.count) {
                if (at >= end || text[at] != ' ') return nullptr;
                at++;
            }
        }
        if (at != end) return nullptr;
        if (end < len) {
            // The blank that ends the stretch, and the next piece after it.
            if (text[end] != ' ' || end + 1 >= len) return nullptr;
            at = end + 1;
        }
    }
    if (layout->starts.empty()) return nullptr;
    return layout;
}

std::unique_ptr<yarelListLayout> take_layout(yarelVar* var, size_t length) {
    if (!yarelValueCachesOn() || !var->val || length == 0) return nullptr;
    return yarelTakeListLayout(var->val, length);
}

void extend_layout(yarelVar* var, std::unique_ptr<yarelListLayout> layout, size_t length, int argc, char** argv) {
    size_t at = length;
    for (int i = 2; i < argc; i++) {
        // A plain word is written as itself, which is its canonical piece.
        const size_t n = strlen(argv[i]);
        if (n == 0 || has_list_special(argv[i], n)) return;
        at++;  // the blank before it
        if (at > UINT32_MAX - 1) return;
        // Places past the last edit are kept without the shift.
        layout->starts.push_back(static_cast<uint32_t>(static_cast<int64_t>(at) - layout->shift));
        at += n;
    }
    if (at != yarelValueLength(var)) return;
    yarelKeepListLayout(var->val, at, std::move(layout));
}

// Lists from this length on keep a gap at the last edit (their result is
// lent, not copied).
constexpr size_t kGapFrom = 4096;

// The layout of a plain variable's canonical list text for an edit in
// place, taken out of the cache, with the text's length in *len; null when
// the variable or its text allows none. A value edited here before may
// still have its gap (its text is read through the layout alone until the
// gap closes).
// With linked, the variable may be the target of links (lset through a
// link, which brings the link up to date itself).
std::unique_ptr<yarelListLayout> layout_for_edit(yarelVar* var, size_t* len, bool linked = false) {
    if (!yarelValueCachesOn() || var->type != YAREL_VAR_AUTO || var->parent || var->is_pointer || !var->val ||
        (!linked && yarelCountLinksTo(var) != 0))
        return nullptr;
    const bool gapped = yarelGapTextLength(var, len);
    if (!gapped) *len = yarelValueLength(var);
    std::unique_ptr<yarelListLayout> layout = yarelTakeListLayout(var->val, *len);
    if (!layout && gapped) yarelCloseValueGap();
    if (!layout) layout = layout_of_text(var->val, *len);
    return layout;
}

// Replaces the piece of element i of var's canonical list text (len bytes,
// its layout taken out of the cache) with piece, in place, and keeps the
// layout; the result is the new text. A long list keeps a gap at the edit
// (its result is lent); a short one is written contiguous at once.
bool replace_piece(yarelInterp* interp, yarelVar* var, size_t len, std::unique_ptr<yarelListLayout> layout, int32_t i,
                   const std::string& piece, int* status) {
    const size_t from = layout->start(i);
    const size_t to = layout->end(i, len);
    const size_t n = len - (to - from) + piece.size();
    const bool gap = len >= kGapFrom && n >= kGapFrom && var->size <= 0 &&
                     yarelSpliceValueWithGap(var, len, from, to, piece.data(), piece.size());
    if (!gap) {
        yarelCloseValueGap();
        if (!yarelSpliceValue(var, from, to - from, piece.data(), piece.size())) return false;
    }
    var->changed = 1;
    layout->resized(i, static_cast<int64_t>(piece.size()) - static_cast<int64_t>(to - from));
    yarelKeepListLayout(var->val, n, std::move(layout));
    if (!yarelLendResult(interp, var->val, n)) {
        yarelCloseValueGap();
        yarelSetResult(interp, var->val, static_cast<int>(n));
    }
    *status = YAREL_OK;
    return true;
}

// lset of one index word on a plain variable of canonical list text, done
// in place: true with *status set when it was done, false when lset must
// take the general way (nothing changed).
bool lset_in_place(yarelInterp* interp, yarelVar* var, const char* index_word, const char* value, int* status,
                   bool linked = false) {
    size_t len;
    std::unique_ptr<yarelListLayout> layout = layout_for_edit(var, &len, linked);
    if (!layout) return false;
    const int32_t count = layout->count();
    int64_t index;
    if (strncmp(index_word, "end", 3) == 0) {
        const char* tail = index_word + 3;
        if (*tail && *tail != '-') return false;
        const int64_t back = *tail ? kit::read_atol(tail + 1) : 0;
        if (back < 0) return false;
        index = count - 1 - back;
    } else {
        for (const char* c = index_word; *c; c++)
            if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n' || *c == '{' || *c == '"') return false;
        index = kit::read_atol(index_word);
    }
    if (index < 0 || index >= count) {
        yarelKeepListLayout(var->val, len, std::move(layout));
        return false;
    }
    const int32_t i = static_cast<int32_t>(index);
    std::string piece;
    canonical_piece(*value ? value : "{}", piece);
    if (!stands_alone(piece, *value ? value : "{}")) {
        yarelKeepListLayout(var->val, len, std::move(layout));
        return false;
    }
    return replace_piece(interp, var, len, std::move(layout), i, piece, status);
}

// lset of an index path (two indexes or more) into a plain variable of
// canonical list text: the element at the path's first index is rewritten
// as the general way rewrites it (from the second level on) and its piece
// replaced where it stands, the rest of the text as it was. True with
// *status set when it was done, false when lset must take the general way
// (nothing changed; that way also reports every error).
bool lset_nested_in_place(yarelInterp* interp, yarelVar* var, int argc, char** argv, int* status,
                          bool linked = false) {
    // The path as the general way reads it: the index words joined by
    // blanks and split into words again.
    std::string index_text = argv[2];
    for (int k = 3; k < argc - 1; k++) index_text.append(" ").append(argv[k]);
    if (strncmp(index_text.c_str(), "end", 3) == 0) return false;
    Elements words;
    words.count = yarelSplitWords(index_text.c_str(), &words.items, 0);
    if (words.count < 2) return false;
    std::vector<int32_t> path;
    for (int k = 0; k < words.count; k++) path.push_back(kit::read_atol(words.at(k)));
    size_t len;
    std::unique_ptr<yarelListLayout> layout = layout_for_edit(var, &len, linked);
    if (!layout) return false;
    const int32_t count = layout->count();
    const int32_t i = path[0];
    std::string old_piece, element, inner, piece;
    bool done = false;
    if (i >= 0 && i < count) {
        const size_t from = layout->start(i);
        const size_t to = layout->end(i, len);
        if (yarelValueTextRange(var, from, to - from, &old_piece)) {
            // In canonical text each piece, read alone, gives its element.
            if (!has_list_special(old_piece.data(), old_piece.size())) {
                element = old_piece;
            } else {
                Elements probe;
                const std::string text = old_piece + " x";
                probe.count = yarelSplitWords(text.c_str(), &probe.items, 0);
                if (probe.count == 2) element = probe.at(0);
            }
            const char* value = argv[argc - 1];
            done = !element.empty() &&
                   yarelListSetNested(element.c_str(), path.data(), static_cast<int>(path.size()), 1, value,
                                      &inner) == kNestedOk;
        }
    }
    if (done) {
        canonical_piece(inner.c_str(), piece);
        done = stands_alone(piece, inner.c_str());
    }
    if (!done) {
        yarelKeepListLayout(var->val, len, std::move(layout));
        return false;
    }
    return replace_piece(interp, var, len, std::move(layout), i, piece, status);
}

int nested_error(yarelInterp* interp, const char* command, int status) {
    switch (status) {
        case kNestedInnerIndex:
            return kit::command_error(interp, "%s: Element index > total list count", command);
        case kNestedLastIndex:
            return kit::command_error(interp, "%s: Element index value >= list element count", command);
        case kNestedBeyondPath:
            return kit::command_error(interp, "%s: Invalid index into element list", command);
        default:
            return kit::command_error(interp, "%s: Invalid argument", command);
    }
}

// lset through a link to a plain variable whose value the link holds as it
// stands: the target is edited in place, as a plain variable is, and the
// link then takes a copy of the new text, which is what writing the
// rewritten list through the link leaves in both. True with *status set
// when it was done, false when lset must take the general way (nothing
// changed).
bool lset_through_link(yarelInterp* interp, yarelVar* link, int argc, char** argv, int* status) {
    yarelVar* target = link->parent;
    if (!yarelValueCachesOn() || link->subscript || !link->val || link->is_pointer || link->is_constant || !target ||
        target->parent ||
        target->type != YAREL_VAR_AUTO || target->is_pointer || target->subscript || !target->val)
        return false;
    yarelCloseValueGapOf(target);
    const size_t n = yarelValueLength(link);
    if (n != yarelValueLength(target) || memcmp(link->val, target->val, n) != 0) return false;
    const bool done = argc == 4 ? lset_in_place(interp, target, argv[2], argv[3], status, true)
                                : lset_nested_in_place(interp, target, argc, argv, status, true);
    if (!done) return false;
    // Written through a link, the target's text is contiguous and its size
    // is the text's length.
    yarelCloseValueGapOf(target);
    const size_t m = yarelValueLength(target);
    target->size = m > size_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(m);
    target->changed = 1;
    yarelSetOwnValue(link, target->val);
    return true;
}

int yarelCommandLSet(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    kit::set_result(interp, "");
    const char* name = argv[1];
    // The in-place edit reads a gapped value through its layout: its lookup
    // leaves the gap open.
    if (argc >= 4) yarelKeepGapForLookupBegin();
    yarelVar* var = yarelGetVar(interp, name, -1);
    if (argc >= 4) yarelKeepGapForLookupEnd();
    if (var && (var->type != YAREL_VAR_AUTO || argc < 4 || !*argv[2])) yarelCloseValueGapOf(var);
    if (!var) {
        if (set_var(interp, name, "", 0) != 0 || !(var = yarelGetVar(interp, name, -1))) return YAREL_ERROR;
    } else if (var->type != YAREL_VAR_AUTO) {
        return kit::command_error(interp, "%s: Variable '%s', object type %s not handled", argv[0], name,
                                  yarelTypeName(var->type));
    }
    if (argc == 3 || !*argv[2]) return set_var(interp, name, argv[argc == 3 ? 2 : 3], 0) ? YAREL_ERROR : YAREL_OK;
    int in_place = YAREL_OK;
    if (var->parent && lset_through_link(interp, var, argc, argv, &in_place)) return in_place;
    if (argc == 4 && lset_in_place(interp, var, argv[2], argv[3], &in_place)) return in_place;
    if (argc >= 5 && lset_nested_in_place(interp, var, argc, argv, &in_place)) return in_place;
    yarelCloseValueGapOf(var);

    std::string index_text = argv[2];
    for (int i = 3; i < argc - 1; i++) index_text.append(" ").append(argv[i]);
    const char* value = argv[argc - 1];
    const std::string old_value = var->val ? var->val : "";

    std::vector<int32_t> path;
    if (strncmp(index_text.c_str(), "end", 3) == 0) {
        const char* tail = index_text.c_str() + 3;
        if (*tail && *tail != '-') return kit::command_error(interp, "%s: Invalid end argument", argv[0]);
        const std::string trimmed = trim_blanks_tabs(old_value.c_str());
        const int64_t count = yarelSplitWords(trimmed.c_str(), nullptr, 1);
        const int64_t back = *tail ? kit::read_atol(tail + 1) : 0;
        const int64_t index = count - 1 - back;
        if (back < 0) return kit::command_error(interp, "%s: Invalid end argument", argv[0]);
        if (count == 0 && index == -1)
            return kit::command_error(interp, "%s: Invalid index value %d", argv[0], static_cast<int32_t>(index + 1));
        if (index < 0) return kit::command_error(interp, "%s: Invalid end argument", argv[0]);
        path.push_back(static_cast<int32_t>(index));
    } else {
        Elements words;
        words.count = yarelSplitWords(index_text.c_str(), &words.items, 0);
        for (int i = 0; i < words.count; i++) path.push_back(kit::read_atol(words.at(i)));
    }
    std::string rewritten;
    const int status = yarelListSetNested(old_value.c_str(), path.data(), static_cast<int>(path.size()), 0, value,
                                          &rewritten);
    if (status != kNestedOk) return nested_error(interp, argv[0], status);
    if (set_var(interp, name, rewritten.c_str(), 0) != 0) return YAREL_ERROR;
    kit::set_result(interp, rewritten);
    return YAREL_OK;
}

// ---- lremove ----

int yarelCommandLRemove(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    const bool nocase = kit::has_word(argc, argv, 3, "-nocase");
    const bool all = kit::has_word(argc, argv, 3, "-all");
    const bool use_var = kit::has_word(argc, argv, 3, "-var");
    const char* text = argv[1];
    if (use_var) {
        yarelVar* var = yarelGetVar(interp, argv[1], -1);
        if (!var || var->type != YAREL_VAR_AUTO) {
            kit::set_result(interp, "");
            return YAREL_OK;
        }
        text = var->val ? var->val : "";
    }
    if (!*text) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    Elements list;
    list.count = TclTokenised3(text, &list.items, 0);
    const char* value = argv[2];
    std::string out;
    bool removed = false;
    for (int i = 0; i < list.count; i++) {
        const char* e = list.at(i);
        const bool equal = nocase ? kit::equals_nocase(e, value) : strcmp(e, value) == 0;
        if (equal && (all || !removed)) {
            removed = true;
            continue;
        }
        if (!*e) continue;
        list_elements::write_blank_or_tab(out, e);
        if (i < list.count - 1) out += ' ';
    }
    if (use_var) {
        if (set_var(interp, argv[1], out.c_str(), 0) != 0) return YAREL_ERROR;
        if (yarelVar* var = yarelGetVar(interp, argv[1], -1)) var->size = static_cast<int32_t>(out.size());
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

// ---- lreplace ----

// An index word of lreplace against the list's last index: "end" (any
// case) is the last index, "end-N" max(last - N, 0), "end-" alone or "end"
// with any other tail 0, anything else its decimal value.
int32_t yarelParseEndIndex(const char* word, int32_t last_index) {
    if (strlen(word) >= 3) {
        const char head[4] = {word[0], word[1], word[2], '\0'};
        if (kit::equals_nocase(head, "end")) {
            if (!word[3]) return last_index;
            if (word[3] != '-' || !word[4]) return 0;
            const int64_t at = int64_t(last_index) - kit::read_atol(word + 4);
            return static_cast<int32_t>(kit::clamp64(at, 0, INT32_MAX));
        }
    }
    return kit::read_atol(word);
}

// The new elements of lreplace (words 4 on) by the blank-or-tab rule.
std::string new_elements(int argc, char** argv) {
    std::string out;
    list_elements::join_blank_or_tab(out, argv, 4, argc, false);
    return out;
}

int yarelCommandLReplace(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    // A simple list (see yarelSimpleList) is read through the index kept
    // with it, or, written canonically, as the runs of its text: every rule
    // writes its elements as they stand. The list an lreplace loop edits is
    // new at every call, so no index is built for it.
    const yarelListIndex* simple = list_elements::kept_simple_list_index(argv[1]);
    std::string_view text;
    int32_t canonical_count = 0;
    const bool canonical = !simple && list_elements::canonical_simple_word(argv[1], &text, &canonical_count);
    // Elements [from, to) as they stand, for a simple list.
    auto join_simple = [&](std::string& out, int from, int to) {
        if (simple) list_elements::join_simple(out, *simple, from, to);
        else list_elements::join_canonical(out, text, from, to, canonical_count);
    };
    Elements list;
    if (!simple && !canonical) list.count = TclTokenised3(argv[1], &list.items, 0);
    const bool as_they_stand = simple || canonical;
    const int32_t count = simple ? simple->count : canonical ? canonical_count : list.count;
    const int32_t first = strcmp(argv[2], "-1") == 0 ? 0 : yarelParseEndIndex(argv[2], count - 1);
    const bool insert = strcmp(argv[3], "-1") == 0;
    int32_t last = insert ? 0 : yarelParseEndIndex(argv[3], count - 1);
    int32_t start = insert ? 0 : (first < 0 ? 0 : first);
    const bool adding = argc > 4;

    if (!*argv[1]) {
        if (start != 0) return kit::command_error(interp, "%s: List doesn't contain element %d", argv[0], start);
        kit::set_result(interp, new_elements(argc, argv));
        return YAREL_OK;
    }
    if (!insert && last < start)
        return kit::command_error(interp, "%s: Error, start index (%d) > end index (%d)", argv[0], start, last);
    if (count <= 0) return kit::command_error(interp, "%s: Failed to process arguments", argv[0]);

    // The first n elements by the canonical rule.
    auto join_first = [&](std::string& out, int32_t n) {
        if (as_they_stand) {
            join_simple(out, 0, n);
            return;
        }
        char* joined = yarelBuildList(list.items, n, 0);
        if (joined) out += joined;
        free(joined);
    };
    std::string out;
    if (insert) {
        out = new_elements(argc, argv);
        if (adding) out += ' ';
        join_first(out, count);
    } else {
        // An index past the end counts as the element count: nothing past
        // the end is read, and new elements go at the end.
        if (start > count) start = count;
        if (last > count) last = count;
        if (start > 0) join_first(out, start);
        if (adding) {
            out += ' ';
            out += new_elements(argc, argv);
        }
        if (last + 1 < count) {
            out += ' ';
            if (as_they_stand) join_simple(out, last + 1, count);
            else list_elements::join_blank_or_tab(out, list.items, last + 1, count, false);
        }
    }
    size_t lead = 0;
    while (lead < out.size() && out[lead] == ' ') lead++;
    out.erase(0, lead);
    kit::set_result(interp, out);
    return YAREL_OK;
}

// ---- lreverse ----

int yarelCommandLReverse(yarelInterp* interp, int, char** argv, void*) {
    YAREL_MARK_POSITION();
    Elements list;
    list.count = TclTokenised3(argv[1], &list.items, 0);
    std::string out;
    bool wrote = false;
    for (int i = list.count - 1; i >= 0; i--) {
        const char* e = list.at(i);
        if (!*e) continue;
        if (wrote) out += ' ';
        if (strcmp(e, "{}") == 0) out += ' ';
        else list_elements::write_blank_or_tab(out, e);
        wrote = true;
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

}  // namespace

void yarelMarkListEditors() {
    // lreplace reads only its words and sets its own result.
    yarelMarkReadOnlyCommand(yarelCommandLReplace, nullptr);
    yarelMarkGapKeepingCommand(yarelCommandLSet);
    // list reads only its words and sets its own result: the value an lset
    // loop edits keeps its gap across `lset l $i [list ...]`.
    yarelMarkGapKeepingCommand(yarelCommandList);
    yarelMarkGapKeepingCommand(yarelCommandArgs);
    yarelMarkLentKeepingCommand(yarelCommandLAppend);
}

const yarelCommandSpec yarelListBuildCommands[] = {
    {"list", yarelCommandList, 1, -1},
    {"args", yarelCommandArgs, 1, -1},
    {"lappend", yarelCommandLAppend, 3, -1},
    {"lassign", yarelCommandLAssign, 3, -1},
    {"lset", yarelCommandLSet, 3, -1},
    {"lremove", yarelCommandLRemove, 3, -1},
    {"lreplace", yarelCommandLReplace, 4, -1},
    {"lreverse", yarelCommandLReverse, 2, -1},
    {nullptr, nullptr},
};
