// SDL2, loaded when a service first needs it. Only the display-size query
// and sound playback use SDL in the program itself (the drawing plug-in
// links it on its own), so the program does not link SDL: a run that never
// asks for either starts without loading SDL and the libraries under it.
// The entry points are looked up once, by name, in the shared library the
// build found; the plug-in, when loaded, uses the same library, so both see
// one SDL.
#pragma once

#ifdef YAREL_HAVE_SDL2
#include <SDL.h>

struct SdlEntryPoints {
    decltype(&SDL_WasInit) WasInit;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_Quit) Quit;
    decltype(&SDL_GetDesktopDisplayMode) GetDesktopDisplayMode;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_LockAudioDevice) LockAudioDevice;
    decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice;
    decltype(&SDL_LoadWAV_RW) LoadWAV_RW;
    decltype(&SDL_FreeWAV) FreeWAV;
    decltype(&SDL_RWFromFile) RWFromFile;
    decltype(&SDL_RWFromConstMem) RWFromConstMem;
    decltype(&SDL_RWclose) RWclose;
    decltype(&SDL_SetHint) SetHint;
};

// The entry points, loading SDL on the first call; null when the library or
// one of them cannot be found (the services then fail as without SDL).
const SdlEntryPoints* platform_sdl();
#endif
