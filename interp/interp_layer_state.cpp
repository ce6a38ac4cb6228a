// The interpreter layer's working state.
#include "interp/interp_layer_state.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "interp/token_cache.h"
#include "interp/value_cache.h"

yarelInterpLayerState yarelInterpLayer;

namespace {

// Destroys a part (freeing what its members own) and makes it afresh.
template <class Part>
void renew(Part& part) {
    part.~Part();
    new (&part) Part();
}

void reset_token_cache(yarelTokenCacheState& t) {
    // A held entry stays (a running evaluation replays its tokens); with
    // none held the slots go too.
    yarelClearTokenCache();
    if (!t.slots) return;
    for (size_t i = 0; i < YAREL_TOKEN_CACHE_SLOTS; ++i)
        if (t.slots[i] && t.slots[i]->holds > 0) return;
    for (size_t i = 0; i < YAREL_TOKEN_CACHE_SLOTS; ++i) delete t.slots[i];
    delete[] t.slots;
    t.slots = nullptr;
    t.total_bytes = 0;
}

void reset_value_cache(yarelValueCacheState& v) {
    // A result still lent becomes its interpreter's own copy first. The
    // switch that turns the caches off holds for the whole process (it is
    // read once from the environment), as do the marks of the commands.
    // Words pinned by a command still running have their copies by then
    // (the reset copies them out), which the command goes on reading.
    yarelResetValueCaches();
    std::vector<yarelReadOnlyCommand> readers = std::move(v.read_only);
    std::vector<yarelCmdHandler> gap_keepers = std::move(v.gap_keepers);
    std::vector<yarelCmdHandler> lent_keepers = std::move(v.lent_keepers);
    std::vector<yarelValueCacheState::ResultTaker> result_takers = std::move(v.result_takers);
    std::vector<yarelPinnedWord> pins = std::move(v.pins);
    const bool on = v.on, env_read = v.env_read;
    renew(v);
    v.read_only = std::move(readers);
    v.gap_keepers = std::move(gap_keepers);
    v.lent_keepers = std::move(lent_keepers);
    v.result_takers = std::move(result_takers);
    v.pins = std::move(pins);
    v.on = on;
    v.env_read = env_read;
}

void reset_variables(yarelVariableState& v) {
    for (int i = 0; i < v.spare_count; ++i) {
        free(v.spare_records[i].record);
        free(v.spare_records[i].name.block);
        free(v.spare_records[i].val.block);
    }
    renew(v);
}

void reset_procedures(yarelProcedureState& p) {
    for (int i = 0; i < p.spare_frame_count; ++i) {
        free(p.spare_frames[i].frame);
        free(p.spare_frames[i].name.block);
        // The variable records kept with the frame, with their texts.
        for (yarelVar* v = p.spare_frames[i].kept_vars; v;) {
            yarelVar* next = v->next;
            free(v->name);
            yarelDropValueCache(v->val);
            free(v->val);
            free(v);
            v = next;
        }
    }
    renew(p);
}

}  // namespace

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
    s.on_error_interp = nullptr;
    s.on_error_table = nullptr;
    s.on_error_count = 0;
    s.on_error_version = 0;
    s.on_error_defined = false;
    s.empty_text[0] = 0;
    yarelResetEvalState();
    renew(s.expr);
    reset_token_cache(s.token_cache);
    reset_value_cache(s.value_cache);
    reset_variables(s.variables);
    reset_procedures(s.procedures);
}
