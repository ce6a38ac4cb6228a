// List queues, joining, splitting and conversions: lpush, lpop, lpeek,
// ltail, join, split, lmap, list_to_array and array_to_list.
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelListQueueCommands[];
// Marks join, and split without -array, as commands that only read their
// words.
void yarelMarkJoinSplitReaders();
