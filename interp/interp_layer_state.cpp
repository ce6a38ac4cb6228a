// The interpreter layer's working state.
#include "interp/interp_layer_state.h"

yarelInterpLayerState yarelInterpLayer;

void yarelResetInterpLayerState() {
    yarelInterpLayerState& s = yarelInterpLayer;
    s.trace_stack.clear();
    s.table_version = 1;
    for (yarelNameIndex& ix : s.name_indexes) ix = yarelNameIndex{};
    s.next_victim = 0;
    s.sized_block = nullptr;
    s.sized_block_size = 0;
    s.pager_in_string = false;
    s.pager_in_comment = false;
    s.temporary_proc_serial = 0;
    s.empty_text[0] = 0;
}
