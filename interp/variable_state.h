// The variable routines' working state (see variables.cpp): the registry of
// links, the lengths the append path knows of a few values, and the records
// of freed variables kept for the next ones. The record is a member of the
// interpreter layer's record (interp_layer_state.h).
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "interp/value_mark.h"
#include "interp/yarel_records.h"

enum { YAREL_KNOWN_LENGTHS = 8, YAREL_SPARE_VARIABLES = 64 };

// A value text whose length the append path knows, with the bytes at both
// ends of the text as they were left, to check the entry against.
using yarelKnownLength = yarelValueMark;

// A small heap block kept with a spare record (null for none).
struct yarelSpareBlock {
    char* block;  // a small heap block, or null
    size_t size;  // its usable size
};

// A freed variable record (owned) with its name and value blocks.
struct yarelSpareRecord {
    yarelVar* record;
    yarelSpareBlock name;
    yarelSpareBlock val;
};

struct yarelVariableState {
    // Target -> the links whose parent it is.
    std::unordered_map<const yarelVar*, std::vector<yarelVar*>> link_registry;
    yarelKnownLength known_lengths[YAREL_KNOWN_LENGTHS];
    yarelSpareRecord spare_records[YAREL_SPARE_VARIABLES];
    int spare_count = 0;
};
