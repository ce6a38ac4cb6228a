// Borrowed words and the element index of list values (interp/value_cache.h).
#include "interp/value_cache.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "interp/interp_layer_state.h"
#include "interp/list_text.h"
#include "platform/heap_blocks.h"
#include "support/heap_strings.h"

namespace {

using IndexedValue = yarelIndexedValue;
using KeptText = yarelKeptValueText;
using ReadOnlyCommand = yarelReadOnlyCommand;
constexpr int kIndexedValues = YAREL_INDEXED_VALUES;
constexpr int kBorrowedMax = YAREL_BORROWED_MAX;

// Results below this size are copied: lending saves nothing there.
constexpr size_t kLendResultFrom = 4096;

yarelValueCacheState& state = yarelInterpLayer.value_cache;

void forget(IndexedValue& v) {
    if (!v.val) return;
    v.val = nullptr;
    v.index.reset();
    state.used--;
}

bool same_value(const IndexedValue& v, const char* val, size_t len) {
    if (v.val != val || v.len != len) return false;
    if (len >= platform_heap_block_size(val) || val[len] != '\0') return false;
    size_t a = len < 8 ? len : 8;
    return memcmp(v.head, val, a) == 0 && memcmp(v.tail, val + len - a, a) == 0;
}

// Fills index with the n elements of items (a split result, freed here).
void pack_elements(yarelListIndex* index, char** items, int n);

// One element of the split written straight into the index.
void add_element(void* context, const char* element, size_t length, bool is_null) {
    yarelListIndex* index = static_cast<yarelListIndex*>(context);
    index->offsets.push_back((uint32_t)index->pool.size());
    index->null_slot.push_back(is_null ? 1 : 0);
    index->pool.append(element, length);
    index->pool += '\0';
    index->count++;
}

std::unique_ptr<yarelListIndex> build_index(const char* text) {
    auto index = std::make_unique<yarelListIndex>();
    // The elements are no longer than the text: one block for all of them.
    index->pool.reserve(strlen(text) + 1);
    int quote_line_end = 0;
    yarelEachListElement(text, add_element, index.get(), &quote_line_end);
    index->quote_line_end = quote_line_end;
    index->offsets.push_back((uint32_t)index->pool.size());
    index->offsets.shrink_to_fit();
    index->null_slot.shrink_to_fit();
    return index;
}

void pack_elements(yarelListIndex* index, char** items, int n) {
    if (n < 0) n = 0;
    index->count = n;
    size_t total = 0;
    for (int i = 0; i < n; ++i) total += (items[i] ? strlen(items[i]) : 0) + 1;
    index->pool.reserve(total);
    index->offsets.reserve((size_t)n + 1);
    index->null_slot.reserve((size_t)n);
    for (int i = 0; i < n; ++i) {
        index->offsets.push_back((uint32_t)index->pool.size());
        index->null_slot.push_back(items[i] ? 0 : 1);
        if (items[i]) index->pool += items[i];
        index->pool += '\0';
    }
    index->offsets.push_back((uint32_t)index->pool.size());
    argv_free(&items, n);
}

}  // namespace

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

void yarelBorrowedWordsBegin(const char* const* texts, const size_t* lengths, int n) {
    if (n > kBorrowedMax) n = kBorrowedMax;
    for (int i = 0; i < n; ++i) {
        state.borrowed[i] = texts[i];
        state.borrowed_len[i] = lengths[i];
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

const yarelListIndex* yarelCachedListIndex(const char* text) {
    size_t len;
    if (!text || !state.on || !yarelBorrowedLength(text, &len)) return nullptr;
    for (IndexedValue& v : state.values) {
        if (v.val != text) continue;
        if (same_value(v, text, len)) return v.index.get();
        forget(v);
    }
    IndexedValue& slot = state.values[state.next_slot];
    state.next_slot = (state.next_slot + 1) % kIndexedValues;
    forget(slot);
    slot.index = build_index(text);
    slot.val = text;
    slot.len = len;
    size_t a = len < 8 ? len : 8;
    memcpy(slot.head, text, a);
    memcpy(slot.tail, text + len - a, a);
    state.used++;
    return slot.index.get();
}

// The lent result becomes a copy of its own (the value block is about to
// change or go).
void copy_lent_result() {
    yarelInterp* interp = state.lent_interp;
    state.lent_interp = nullptr;
    state.lent_block = nullptr;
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
}

void yarelKeepLentResult() {
    if (state.lent_interp) copy_lent_result();
}

bool yarelLendResult(yarelInterp* interp, char* val, size_t len) {
    if (!interp || !val || len < kLendResultFrom || len > (size_t)INT32_MAX || !yarelValueCachesOn()) return false;
    if (state.lent_interp && state.lent_interp != interp) copy_lent_result();
    yarelReturnLentResult(interp);
    free(interp->result);
    interp->result = val;
    interp->result_len = (int32_t)len;
    state.lent_interp = interp;
    state.lent_block = val;
    return true;
}

void yarelReturnLentResult(yarelInterp* interp) {
    if (state.lent_interp != interp || !interp) return;
    if (interp->result == state.lent_block) {
        interp->result = nullptr;
        interp->result_len = 0;
    }
    state.lent_interp = nullptr;
    state.lent_block = nullptr;
}

const std::string* yarelKeptText(const char* block, uint64_t stamp) {
    if (!block || !state.on || state.kept.empty()) return nullptr;
    auto it = state.kept.find(block);
    return it != state.kept.end() && it->second.stamp == stamp ? &it->second.text : nullptr;
}

const std::string* yarelKeepText(const char* block, uint64_t stamp, std::string text) {
    if (!block || !state.on) return nullptr;
    KeptText& k = state.kept[block];
    k.stamp = stamp;
    k.text = std::move(text);
    k.index.reset();
    return &k.text;
}

const yarelDictIndex* yarelKeptDictIndex(const char* text) {
    size_t len;
    if (!text || !state.on || state.kept.empty() || !yarelBorrowedLength(text, &len)) return nullptr;
    for (auto& [block, k] : state.kept) {
        if (k.text.data() != text || k.text.size() != len) continue;
        if (!k.index) {
            auto index = std::make_unique<yarelDictIndex>();
            char** items = nullptr;
            int n = TclTokenised3(text, &items, 0);
            pack_elements(&index->elements, items, n);
            for (int32_t i = 0; i + 1 < index->elements.count; i += 2)
                index->first.emplace(std::string_view(index->elements.at(i), index->elements.length(i)), i);
            k.index = std::move(index);
        }
        return k.index.get();
    }
    return nullptr;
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
    const bool same = same_value(state.layout_of, val, len);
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
    size_t a = len < 8 ? len : 8;
    memcpy(v.head, val, a);
    memcpy(v.tail, val + len - a, a);
    state.layout = std::move(layout);
}

void yarelDropValueCache(const char* val) {
    if (!val) return;
    if (val == state.lent_block) copy_lent_result();
    if (state.layout && state.layout_of.val == val) {
        state.layout_of.val = nullptr;
        state.layout.reset();
    }
    if (!state.kept.empty()) state.kept.erase(val);
    if (state.used == 0) return;
    for (IndexedValue& v : state.values)
        if (v.val == val) forget(v);
}

void yarelResetValueCaches() {
    if (state.lent_interp) copy_lent_result();
    state.layout_of.val = nullptr;
    state.layout.reset();
    state.kept.clear();
    for (IndexedValue& v : state.values) forget(v);
    state.used = 0;
    state.next_slot = 0;
    state.borrowed_count = 0;
}
