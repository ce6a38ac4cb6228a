// The one record of the interpreter layer's process-wide state.
#include "interp/process_state.h"

#include <cstdlib>
#include <cstring>

#include "interp/interp_state.h"

constinit yarelProcessState yarelProcess;

void yarelResetProcessState() {
    free(yarelProcess.cli_program_text);
    free(yarelProcess.last_source_text);
    const yarelHookTable hooks = yarelProcess.hooks;
    yarelProcess = yarelProcessState{};
    yarelProcess.hooks = hooks;
    yarelResetInterpLayerState();
}
