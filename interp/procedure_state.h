// The procedure calls' working state (see procedures.cpp): the frames of
// finished calls kept for the next calls. The record is a member of the
// interpreter layer's record (interp_layer_state.h).
#pragma once

#include <cstddef>

#include "interp/yarel_records.h"

enum { YAREL_SPARE_FRAMES = 32 };

// The block of a kept frame's procedure name.
struct yarelFrameNameBlock {
    char* block = nullptr;  // a small heap block, or null
    size_t size = 0;        // its usable size
};

// A frame of a finished call (owned) with its name block and the records
// of a few of its plain variables (owned, chained through next; see
// yarelFreeVarKeeping) for the parameters of the next call.
struct yarelSpareFrame {
    yarelCallFrame* frame;
    yarelFrameNameBlock name;
    yarelVar* kept_vars;
};

struct yarelProcedureState {
    yarelSpareFrame spare_frames[YAREL_SPARE_FRAMES];
    int spare_frame_count = 0;
};
