// The one record of the drawing plug-in's state.
#include "plugin_state.h"

#ifndef _WIN32
#include <SDL.h>
#endif

namespace yarel_win {

PluginState plugin;

#ifndef _WIN32
// The program may end without unloading the plug-in: the device is closed
// before the sound data is destroyed, so that the audio thread never mixes
// from freed memory.
BellPlayerState::~BellPlayerState() {
    if (device) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
}
#endif

}  // namespace yarel_win
