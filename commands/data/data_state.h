// The state of the data command families in one record: the text store's
// accumulators, rndseq's previous answer, lrand's last index and the raw
// memory registry (the malloc blocks of each interpreter and the blocks of
// structures). Each file names its part through a reference into this
// record, so yarelResetDataState() puts all of it back.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "interp/yarel_records.h"

class Buffer;

// One accumulator of `store`: a name (empty for the unnamed entry) and its
// buffer (owned).
struct yarelStoreEntry {
    std::string name;
    Buffer* buffer = nullptr;
};

// Raw memory blocks: first byte -> length.
using yarelBlockMap = std::map<uintptr_t, size_t>;

struct yarelDataStateRecord {
    // The store's entries, in the order they were made.
    std::vector<yarelStoreEntry> store;
    // rndseq's previous answer, kept for the process.
    int64_t rndseq_previous = 0;
    // The index last drawn by lrand -norepeat, shared by every list.
    int32_t lrand_last_index = -1;
    // The malloc blocks each interpreter holds (owned), and the blocks that
    // structures' values live in.
    std::map<yarelInterp*, yarelBlockMap> interp_blocks;
    yarelBlockMap struct_blocks;
};

extern yarelDataStateRecord yarelDataState;

// Puts the record back to its values at process start: the store's texts
// and every malloc block still held are freed.
void yarelResetDataState();
// Puts back the part a fresh program starts without (the store's
// accumulators); `run` calls it through yarelHooks.startProgram.
void yarelResetDataStateForRun();
