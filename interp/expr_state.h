// The expression evaluator's kept work (see expressions.cpp and
// expr_compile.cpp): the compiled paths of expression shapes, the postfix
// programs kept for short integer texts, the results of the precedence pass
// kept per shape, and the scratch texts those lookups reuse from call to
// call. The record is a member of the interpreter layer's record
// (interp_layer_state.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/yarel_records.h"

enum {
    YAREL_KEPT_PROGRAM_SLOTS = 64,
    YAREL_KEPT_PROGRAM_RUNS = 32,
    YAREL_KEPT_PROGRAM_STEPS = 2 * YAREL_KEPT_PROGRAM_RUNS,
    YAREL_SHAPE_SLOTS = 256,
};

// One step of a compiled expression path.
struct yarelCompiledStep {
    bool push = false;    // push the operand template
    bool lookup = false;  // the end of a level with nothing pending: the top
                          // operand read as a variable's name
    int16_t depth = 0;    // groups around the operator
    char op[8] = {0};
    std::string text;   // the operand with each digit run written as "0"
    // Where the operator's command was found in the table last time.
    mutable yarelInterp* cmd_interp = nullptr;
    mutable int32_t cmd_index = -1;
};

struct yarelCompiledExpr {
    bool usable = false;  // false: the text goes the general way
    int16_t max_depth = 0;
    std::vector<yarelCompiledStep> steps;
};

struct yarelExprRecorder {
    bool ok = true;
    int base = 0;  // infix_depth outside the evaluation
    yarelCompiledExpr program;
    void push(const std::string& text) {
        if (!ok) return;
        yarelCompiledStep step;
        step.push = true;
        step.text = text;
        program.steps.push_back(std::move(step));
    }
    void lookup() {
        if (!ok) return;
        yarelCompiledStep step;
        step.lookup = true;
        program.steps.push_back(std::move(step));
    }
    void op(const char* name, int depth) {
        if (!ok) return;
        yarelCompiledStep step;
        std::memcpy(step.op, name, sizeof step.op);
        step.op[sizeof step.op - 1] = 0;
        step.depth = static_cast<int16_t>(depth);
        if (step.depth > program.max_depth) program.max_depth = step.depth;
        program.steps.push_back(std::move(step));
    }
};

struct yarelCompiledExprStore {
    std::unordered_map<std::string, std::shared_ptr<const yarelCompiledExpr>> programs;
    // The recorder of the evaluation running at the top, or null (an operator
    // command that runs expr again records nothing into it).
    yarelExprRecorder* recorder = nullptr;
    std::string shape;  // the shape of the text being looked up
};

// One step of a kept postfix program.
struct yarelProgramStep {
    int16_t run;    // >= 0: push digit run `run`; -1: perform op
    int16_t depth;  // groups around the operator
    char op[4];
};

struct yarelKeptProgram {
    std::string shape;
    bool kept = false;  // an entry for shape (with count 0 when the text goes the general way)
    int16_t count = 0;
    int16_t max_depth = 0;
    yarelProgramStep steps[YAREL_KEPT_PROGRAM_STEPS];
};

// The result of the precedence pass kept for a shape.
struct yarelShapeEntry {
    std::string shape;
    std::string result;  // with its digit runs as "0"
    bool unchanged = false;  // result == shape: every text of the shape comes out as it went in
};

struct yarelExprState {
    yarelCompiledExprStore compiled;
    yarelKeptProgram kept_programs[YAREL_KEPT_PROGRAM_SLOTS];
    std::string kept_program_shape;  // the shape a kept program is looked up by
    yarelShapeEntry shape_cache[YAREL_SHAPE_SLOTS];
    // The precedence pass's scratch texts (the pass runs no script, so it
    // never runs inside itself).
    std::string precedence_shape;
    std::string precedence_filled;
};
