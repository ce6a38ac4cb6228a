// Everything of the interpreter core in one include.
#pragma once
#include "interp/yarel_records.h"
#include "interp/hooks.h"
#include "interp/interp_state.h"
#include "interp/tokenizer.h"
#include "interp/registry.h"
#include "interp/eval.h"
#include "interp/command_table.h"
#include "interp/variables.h"
#include "interp/list_text.h"
#include "interp/procedures.h"
#include "interp/array_elements.h"
#include "interp/options.h"
