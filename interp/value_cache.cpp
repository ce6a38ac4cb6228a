// Borrowed words and the element index of list values (interp/value_cache.h).
#include "interp/value_cache.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "interp/interp_layer_state.h"
#include "interp/list_text.h"
#include "interp/variables.h"
#include "platform/heap_blocks.h"
#include "support/hash_table.h"
#include "support/heap_strings.h"
#include "support/strings.h"

namespace {

using IndexedValue = yarelIndexedValue;
using KeptText = yarelKeptValueText;
using ReadOnlyCommand = yarelReadOnlyCommand;
constexpr int kIndexedValues = YAREL_INDEXED_VALUES;
constexpr int kBorrowedMax = YAREL_BORROWED_MAX;

// Results below this size are copied: lending saves nothing there.
constexpr size_t kLendResultFrom = 4096;

yarelValueCacheState& state = yarelInterpLayer.value_cache;

void copy_pins(const char* block);

void forget(IndexedValue& v) {
    if (!v.val) return;
    v.val = nullptr;
    v.index.reset();
    state.used--;
}


// Makes the gapped value's text contiguous again. A block that is no longer
// the variable's, or whose terminators are gone, was replaced or written
// behind the gap's back: the gap is forgotten without touching it.
void close_gap() {
    yarelVar* var = state.gap_var;
    if (!var) return;
    state.gap_var = nullptr;
    char* b = state.gap_block;
    state.gap_block = nullptr;
    const size_t len = state.gap_text_len, at = state.gap_at, gap = state.gap_len;
    if (var->val != b || platform_heap_block_size(b) < len + gap + 1 || b[len + gap] != '\0' ||
        (gap > 0 && b[at] != '\0')) {
        if (state.layout_of.val == b) {
            state.layout_of.val = nullptr;
            state.layout.reset();
        }
        return;
    }
    if (gap > 0) memmove(b + at, b + at + gap, len - at + 1);
    if (state.layout && state.layout_of.val == b) {
        state.layout_of.len = len;
        state.layout_of.note_ends(b, len);
    }
}

// Room for the elements of text at once: a vector grown step by step
// would need its old and new blocks together.
void reserve_places(yarelListIndex& index, const char* text, size_t len) {
    const size_t most = yarelListElementsAtMost(text, len);
    index.starts.reserve(most);
    index.lengths.reserve(most);
}

// Adds the elements a walk gives to index; the walk's end says whether the
// text ended inside a group and whether a closing quote met a line end.
void add_walked(yarelListIndex& index, yarelListWalk& walk) {
    while (walk.next()) {
        if (walk.in_text()) index.add(walk.place(), walk.length(), true);
        else index.add(walk.bytes().c_str(), walk.length(), false);
    }
    if (walk.newline_after_quote()) index.quote_line_end = 1;
    index.open_end = walk.inside_group();
}

// The bytes that any splitter treats otherwise than as part of an element
// or, for a blank, as a separator.
constexpr std::array<bool, 256> kListSpecialBytes = [] {
    std::array<bool, 256> s{};
    for (unsigned char c : {'"', '{', '}', '[', '\\', '\t', '\r', '\n'}) s[c] = true;
    return s;
}();

// True when none of the len bytes at text is such a byte.
bool holds_only_plain_bytes(const char* text, size_t len) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < len; i++)
        if (kListSpecialBytes[p[i]]) return false;
    return true;
}

// Hands the place and length of each element of a simple list written
// canonically (see yarelCanonicalSimpleList) to add, each the run up to the
// next blank, in one pass; false, at the first byte that says the text is
// no such list, with the elements before it handed out already.
template <typename Add>
bool each_canonical_simple(const char* text, size_t len, Add add) {
    if (!text || len == 0 || text[0] == ' ' || text[len - 1] == ' ') return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t start = 0;
    for (size_t i = 0; i < len; i++) {
        const unsigned char c = p[i];
        if (kListSpecialBytes[c] || (c == ' ' && i == start)) return false;
        if (c == ' ') {
            add(start, i - start);
            start = i + 1;
        }
    }
    add(start, len - start);
    return true;
}

// The elements of a simple list written canonically, added to the empty
// index; false, the index left empty, for any other text.
bool add_canonical_simple(yarelListIndex& index, const char* text, size_t len) {
    if (!each_canonical_simple(text, len, [&](size_t at, size_t n) { index.add(text + at, n, true); })) {
        index.count = 0;
        index.starts.clear();
        index.lengths.clear();
        index.pool.clear();
        return false;
    }
    index.simple_text = 1;
    return true;
}

std::unique_ptr<yarelListIndex> build_index(const char* text, size_t len) {
    auto index = std::make_unique<yarelListIndex>();
    index->text = text;
    reserve_places(*index, text, len);
    // The elements yarelEachListSpan hands out, empty ones kept.
    if (text && *text && !add_canonical_simple(*index, text, len)) {
        yarelListWalk walk(text, true);
        add_walked(*index, walk);
    }
    index->starts.shrink_to_fit();
    index->lengths.shrink_to_fit();
    index->pool.shrink_to_fit();
    return index;
}

// The index of the plain list kept (see yarelPlainList) when text is its
// block, len bytes long: each element is the run up to the next blank, so
// the splitter need not walk it.
std::unique_ptr<yarelListIndex> build_plain_index(const char* text, size_t len) {
    const yarelValueMark& m = state.plain_of;
    if (m.val != text || m.len != len || !m.ends_match(text, len)) return nullptr;
    auto index = std::make_unique<yarelListIndex>();
    index->text = text;
    index->starts.reserve((size_t)state.plain_count);
    index->lengths.reserve((size_t)state.plain_count);
    const char* const end = text + len;
    for (const char* p = text;;) {
        const char* blank = static_cast<const char*>(memchr(p, ' ', (size_t)(end - p)));
        index->add(p, (size_t)((blank ? blank : end) - p), true);
        if (!blank) break;
        p = blank + 1;
    }
    index->pool.shrink_to_fit();
    return index;
}

// One element of the general splitter written straight into the index.
void add_tcl_element(void* context, const char* element, size_t length, bool in_text) {
    static_cast<yarelListIndex*>(context)->add(element, length, in_text);
}

}  // namespace

void yarelListIndex::add(const char* element, size_t n, bool in_text) {
    if (in_text && n < kPooled && (size_t)(element - text) < UINT32_MAX) {
        starts.push_back((uint32_t)(element - text));
        lengths.push_back((uint8_t)n);
    } else {
        // Places are 32-bit: a pool that would outgrow them is out of room,
        // as a copy of that size would be.
        if (pool.size() + n + 5 > UINT32_MAX) throw std::bad_alloc();
        starts.push_back((uint32_t)pool.size());
        lengths.push_back(kPooled);
        const uint32_t n32 = (uint32_t)n;
        pool.append(reinterpret_cast<const char*>(&n32), 4);
        pool.append(element, n);
        pool += '\0';
    }
    count++;
}

void yarelMarkReadOnlyCommand(yarelCmdHandler handler, yarelReadOnlyTest test) {
    for (ReadOnlyCommand& c : state.read_only)
        if (c.handler == handler) {
            c.test = test;
            return;
        }
    state.read_only.push_back({handler, test});
}

bool yarelCommandReadsOnly(yarelCmdHandler handler, int argc, char** argv) {
    for (const ReadOnlyCommand& c : state.read_only)
        if (c.handler == handler) return !c.test || c.test(argc, argv);
    return false;
}

bool yarelValueCachesOn() {
    if (!state.env_read) {
        state.env_read = true;
        const char* off = getenv("YAREL_NO_CACHE");
        if (off && *off && strcmp(off, "0") != 0) state.on = false;
    }
    return state.on;
}

void yarelSetValueCaches(bool on) {
    state.env_read = true;
    state.on = on;
    if (!on) yarelResetValueCaches();
}

void yarelBorrowedWordsBegin(const char* const* texts, const size_t* lengths, int n, const char* const* twins) {
    if (n > kBorrowedMax) n = kBorrowedMax;
    for (int i = 0; i < n; ++i) {
        state.borrowed[i] = texts[i];
        state.borrowed_len[i] = lengths[i];
        state.borrowed_twin[i] = twins ? twins[i] : nullptr;
    }
    state.borrowed_count = n;
}

void yarelBorrowedWordsEnd() { state.borrowed_count = 0; }

bool yarelBorrowedLength(const char* text, size_t* len) {
    for (int i = 0; i < state.borrowed_count; ++i)
        if (state.borrowed[i] == text) {
            *len = state.borrowed_len[i];
            return true;
        }
    return false;
}

namespace {

// The next slot for an index, emptied first (its index before goes before
// a new one is built), noted for the value block val of length len.
IndexedValue& slot_for(const char* val, size_t len) {
    IndexedValue& slot = state.values[state.next_slot];
    state.next_slot = (state.next_slot + 1) % kIndexedValues;
    forget(slot);
    slot.note(val, len);
    state.used++;
    return slot;
}

// The index kept for the value block of length len, if a slot holds it
// still; slots noted for the block whose text has changed are emptied.
const yarelListIndex* kept_index(const char* block, size_t len) {
    for (IndexedValue& v : state.values) {
        if (v.val != block) continue;
        if (v.holds(block, len)) return v.index.get();
        forget(v);
    }
    return nullptr;
}

// A new index for the block, kept in the next slot.
const yarelListIndex* new_index(const char* block, size_t len) {
    IndexedValue& slot = slot_for(block, len);
    slot.index = build_plain_index(block, len);
    if (!slot.index) slot.index = build_index(block, len);
    return slot.index.get();
}

}  // namespace

bool yarelCanonicalSimpleList(const char* text, size_t len, int64_t* count) {
    int64_t elements = 0;
    if (!each_canonical_simple(text, len, [&](size_t, size_t) { elements++; })) return false;
    *count = elements;
    return true;
}

bool yarelSimpleText(const char* text, size_t len) { return text && holds_only_plain_bytes(text, len); }

bool yarelSimpleList(const yarelListIndex& index, const char* text, size_t len) {
    if (index.simple_text < 0) index.simple_text = holds_only_plain_bytes(text, len) ? 1 : 0;
    return index.simple_text == 1;
}

const yarelListIndex* yarelFoundListIndex(const char* text) {
    size_t len;
    if (!text || !state.on || !yarelBorrowedLength(text, &len)) return nullptr;
    return kept_index(text, len);
}

const yarelListIndex* yarelCachedListIndex(const char* text) {
    size_t len;
    if (!text || !state.on || !yarelBorrowedLength(text, &len)) return nullptr;
    // Places in the index are 32-bit.
    if (len >= UINT32_MAX / 2) return nullptr;
    if (const yarelListIndex* kept = kept_index(text, len)) return kept;
    // A link's text that its target holds as well is read through the
    // target's index: the link is made afresh at every call of a procedure
    // (global, upvar) while the target stays.
    const char* twin = nullptr;
    for (int i = 0; i < state.borrowed_count; ++i)
        if (state.borrowed[i] == text) twin = state.borrowed_twin[i];
    if (twin && twin != text && strlen(twin) == len && memcmp(twin, text, len) == 0) {
        if (const yarelListIndex* kept = kept_index(twin, len)) return kept;
        text = twin;
    }
    return new_index(text, len);
}

const yarelListIndex* yarelPlainListIndex(const char* text) {
    size_t len;
    int64_t count;
    if (!text || !state.on || !yarelPlainList(text, &len, &count) || len >= UINT32_MAX / 2) return nullptr;
    // The list's own block, which stays while copies of it come and go,
    // has the index when text is the list or holds its text; a copy of an
    // earlier plain list (known by its block) has its own.
    const yarelValueMark& m = state.plain_of;
    const bool same = m.val && m.len == len &&
                      (m.val == text || (state.plain_copy.val == text && state.plain_copy_of == m.val) ||
                       (m.holds(m.val, len) && memcmp(text, m.val, len) == 0));
    const char* block = same ? m.val : text;
    if (const yarelListIndex* kept = kept_index(block, len)) return kept;
    return new_index(block, len);
}

std::unique_ptr<yarelListIndex> yarelTakeListIndex(const char* val, size_t len) {
    if (!val || !state.on) return nullptr;
    for (IndexedValue& v : state.values) {
        if (v.val != val) continue;
        std::unique_ptr<yarelListIndex> index;
        if (v.holds(val, len)) index = std::move(v.index);
        forget(v);
        return index;
    }
    return nullptr;
}

void yarelExtendListIndex(const char* val, size_t old_len, size_t len, std::unique_ptr<yarelListIndex> index) {
    if (!index || !val || !state.on || old_len == 0 || len < old_len || len >= UINT32_MAX / 2) return;
    if (len > old_len) {
        // Split as a whole, the old text's last element ends at the blank
        // after it, and the walk goes on where a walk of the appended text
        // alone begins, in the state such a walk starts in, as long as the
        // old text ends outside any group and on something other than a
        // blank (a line end there, say, would count as a separator of its
        // own and a lone CR would join the next element) and the appended
        // text begins with the blank and then something else.
        if (index->open_end || is_blank_char(val[old_len - 1]) || len < old_len + 2 || val[old_len] != ' ' ||
            is_blank_char(val[old_len + 1]))
            return;
        index->text = val;
        try {
            yarelListWalk walk(val + old_len + 1, true);
            add_walked(*index, walk);
        } catch (...) {
            return;
        }
        if (index->simple_text == 1 && !holds_only_plain_bytes(val + old_len, len - old_len)) index->simple_text = 0;
    }
    slot_for(val, len).index = std::move(index);
}

int64_t yarelTakePlainListCount(const char* val, size_t len) {
    yarelValueMark& m = state.plain_of;
    if (!val || m.val != val) return -1;
    m.val = nullptr;
    // The length was just measured, so the terminator is where it should be.
    if (m.len != len || !m.ends_match(val, len)) return -1;
    return state.plain_count;
}

void yarelKeepPlainListCount(const char* val, size_t len, int64_t count) {
    if (!val || !state.on || len == 0 || count <= 0) return;
    state.plain_of.note(val, len);
    state.plain_count = count;
}

bool yarelPlainList(const char* text, size_t* len, int64_t* count) {
    if (!text || !state.on) return false;
    yarelValueMark& c = state.plain_copy;
    if (c.val == text) {
        if (c.holds(text, c.len)) {
            *len = c.len;
            *count = state.plain_copy_count;
            return true;
        }
        c.val = nullptr;
    }
    yarelValueMark& m = state.plain_of;
    if (!m.val) return false;
    const size_t n = m.len;
    if (text != m.val) {
        // A copy: its first bytes and its length first, then all of it.
        const size_t a = n < 8 ? n : 8;
        for (size_t k = 0; k < a; ++k)
            if (text[k] != m.head[k]) return false;
        if (strlen(text) != n) return false;
    }
    if (!m.holds(m.val, n)) {
        m.val = nullptr;
        return false;
    }
    if (text != m.val && memcmp(text, m.val, n) != 0) return false;
    *len = n;
    *count = state.plain_count;
    // A copy that is a variable's value (a borrowed word) is known by its
    // block from now on, until the block changes or goes.
    size_t borrowed_len;
    if (text != m.val && yarelBorrowedLength(text, &borrowed_len) && borrowed_len == n) {
        c.note(text, n);
        state.plain_copy_count = state.plain_count;
        state.plain_copy_of = m.val;
    }
    return true;
}

// The lent result becomes a copy of its own (the value block is about to
// change or go).
void copy_lent_result() {
    if (state.lent_block && state.lent_block == state.gap_block) close_gap();
    yarelInterp* interp = state.lent_interp;
    state.lent_interp = nullptr;
    state.lent_block = nullptr;
    free(state.lent_spare);
    state.lent_spare = nullptr;
    if (!interp) return;
    const size_t n = interp->result_len > 0 ? (size_t)interp->result_len : 0;
    char* copy = static_cast<char*>(malloc(n + 1));
    if (copy) {
        memcpy(copy, interp->result, n);
        copy[n] = '\0';
    } else {
        interp->result_len = 0;
    }
    interp->result = copy;
    // The copy may sit where a freed result block was: its size is asked
    // afresh, never taken from the old block's.
    yarelInterpLayer.sized_block = nullptr;
}

static bool gap_holds(const char* block) { return state.gap_var && block && block == state.gap_block; }

void yarelKeepLentResult() {
    if (state.lent_interp) copy_lent_result();
}

bool yarelLendResult(yarelInterp* interp, char* val, size_t len) {
    if (!interp || !val || len < kLendResultFrom || len > (size_t)INT32_MAX || !yarelValueCachesOn()) return false;
    if (state.lent_interp && state.lent_interp != interp) copy_lent_result();
    yarelReturnLentResult(interp);
    // The result's own block is kept aside, not freed: it is the result
    // again when the lent one goes, so the next short result needs no new
    // block. (Its size is asked afresh then.)
    if (interp->result == yarelInterpLayer.sized_block) yarelInterpLayer.sized_block = nullptr;
    state.lent_spare = interp->result;
    interp->result = val;
    interp->result_len = (int32_t)len;
    state.lent_interp = interp;
    state.lent_block = val;
    return true;
}

void yarelReturnLentResult(yarelInterp* interp) {
    if (state.lent_interp != interp || !interp) return;
    char* spare = state.lent_spare;
    state.lent_spare = nullptr;
    if (interp->result == state.lent_block) {
        if (spare) spare[0] = '\0';
        interp->result = spare;
        interp->result_len = 0;
    } else {
        if (spare == yarelInterpLayer.sized_block) yarelInterpLayer.sized_block = nullptr;
        free(spare);
    }
    state.lent_interp = nullptr;
    state.lent_block = nullptr;
}

const std::string* yarelKeptText(const char* block, uint64_t stamp) {
    if (!block || !state.on || state.kept.empty()) return nullptr;
    auto it = state.kept.find(block);
    return it != state.kept.end() && it->second.stamp == stamp ? &it->second.text : nullptr;
}

const std::string* yarelKeepText(const char* block, uint64_t stamp, std::string text, const hash_table* table) {
    if (!block || !state.on) return nullptr;
    KeptText& k = state.kept[block];
    // A word pinned on the text it replaces keeps its copy.
    if (state.pins_uncopied && !k.text.empty()) copy_pins(k.text.data());
    k.stamp = stamp;
    k.text = std::move(text);
    k.table = table;
    k.index.reset();
    return &k.text;
}

const hash_table* yarelKeptDictTable(const char* text) {
    size_t len;
    if (!text || !state.on || state.kept.empty() || !yarelBorrowedLength(text, &len)) return nullptr;
    for (const auto& [block, k] : state.kept) {
        if (k.text.data() != text || k.text.size() != len) continue;
        // Lent to this command, the text came from the variable's table as
        // it is now (stamps are never shared), so the table is there: a
        // text pinned while other commands ran has lost its table (see
        // yarelPinValue). The stamp is asked again all the same.
        return k.table && k.table->version == k.stamp ? k.table : nullptr;
    }
    return nullptr;
}

namespace {

// The key index of the len bytes of dictionary text at text.
std::unique_ptr<yarelDictIndex> build_dict_index(const char* text, size_t len) {
    auto index = std::make_unique<yarelDictIndex>();
    // The elements TclTokenised3 gives, written straight into the index (a
    // null slot reads as the empty text).
    index->elements.text = text;
    reserve_places(index->elements, text, len);
    yarelEachTclSpan(text, add_tcl_element, &index->elements);
    index->elements.starts.shrink_to_fit();
    index->elements.lengths.shrink_to_fit();
    index->elements.pool.shrink_to_fit();
    size_t slots = 16;
    while (slots < (size_t)index->elements.count + 16) slots *= 2;
    index->slots.assign(slots, 0);
    for (int32_t i = 0; i + 1 < index->elements.count; i += 2) index->add_key(i);
    return index;
}

}  // namespace

const yarelDictIndex* yarelKeptDictIndex(const char* text) {
    size_t len;
    if (!text || !state.on || !yarelBorrowedLength(text, &len)) return nullptr;
    // Places in the index are 32-bit.
    if (len >= UINT32_MAX / 2) return nullptr;
    for (auto& [block, k] : state.kept) {
        if (k.text.data() != text || k.text.size() != len) continue;
        if (!k.index) k.index = build_dict_index(text, len);
        return k.index.get();
    }
    // A variable's value: kept by its block, as a list's element index is.
    for (yarelIndexedDict& d : state.dicts) {
        if (d.val != text) continue;
        if (d.holds(text, len)) return d.index.get();
        d.val = nullptr;
        d.index.reset();
    }
    yarelIndexedDict& d = state.dicts[state.next_dict];
    state.next_dict = (state.next_dict + 1) % 2;
    d.index = build_dict_index(text, len);
    d.note(text, len);
    return d.index.get();
}

int32_t yarelDictIndex::find_first(std::string_view key) const {
    if (slots.empty()) return -1;
    const size_t mask = slots.size() - 1;
    for (size_t at = std::hash<std::string_view>{}(key) & mask;; at = (at + 1) & mask) {
        const uint32_t slot = slots[at];
        if (slot == 0) return -1;
        const int32_t place = (int32_t)(slot - 1);
        if (elements.length(place) == key.size() && memcmp(elements.at(place), key.data(), key.size()) == 0)
            return place;
    }
}

void yarelDictIndex::add_key(int32_t place) {
    // At most half the slots fill (one key per two elements), so a free
    // slot is always found.
    const std::string_view key(elements.at(place), elements.length(place));
    const size_t mask = slots.size() - 1;
    for (size_t at = std::hash<std::string_view>{}(key) & mask;; at = (at + 1) & mask) {
        const uint32_t slot = slots[at];
        if (slot == 0) {
            slots[at] = (uint32_t)place + 1;
            return;
        }
        const int32_t other = (int32_t)(slot - 1);
        if (elements.length(other) == key.size() && memcmp(elements.at(other), key.data(), key.size()) == 0) return;
    }
}

void yarelListLayout::resized(int32_t i, int64_t delta) {
    if (delta == 0) return;
    const int32_t n = count();
    int32_t from = i + 1;
    if (from >= n) return;
    if (shift != 0 && from < shift_from) {
        // An edit before the shifted part: those starts take their shift now.
        for (int32_t k = shift_from; k < n; ++k) starts[(size_t)k] = (uint32_t)(starts[(size_t)k] + shift);
        shift = 0;
    } else if (shift != 0) {
        for (int32_t k = shift_from; k < from; ++k) starts[(size_t)k] = (uint32_t)(starts[(size_t)k] + shift);
    }
    shift_from = from;
    shift += delta;
}

std::unique_ptr<yarelListLayout> yarelTakeListLayout(const char* val, size_t len) {
    if (!val || !state.on || !state.layout) return nullptr;
    // A gapped value changes only through lset's own path.
    const bool same = gap_holds(val) ? state.layout_of.val == val && state.layout_of.len == len
                                     : state.layout_of.holds(val, len);
    state.layout_of.val = nullptr;
    if (!same) {
        state.layout.reset();
        return nullptr;
    }
    return std::move(state.layout);
}

void yarelKeepListLayout(const char* val, size_t len, std::unique_ptr<yarelListLayout> layout) {
    if (!val || !state.on || !layout) return;
    IndexedValue& v = state.layout_of;
    v.val = val;
    v.len = len;
    // The ends of a gapped text are noted when the gap closes.
    if (!gap_holds(val)) v.note_ends(val, len);
    state.layout = std::move(layout);
}

yarelVar* yarelValueGapVar() { return state.gap_var; }

void yarelCloseValueGap() { close_gap(); }

void yarelCloseValueGapOf(const yarelVar* var) {
    if (var && var == state.gap_var && state.gap_kept_lookups == 0) close_gap();
}

void yarelKeepGapForLookupBegin() { state.gap_kept_lookups++; }

void yarelKeepGapForLookupEnd() {
    if (state.gap_kept_lookups > 0) state.gap_kept_lookups--;
}

bool yarelGapTextLength(const yarelVar* var, size_t* len) {
    if (!var || var != state.gap_var || var->val != state.gap_block) return false;
    *len = state.gap_text_len;
    return true;
}

bool yarelValueTextRange(const yarelVar* var, size_t from, size_t n, std::string* out) {
    if (!var || !var->val || !out) return false;
    out->clear();
    if (var == state.gap_var && var->val == state.gap_block) {
        if (from > state.gap_text_len || n > state.gap_text_len - from) return false;
        // The bytes before the gap stand where they are, those after it
        // gap_len bytes further on.
        const size_t before = from < state.gap_at ? std::min(n, state.gap_at - from) : 0;
        out->append(var->val + from, before);
        const size_t rest = from + before;
        out->append(var->val + rest + state.gap_len, n - before);
        return true;
    }
    const size_t len = yarelValueLength(var);
    if (from > len || n > len - from) return false;
    out->append(var->val + from, n);
    return true;
}

namespace {

bool holds(const std::vector<yarelCmdHandler>& marked, yarelCmdHandler handler) {
    for (yarelCmdHandler h : marked)
        if (h == handler) return true;
    return false;
}

void mark(std::vector<yarelCmdHandler>& marked, yarelCmdHandler handler) {
    if (!holds(marked, handler)) marked.push_back(handler);
    for (yarelValueCacheState::HandlerKind& k : state.kinds) k = {};
}

// Whether handler keeps a gap and a lent result, from the marks.
const yarelValueCacheState::HandlerKind& kind_of(yarelCmdHandler handler) {
    const uintptr_t h = reinterpret_cast<uintptr_t>(handler);
    yarelValueCacheState::HandlerKind& k = state.kinds[(h >> 4 ^ h >> 8) & 15];
    if (k.handler != handler) {
        k.handler = handler;
        k.keeps_gap = holds(state.gap_keepers, handler);
        k.keeps_lent = holds(state.lent_keepers, handler);
    }
    return k;
}

// Copies the live pins of block (of every block when null) out of it.
void copy_pins(const char* block) {
    for (yarelPinnedWord& p : state.pins) {
        if (!p.live || p.copy || (block && p.block != block)) continue;
        p.copy = std::make_unique<std::string>(p.block, p.len);
        state.pins_uncopied--;
    }
}

}  // namespace

void yarelMarkGapKeepingCommand(yarelCmdHandler handler) { mark(state.gap_keepers, handler); }

void yarelMarkLentKeepingCommand(yarelCmdHandler handler) { mark(state.lent_keepers, handler); }

int yarelPinWord(const char* text) {
    size_t len;
    if (!text || !state.on || !yarelBorrowedLength(text, &len)) return -1;
    return yarelPinValue(text, len);
}

int yarelPinValue(const char* text, size_t len) {
    if (!text || !state.on) return -1;
    // A kept text pinned while other commands run no longer stands for its
    // table, which may change or go before the word is read.
    for (auto& [block, k] : state.kept)
        if (k.text.data() == text) k.table = nullptr;
    size_t at = 0;
    while (at < state.pins.size() && state.pins[at].live) ++at;
    if (at == state.pins.size()) state.pins.emplace_back();
    yarelPinnedWord& p = state.pins[at];
    p.block = text;
    p.len = len;
    p.copy.reset();
    p.live = true;
    state.pins_uncopied++;
    return (int)at;
}

const char* yarelPinnedText(int pin) {
    const yarelPinnedWord& p = state.pins[(size_t)pin];
    return p.copy ? p.copy->c_str() : p.block;
}

void yarelUnpinWord(int pin) {
    if (pin < 0 || (size_t)pin >= state.pins.size() || !state.pins[(size_t)pin].live) return;
    yarelPinnedWord& p = state.pins[(size_t)pin];
    if (!p.copy) state.pins_uncopied--;
    p.copy.reset();
    p.live = false;
    p.block = nullptr;
    while (!state.pins.empty() && !state.pins.back().live) state.pins.pop_back();
}

void yarelMarkResultTakingCommand(yarelCmdHandler handler, yarelResultWordTest test) {
    for (yarelValueCacheState::ResultTaker& t : state.result_takers)
        if (t.handler == handler) {
            t.test = test;
            return;
        }
    state.result_takers.push_back({handler, test});
}

bool yarelCommandTakesResult(yarelCmdHandler handler, int argc, char** argv, int word) {
    for (const yarelValueCacheState::ResultTaker& t : state.result_takers)
        if (t.handler == handler) return !t.test || t.test(argc, argv, word);
    return false;
}

bool yarelResultIsLent(const yarelInterp* interp) {
    return interp && state.lent_interp == interp && interp->result == state.lent_block;
}

bool yarelResultMayBeWord(const yarelInterp* interp) {
    return state.on && interp && interp->result && interp->result_len >= (int32_t)kLendResultFrom &&
           state.lent_interp != interp && state.gap_block != interp->result;
}

bool yarelMoveResultIntoValue(yarelInterp* interp, char** slot, size_t* len) {
    if (!yarelResultMayBeWord(interp) || !slot) return false;
    char* block = interp->result;
    // The variable holds the text up to its terminator, as a copy would.
    const size_t n = strlen(block);
    if (n < kLendResultFrom || n > (size_t)INT32_MAX) return false;
    // The result's own block from now on: the old value's block when it is
    // small, else a new one (a long block left empty would stay as long).
    char* old = *slot;
    char* spare = old && platform_heap_block_size(old) <= 256 ? old : static_cast<char*>(malloc(32));
    if (!spare) return false;
    if (spare != old) free(old);
    spare[0] = '\0';
    if (block == yarelInterpLayer.sized_block) yarelInterpLayer.sized_block = nullptr;
    yarelDropValueCache(block);
    *slot = block;
    interp->result = spare;
    interp->result_len = 0;
    yarelLendResult(interp, block, n);
    *len = n;
    return true;
}

bool yarelCommandKeepsPins(yarelCmdHandler handler) {
    if (!handler) return false;
    const yarelValueCacheState::HandlerKind& kind = kind_of(handler);
    return kind.keeps_gap || kind.keeps_lent;
}

void yarelValuesBeforeHandler(yarelCmdHandler handler) {
    if (!state.gap_var && !state.lent_interp && !state.pins_uncopied) return;
    const yarelValueCacheState::HandlerKind& kind = kind_of(handler);
    if (kind.keeps_gap) return;
    const bool keeps_lent = kind.keeps_lent;
    if (state.pins_uncopied && !keeps_lent) copy_pins(nullptr);
    close_gap();
    if (state.lent_interp && !keeps_lent) copy_lent_result();
}

void yarelGapBeforeResultRead(const yarelInterp* interp) {
    if (state.gap_var && interp && interp->result && interp->result == state.gap_block) close_gap();
}

bool yarelSpliceValueWithGap(yarelVar* var, size_t len, size_t from, size_t to, const char* piece, size_t n) {
    if (!var || !var->val || !state.on || from > to || to > len) return false;
    if (state.pins_uncopied) copy_pins(var->val);
    if (state.lent_block && state.lent_block == var->val) copy_lent_result();
    if (state.gap_var != var || state.gap_block != var->val) {
        close_gap();
        // The value is about to change: what is remembered of it goes.
        yarelValueChanged(var->val);
        const size_t cap = platform_heap_block_size(var->val);
        if (cap < len + 1 || var->val[len] != '\0') return false;
        state.gap_var = var;
        state.gap_block = var->val;
        state.gap_text_len = len;
        state.gap_at = len;
        state.gap_len = cap - len - 1;
        var->val[cap - 1] = '\0';
    }
    char* b = var->val;
    const size_t gap = state.gap_len;
    // The gap moves to the end of the replaced piece: only the bytes between
    // the last edit and this one move.
    if (to > state.gap_at) memmove(b + state.gap_at, b + state.gap_at + gap, to - state.gap_at);
    else if (to < state.gap_at) memmove(b + to + gap, b + to, state.gap_at - to);
    state.gap_at = to;
    const size_t room = gap + (to - from);
    const size_t new_len = len - (to - from) + n;
    size_t new_gap;
    if (n <= room) {
        memcpy(b + from, piece, n);
        new_gap = room - n;
    } else {
        // A larger block with room to spare, so that growing edits move the
        // whole text only now and then.
        const size_t cap = new_len + 1 + new_len / 4 + 64;
        char* grown = static_cast<char*>(malloc(cap));
        if (!grown) {
            close_gap();
            return false;
        }
        new_gap = cap - new_len - 1;
        memcpy(grown, b, from);
        memcpy(grown + from, piece, n);
        memcpy(grown + from + n + new_gap, b + to + gap, len - to + 1);
        if (state.layout_of.val == b) state.layout_of.val = grown;
        free(b);
        var->val = grown;
        state.gap_block = grown;
        b = grown;
    }
    state.gap_at = from + n;
    state.gap_len = new_gap;
    state.gap_text_len = new_len;
    if (new_gap > 0) b[from + n] = '\0';
    return true;
}

namespace {

void drop_value_cache(const char* val, bool keep_index) {
    if (state.pins_uncopied) copy_pins(val);
    if (gap_holds(val)) close_gap();
    if (val == state.lent_block) copy_lent_result();
    if (state.layout && state.layout_of.val == val) {
        state.layout_of.val = nullptr;
        state.layout.reset();
    }
    if (state.plain_of.val == val) {
        state.plain_of.val = nullptr;
        state.plain_copy_of = nullptr;
    }
    if (state.plain_copy.val == val) state.plain_copy.val = nullptr;
    if (!state.kept.empty()) {
        auto kept = state.kept.find(val);
        if (kept != state.kept.end()) {
            if (state.pins_uncopied) copy_pins(kept->second.text.data());
            state.kept.erase(kept);
        }
    }
    if (keep_index) return;
    for (yarelIndexedDict& d : state.dicts) {
        if (d.val != val) continue;
        d.val = nullptr;
        d.index.reset();
    }
    if (state.used == 0) return;
    for (IndexedValue& v : state.values)
        if (v.val == val) forget(v);
}

}  // namespace

void yarelDropValueCache(const char* val) {
    if (val) drop_value_cache(val, false);
}

void yarelDropValueCacheKeepingIndex(const char* val) {
    if (val) drop_value_cache(val, true);
}

void yarelResetValueCaches() {
    copy_pins(nullptr);
    close_gap();
    state.gap_kept_lookups = 0;
    if (state.lent_interp) copy_lent_result();
    state.layout_of.val = nullptr;
    state.layout.reset();
    state.plain_of.val = nullptr;
    state.plain_copy.val = nullptr;
    state.plain_copy_of = nullptr;
    for (yarelIndexedDict& d : state.dicts) {
        d.val = nullptr;
        d.index.reset();
    }
    state.next_dict = 0;
    state.kept.clear();
    for (IndexedValue& v : state.values) forget(v);
    state.used = 0;
    state.next_slot = 0;
    state.borrowed_count = 0;
}
