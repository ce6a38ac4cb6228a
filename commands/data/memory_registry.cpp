/*
 * Decides which addresses a script may read or write, and owns the blocks that malloc hands out.
 * Blocks are kept per interpreter in shared data state, next to one map of structure blocks;
 * variables are not registered but found by walking the interpreter's frames at each check. A
 * range passes only if it lies wholly inside one entry. The value helpers at the end measure how
 * many bytes of a variable's text are in use and replace that text along its links.
 */
#include "commands/data/memory_registry.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

#include "commands/data/data_state.h"
#include "interp/variables.h"
#include "platform/heap_blocks.h"

namespace {

// Guards the walks over frames and variable lists against a cycle.
constexpr long kWalkLimit = 10000000;
// Links followed when a value is stored through them.
constexpr int kChainLimit = 64;

using BlockMap = yarelBlockMap;  // first byte -> length

std::map<yarelInterp*, BlockMap>& interp_blocks() { return yarelDataState.interp_blocks; }

BlockMap& struct_blocks() { return yarelDataState.struct_blocks; }

// end is one past the last byte: with base 1000 and length 11, an end of 1011 passes and 1012
// fails.
bool inside(uintptr_t base, size_t length, uint64_t address, uint64_t end) {
    return address >= base && end <= static_cast<uint64_t>(base) + length;
}

// The stored bytes of a value that may be written (never its terminator)
// and that may be read (with the terminator), bounded by the allocation.
size_t writable_value_bytes(const yarelVar* v) {
    // "hello" in a 16-byte allocation gives 5 bytes to write and 6 to read. An unknown capacity
    // gives 0, which no range fits.
    size_t cap = yarelValueCapacity(v);
    size_t n = yarelValueBytes(v);
    if (cap == 0) return 0;
    return n < cap ? n : cap - 1;
}

size_t readable_value_bytes(const yarelVar* v) {
    size_t cap = yarelValueCapacity(v);
    size_t n = yarelValueBytes(v) + 1;
    return n < cap ? n : cap;
}

// The structure block a structure variable owns (its record's, never its
// value text's), when it is a block the structure family made and recorded
// with at least that size.
bool struct_block_of(const yarelVar* v, uintptr_t* base, size_t* length) {
    // A linked variable (parent set) is skipped, as it does not own the block.
    if (v->type != YAREL_VAR_STRUCT || !v->list || v->parent || v->size <= 0) return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(yarelStructBlock(v));
    if (address == 0) return false;
    auto it = struct_blocks().find(static_cast<uintptr_t>(address));
    if (it == struct_blocks().end() || it->second < static_cast<size_t>(v->size)) return false;
    *base = static_cast<uintptr_t>(address);
    *length = static_cast<size_t>(v->size);
    return true;
}

// Calls visit(base, length) for every live entry that allows the access,
// until it returns true; true when one did.
template <class Visit>
bool each_entry(yarelInterp* interp, MemoryAccess access, Visit visit) {
    if (!interp) return false;
    auto found = interp_blocks().find(interp);
    if (found != interp_blocks().end())
        for (const auto& block : found->second)
            if (visit(block.first, block.second)) return true;
    // One counter serves both loops, so the limit bounds the whole walk and not each frame's list.
    long steps = 0;
    for (yarelCallFrame* f = interp->callframe; f && steps < kWalkLimit; f = f->parent, ++steps) {
        for (yarelVar* v = f->vars; v && steps < kWalkLimit; v = v->next, ++steps) {
            uintptr_t base = 0;
            size_t length = 0;
            if (struct_block_of(v, &base, &length) && visit(base, length)) return true;
            // Records are offered for reading only: a write into one could overwrite its pointers.
            // For writing, just the text of plain variables remains, besides malloc and structure
            // blocks.
            if (access == MemoryAccess::read) {
                if (visit(reinterpret_cast<uintptr_t>(v), sizeof(yarelVar))) return true;
                if (v->val && visit(reinterpret_cast<uintptr_t>(v->val), readable_value_bytes(v))) return true;
            } else if (v->val && v->type == YAREL_VAR_AUTO) {
                if (visit(reinterpret_cast<uintptr_t>(v->val), writable_value_bytes(v))) return true;
            }
        }
    }
    return false;
}

}  // namespace

bool yarelFindMemory(yarelInterp* interp, uint64_t address, size_t count, MemoryAccess access, MemorySpan* span) {
    if (address == 0) return false;
    // A count of 0 is checked as one byte, so the address itself must still be inside an entry.
    const uint64_t want = count ? count : 1;
    // Without this the sum could wrap to a small end and pass the bounds test.
    if (address > UINT64_MAX - want) return false;
    const uint64_t end = address + want;
    return each_entry(interp, access, [&](uintptr_t base, size_t length) {
        if (!inside(base, length, address, end)) return false;
        if (span) {
            span->base = reinterpret_cast<unsigned char*>(base);
            span->length = length;
        }
        return true;
    });
}

bool yarelReadMemoryText(yarelInterp* interp, uint64_t address, size_t limit, std::string* out) {
    MemorySpan span;
    if (!yarelFindMemory(interp, address, 1, MemoryAccess::read, &span)) return false;
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
    // The bytes left from the address to the end of its entry: base 1000, length 11 and address
    // 1004 leave 7. strnlen stops there even if no terminator is found.
    size_t room = span.length - static_cast<size_t>(address - reinterpret_cast<uintptr_t>(span.base));
    if (limit > 0 && limit < room) room = limit;
    if (out) out->assign(text, strnlen(text, room));
    return true;
}

void* yarelAllocateBlock(yarelInterp* interp, size_t size) {
    if (!interp || size >= SIZE_MAX) return nullptr;
    // One zeroed byte more than asked, so text filling the block still ends. The registered length
    // includes it: malloc 10 is an entry of 11.
    void* block = calloc(size + 1, 1);
    if (!block) return nullptr;
    interp_blocks()[interp][reinterpret_cast<uintptr_t>(block)] = size + 1;
    return block;
}

bool yarelFreeBlock(yarelInterp* interp, uint64_t address) {
    auto found = interp_blocks().find(interp);
    if (found == interp_blocks().end()) return false;
    // Only the exact start of a block matches. An address inside it, or one already freed and so
    // erased, returns false and nothing reaches the heap.
    auto it = found->second.find(static_cast<uintptr_t>(address));
    if (it == found->second.end()) return false;
    free(reinterpret_cast<void*>(it->first));
    found->second.erase(it);
    if (found->second.empty()) interp_blocks().erase(found);
    return true;
}

// Uses find, not the index operator, so that asking does not create an empty entry.
size_t yarelBlockCount(yarelInterp* interp) {
    auto found = interp_blocks().find(interp);
    return found == interp_blocks().end() ? 0 : found->second.size();
}

// Frees what the script left allocated. The entry is erased too, so a repeated call finds nothing.
void yarelReleaseInterpMemory(yarelInterp* interp) {
    auto found = interp_blocks().find(interp);
    if (found == interp_blocks().end()) return;
    for (const auto& block : found->second) free(reinterpret_cast<void*>(block.first));
    interp_blocks().erase(found);
}

void yarelRecordStructBlock(const void* block, size_t size) {
    if (!block || size == 0) return;
    const uintptr_t base = reinterpret_cast<uintptr_t>(block);
    // The heap handed these bytes out again, so any block recorded over
    // them before is gone.
    BlockMap& blocks = struct_blocks();
    auto it = blocks.lower_bound(base);
    if (it != blocks.begin()) {
        // An older block may start before base and reach into the new one: 1000 with 64 bytes ends
        // at 1064 and is dropped for a new block at 1032. One predecessor is enough, as erasing
        // overlaps keeps the entries apart.
        auto before = std::prev(it);
        if (before->first + before->second > base) it = before;
    }
    while (it != blocks.end() && it->first < base + size) it = blocks.erase(it);
    blocks[base] = size;
}

size_t yarelValueCapacity(const yarelVar* var) {
    if (!var || !var->val) return 0;
    return platform_heap_block_size(var->val);
}

size_t yarelValueBytes(const yarelVar* var) {
    if (!var || !var->val) return 0;
    const size_t cap = yarelValueCapacity(var);
    // The recorded size counts only if it fits and a zero stands there, which keeps binary values
    // whole: "ab", a zero, "cd" with size 5 gives 5, but 2 if the size is 0.
    if (var->size > 0 && static_cast<size_t>(var->size) < cap && var->val[var->size] == '\0')
        return static_cast<size_t>(var->size);
    return cap ? strnlen(var->val, cap) : strlen(var->val);
}

bool yarelStoreValueBytes(yarelVar* var, const void* bytes, size_t count, size_t terminator) {
    // The count must fit the 32-bit size field.
    if (!var || count > static_cast<size_t>(INT32_MAX) || terminator > 8) return false;
    if (terminator == 0) terminator = 1;
    // One copy first: bytes may be the old value of a variable on the chain.
    char* stored = static_cast<char*>(calloc(count + terminator, 1));
    if (!stored) return false;
    // Null bytes with a count store that many zeros, as the buffer starts cleared.
    if (count && bytes) memcpy(stored, bytes, count);
    int steps = 0;
    for (yarelVar* v = var; v && steps < kChainLimit; v = v->parent, ++steps) {
        // Links are followed through plain variables only; the first other type ends the chain
        // untouched.
        if (v != var && v->type != YAREL_VAR_AUTO) break;
        char* copy = stored;
        if (v != var) {
            copy = static_cast<char*>(calloc(count + terminator, 1));
            if (!copy) break;
            memcpy(copy, stored, count);
        }
        // Each variable on the chain gets its own allocation, because each frees its own value;
        // var itself takes over stored.
        free(v->val);
        v->val = copy;
        v->size = static_cast<int32_t>(count);
        v->changed = 1;
    }
    return true;
}
