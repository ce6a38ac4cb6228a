// A value text remembered by its block, its length and the bytes at both of
// its ends, so that a cache can tell whether the block still holds that text
// (a block rewritten behind the variable routines' back is not taken for
// the value it held). Used by the value cache and the append path's known
// lengths.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/heap_blocks.h"

struct yarelValueMark {
    const char* val = nullptr;
    size_t len = 0;
    char head[8] = {};
    char tail[8] = {};

    // Notes the bytes at both ends of the len bytes at text (val and len are
    // left to the caller).
    void note_ends(const char* text, size_t n) {
        if (n >= 8) {
            std::memcpy(head, text, 8);
            std::memcpy(tail, text + n - 8, 8);
        } else {
            std::memcpy(head, text, n);
            std::memcpy(tail, text, n);
        }
    }
    // Remembers text, n bytes long.
    void note(const char* text, size_t n) {
        val = text;
        len = n;
        note_ends(text, n);
    }
    // True when text is the block remembered, n bytes long, and it still
    // holds that value: the block is larger than the text, the terminator is
    // there and both ends are as noted.
    bool holds(const char* text, size_t n) const {
        if (val != text || len != n) return false;
        if (n >= platform_heap_block_size(text) || text[n] != '\0') return false;
        return ends_match(text, n);
    }
    // True when the len bytes at text begin and end as noted (text is the
    // block remembered, len its length, both checked by the caller).
    bool ends_match(const char* text, size_t n) const {
        // Eight bytes at a time when the text has them: compared inline.
        if (n >= 8) return std::memcmp(head, text, 8) == 0 && std::memcmp(tail, text + n - 8, 8) == 0;
        return std::memcmp(head, text, n) == 0 && std::memcmp(tail, text, n) == 0;
    }
};
