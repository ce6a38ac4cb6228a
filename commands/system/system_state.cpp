// The one record of the system command families' state.
#include "commands/system/system_state.h"

#include <cstdlib>

#include "support/windows_services.h"

yarelSystemStateRecord yarelSystemState;

void yarelResetSystemState() {
    yarelSystemState.streams.close_all();
    yarelPluginCloseAll();
    if (yarelSystemState.held_wav_image) {
        stop_sound();
        free(yarelSystemState.held_wav_image);
    }
    yarelSystemState = yarelSystemStateRecord{};
}
