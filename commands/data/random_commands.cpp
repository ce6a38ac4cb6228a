// The random-number commands over the generators of support/random.h. Every
// draw comes from the Twister; only `srand` touches the runtime generator.
#include "commands/data/random_commands.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "commands/data/data_state.h"
#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/variables.h"
#include "support/numbers.h"
#include "support/random.h"

namespace {

// rndseq's previous answer, kept for the process (in the data record).
int64_t& rndseq_previous = yarelDataState.rndseq_previous;

// Both bounds through the prefixed reader; false after the unknown-type
// report (the status is then 1).
bool read_bounds(yarelInterp* interp, char** argv, int64_t* lo, int64_t* hi) {
    if (!kit::read_prefixed64(argv[1], lo)) {
        kit::command_error(interp, "%s: Unknown type %s", argv[0], argv[1]);
        return false;
    }
    if (!kit::read_prefixed64(argv[2], hi)) {
        kit::command_error(interp, "%s: Unknown type %s", argv[0], argv[2]);
        return false;
    }
    return true;
}

// The absolute value of a bound's low 32 bits. The low half -2147483648 has
// no 32-bit absolute value; it counts as the largest one.
int32_t abs_low32(int64_t v) {
    int32_t low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    if (low == INT32_MIN) return INT32_MAX;
    return low < 0 ? -low : low;
}

int yarelCommandRnd(yarelInterp* interp, int, char** argv, void*) {
    int64_t lo, hi;
    if (!read_bounds(interp, argv, &lo, &hi)) return YAREL_ERROR;
    kit::set_result_int(interp, mt_random_range(abs_low32(lo), abs_low32(hi)));
    return YAREL_OK;
}

// A value in [0, span] (inclusive) from two Twister words each, redrawn
// while it falls into the incomplete last block, so every value is equally
// likely.
uint64_t draw_up_to(uint64_t span) {
    const uint64_t draws = span + 1;  // span < 2^63: never 0
    const uint64_t limit = UINT64_MAX - UINT64_MAX % draws;
    for (;;) {
        uint64_t word = (static_cast<uint64_t>(mt_next_word()) << 32) | mt_next_word();
        if (word < limit) return word % draws;
    }
}

int yarelCommandRnd64(yarelInterp* interp, int, char** argv, void*) {
    int64_t lo, hi;
    if (!read_bounds(interp, argv, &lo, &hi)) return YAREL_ERROR;
    lo = abs_int64(lo);
    hi = abs_int64(hi);
    if (lo > hi) swap_int64(&lo, &hi);
    int64_t value;
    if (hi <= INT32_MAX) {
        value = mt_random_range(static_cast<int32_t>(lo), static_cast<int32_t>(hi));
    } else {
        value = lo + static_cast<int64_t>(draw_up_to(static_cast<uint64_t>(hi - lo)));
    }
    kit::set_result_int(interp, value);
    return YAREL_OK;
}

int yarelCommandRndseq(yarelInterp* interp, int, char** argv, void*) {
    int32_t bounds[2] = {kit::read_atol(argv[1]), kit::read_atol(argv[2])};
    for (int32_t& b : bounds)
        if (static_cast<uint32_t>(b) >= 2147483647u) b = INT32_MAX;
    int32_t value = mt_random_range(bounds[0], bounds[1]);
    for (int redraw = 0; redraw < 1000 && value == rndseq_previous; ++redraw)
        value = mt_random_range(bounds[0], bounds[1]);
    rndseq_previous = value;
    kit::set_result_int(interp, value);
    return YAREL_OK;
}

int yarelCommandRandomstr(yarelInterp* interp, int argc, char** argv, void*) {
    int nocomplain = kit::has_word(argc, argv, 2, "-nocomplain");
    // The word after the last -var that has one.
    const int var_at = kit::find_word(argc - 1, argv, 2, "-var");
    const char* var_name = var_at >= 0 ? argv[var_at + 1] : nullptr;

    int32_t length = kit::read_atol(argv[1]);
    if (length < 0) length = 0;  // a negative length makes the empty text
    int kind = argc > 2 ? kit::read_atoi(argv[2]) : 0;
    if (kind > 16) kind = 16;

    char* text = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    if (!text) return YAREL_ERROR;
    random_string(text, length, kind, 1);

    if (!var_name) {
        kit::set_result(interp, text);
        free(text);
        return YAREL_OK;
    }
    if (yarelGetVar(interp, var_name, -1) && !nocomplain) {
        free(text);
        return kit::command_error(interp, "%s: Variable '%s' exists", argv[0], var_name);
    }
    yarelVar* var = nullptr;
    if (set_var(interp, var_name, "", 0) == 0) var = yarelGetVar(interp, var_name, -1);
    if (!var) {
        free(text);
        kit::command_error(interp, "%s: Failed to set '%s'", argv[0], var_name);
        kit::set_result(interp, "0");
        return YAREL_ERROR;
    }
    // Every byte belongs to the value, NULs included: the size field holds
    // the length.
    free(var->val);
    var->val = text;
    var->size = length;
    yarelSyncLinks(var);
    kit::set_result(interp, "1");
    return YAREL_OK;
}

int yarelCommandSrand(yarelInterp*, int argc, char** argv, void*) {
    crt_seed(static_cast<uint32_t>(argc > 1 ? kit::read_atol(argv[1]) : 0));
    return YAREL_OK;
}

}  // namespace

const yarelCommandSpec yarelRandomCommands[] = {
    {"randomstr", yarelCommandRandomstr, 2, -1},
    {"rnd", yarelCommandRnd, 3, 3},
    {"rnd64", yarelCommandRnd64, 3, 3},
    {"rndseq", yarelCommandRndseq, 3, 3},
    {"srand", yarelCommandSrand, 1, -1},
    {nullptr, nullptr},
};
