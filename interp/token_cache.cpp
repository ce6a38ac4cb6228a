#include "interp/token_cache.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "interp/interp_layer_state.h"

namespace {

// Texts longer than this are read afresh every time (a whole script runs
// once); together the entries hold at most kTotalLimit bytes.
constexpr int32_t kTextLimit = 16 * 1024;
constexpr size_t kTotalLimit = 8 * 1024 * 1024;
constexpr size_t kSlots = YAREL_TOKEN_CACHE_SLOTS;

using Entry = yarelTokenCacheEntry;

Entry**& slots = yarelInterpLayer.token_cache.slots;
size_t& total_bytes = yarelInterpLayer.token_cache.total_bytes;

// Whether the n bytes at a and b are the same, compared eight at a time
// for short texts (for which the call to memcmp costs more than the work);
// the last eight (or four) bytes are compared as one piece that may overlap
// the one before.
inline uint64_t load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t load4(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline bool same_bytes(const char* a, const char* b, size_t n) {
    // A long text (a procedure body) is compared faster by the library.
    if (n >= 48) return std::memcmp(a, b, n) == 0;
    if (n >= 8) {
        const char* const a_last = a + n - 8;
        const char* const b_last = b + n - 8;
        while (a < a_last) {
            if (load8(a) != load8(b)) return false;
            a += 8;
            b += 8;
        }
        return load8(a_last) == load8(b_last);
    }
    if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

size_t slot_of(const char* text, int32_t len) {
    // 64-bit arithmetic also where addresses are 32 bits wide.
    uint64_t h = reinterpret_cast<uintptr_t>(text);
    h ^= h >> 17;
    h *= 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(len) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h >> 40) & (kSlots - 1);
}

void forget(Entry& e) {
    total_bytes -= e.bytes();
    e.chars = std::vector<char>();
    e.tokens = std::vector<yarelCachedToken>();
    e.recorded = false;
}

int32_t offset(const char* at, const char* text) { return at ? static_cast<int32_t>(at - text) : -1; }

// Reads the whole text once, recording the state after every token.
void record(Entry& e, const char* text, int32_t len) {
    e.chars.assign(text, text + len);
    e.tokens.clear();
    yarelParser parser;
    yarelParserInitRange(&parser, text, len);
    for (;;) {
        const int rc = yarelNextToken(&parser);
        yarelCachedToken t;
        t.type = rc ? -1 : parser.type;
        t.start = offset(parser.start, text);
        t.end = offset(parser.end, text);
        t.p = offset(parser.p, text);
        t.subscript_start = offset(parser.subscript_start, text);
        t.subscript_end = offset(parser.subscript_end, text);
        t.subscript_len = parser.subscript_len;
        t.len = t.end >= t.start ? t.end - t.start + 1 : 0;
        t.inside_quotes = parser.inside_quotes ? 1 : 0;
        t.has_subscript = parser.has_subscript ? 1 : 0;
        t.end_null = parser.end ? 0 : 1;
        t.cmd_interp = nullptr;
        t.cmd_index = -1;
        t.cmd_version = 0;
        e.tokens.push_back(t);
        if (rc || parser.type == PT_EOF) break;
    }
    e.tokens.shrink_to_fit();
    std::memset(e.notes, 0, sizeof e.notes);
    e.recorded = true;
    total_bytes += e.bytes();
}

}  // namespace

bool yarelCachedTokens(const char* text, int32_t len, yarelTokenList* out) {
    if (!text || len <= 0 || len > kTextLimit) return false;
    if (!slots) slots = new Entry*[kSlots]();
    Entry*& in_slot = slots[slot_of(text, len)];
    if (!in_slot) in_slot = new Entry();
    Entry& e = *in_slot;
    if (e.holds > 0) {
        // Held by a running evaluation: only that same text may share it.
        if (e.address != text || e.len != len ||
            !same_bytes(e.chars.data(), text, static_cast<size_t>(len)))
            return false;
        ++e.holds;
        out->tokens = e.tokens.data();
        out->count = static_cast<int32_t>(e.tokens.size());
        out->entry = &e;
        out->notes = e.notes;
        out->holds = &e.holds;
        return true;
    }
    if (e.address != text || e.len != len) {
        // Another text: remember this one, record it when it comes back.
        if (e.recorded) forget(e);
        e.address = text;
        e.len = len;
        return false;
    }
    if (e.recorded) {
        if (!same_bytes(e.chars.data(), text, static_cast<size_t>(len))) {
            // The same place holds other characters now: start again.
            forget(e);
            return false;
        }
    } else {
        if (total_bytes > kTotalLimit) {
            yarelClearTokenCache();
            e.address = text;
            e.len = len;
        }
        record(e, text, len);
    }
    ++e.holds;
    out->tokens = e.tokens.data();
    out->count = static_cast<int32_t>(e.tokens.size());
    out->entry = &e;
    out->notes = e.notes;
    out->holds = &e.holds;
    return true;
}

void yarelLoadCachedToken(yarelParser* parser, const yarelCachedToken& t) {
    const char* text = parser->text;
    const int32_t total = static_cast<int32_t>(parser->p - text) + parser->len;
    parser->type = t.type < 0 ? parser->type : t.type;
    parser->start = t.start < 0 ? nullptr : text + t.start;
    parser->end = t.end_null ? nullptr : text + t.end;
    parser->p = text + t.p;
    parser->len = total - t.p;
    parser->inside_quotes = t.inside_quotes;
    parser->has_subscript = t.has_subscript;
    parser->subscript_start = t.subscript_start < 0 ? nullptr : text + t.subscript_start;
    parser->subscript_end = t.subscript_end < 0 ? nullptr : text + t.subscript_end;
    parser->subscript_len = t.subscript_len;
}

void yarelClearTokenCache() {
    if (!slots) return;
    for (size_t i = 0; i < kSlots; ++i) {
        Entry* e = slots[i];
        if (!e || e->holds > 0) continue;
        if (e->recorded) total_bytes -= e->bytes();
        e->chars = std::vector<char>();
        e->tokens = std::vector<yarelCachedToken>();
        e->recorded = false;
        e->address = nullptr;
        e->len = -1;
    }
}
