// The named text store: `store` keeps named accumulators of text for the
// whole process, outside the variable system.
#pragma once

#include "interp/yarel_records.h"

// Discards every entry of the store and releases its table (`run` calls
// it before it runs a program; `store clear` does the same).
void yarelStoreClear();

extern const yarelCommandSpec yarelStoreCommands[];
