// The token cache's working state (see token_cache.h): its slots, made on
// first use, each entry made when a text first lands in its slot (a script
// meets far fewer texts than there are slots), and the bytes their recorded
// texts hold. The record is a member
// of the interpreter layer's record (interp_layer_state.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interp/token_cache.h"

enum { YAREL_TOKEN_CACHE_SLOTS = 4096 };

struct yarelTokenCacheEntry {
    const char* address = nullptr;  // the text seen at this address ...
    int32_t len = -1;               // ... with this length
    bool recorded = false;          // tokens and characters kept (seen twice)
    int32_t holds = 0;              // evaluations replaying the tokens now
    std::vector<char> chars;
    std::vector<yarelCachedToken> tokens;
    alignas(8) unsigned char notes[YAREL_TOKEN_NOTES] = {};
    size_t bytes() const { return chars.capacity() + tokens.capacity() * sizeof(yarelCachedToken); }
};

struct yarelTokenCacheState {
    // YAREL_TOKEN_CACHE_SLOTS of them (owned), or null; a slot is null until
    // a text lands in it, and its entry (owned) stays where it was made.
    yarelTokenCacheEntry** slots = nullptr;
    size_t total_bytes = 0;
};
