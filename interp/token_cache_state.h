// The token cache's working state (see token_cache.h): its slots, made on
// first use, and the bytes their recorded texts hold. The record is a member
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
    yarelTokenCacheEntry* slots = nullptr;  // YAREL_TOKEN_CACHE_SLOTS of them (owned), or null
    size_t total_bytes = 0;
};
