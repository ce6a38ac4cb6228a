// The evaluator's working state (see eval.cpp): the word stores of each
// nesting depth, made on first use and reused from one evaluation to the
// next, and where the outermost evaluation's frame is on the native stack
// with how much of the stack nested evaluations may use. The record is a
// member of the interpreter layer's record (interp_layer_state.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "interp/eval.h"

// The words of the command being gathered at one depth (eval.cpp).
struct yarelEvalWordStore;

struct yarelEvalState {
    yarelEvalWordStore* words_pool[YAREL_EVAL_DEPTH_LIMIT + 2] = {};  // owned
    uintptr_t stack_base = 0;
    size_t stack_allowance = 0;  // half the stack, read once
};

// Frees the word stores and forgets the stack's measure (no evaluation may
// be running); called by the interpreter layer's reset.
void yarelResetEvalState();
