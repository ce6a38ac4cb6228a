/*
 * Gives the hook table in the process record its global name.
 */
#include "interp/hooks.h"

#include "interp/process_state.h"

yarelHookTable& yarelHooks = yarelProcess.hooks;
