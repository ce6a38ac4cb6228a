// The one record of the data command families' state.
#include "commands/data/data_state.h"

#include <cstdlib>

#include "commands/data/memory_registry.h"
#include "commands/data/text_store_commands.h"

yarelDataStateRecord yarelDataState;

void yarelResetDataState() {
    // The record holds plain pointers and addresses, so texts and blocks are freed before the
    // assignment below overwrites it. Each release must drop its map entry, or the loop would not
    // end.
    yarelStoreClear();
    while (!yarelDataState.interp_blocks.empty()) yarelReleaseInterpMemory(yarelDataState.interp_blocks.begin()->first);
    yarelDataState = yarelDataStateRecord{};
}

void yarelResetDataStateForRun() { yarelStoreClear(); }
