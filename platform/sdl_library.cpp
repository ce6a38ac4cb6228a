#ifndef _WIN32  // the Win32 layer is platform/win32/sdl_library.cpp
#include "platform/sdl_library.h"

#ifdef YAREL_HAVE_SDL2
#include <dlfcn.h>

#include <memory>

#include "platform/platform_state.h"

#ifndef YAREL_SDL2_LIBRARY
#define YAREL_SDL2_LIBRARY "libSDL2-2.0.so.0"
#endif

namespace {

template <typename F>
bool find(void* library, const char* name, F* out) {
    *out = reinterpret_cast<F>(dlsym(library, name));
    return *out != nullptr;
}

bool load(SdlEntryPoints* sdl) {
    // The library the build found, else whatever the system's search finds
    // under the usual name.
    void* library = dlopen(YAREL_SDL2_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (!library) library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return false;
    bool ok = find(library, "SDL_WasInit", &sdl->WasInit) &&
              find(library, "SDL_InitSubSystem", &sdl->InitSubSystem) &&
              find(library, "SDL_QuitSubSystem", &sdl->QuitSubSystem) && find(library, "SDL_Quit", &sdl->Quit) &&
              find(library, "SDL_GetDesktopDisplayMode", &sdl->GetDesktopDisplayMode) &&
              find(library, "SDL_OpenAudioDevice", &sdl->OpenAudioDevice) &&
              find(library, "SDL_CloseAudioDevice", &sdl->CloseAudioDevice) &&
              find(library, "SDL_PauseAudioDevice", &sdl->PauseAudioDevice) &&
              find(library, "SDL_LockAudioDevice", &sdl->LockAudioDevice) &&
              find(library, "SDL_UnlockAudioDevice", &sdl->UnlockAudioDevice) &&
              find(library, "SDL_LoadWAV_RW", &sdl->LoadWAV_RW) && find(library, "SDL_FreeWAV", &sdl->FreeWAV) &&
              find(library, "SDL_RWFromFile", &sdl->RWFromFile) &&
              find(library, "SDL_RWFromConstMem", &sdl->RWFromConstMem) &&
              find(library, "SDL_RWclose", &sdl->RWclose) && find(library, "SDL_SetHint", &sdl->SetHint);
    // The library stays loaded for the rest of the run (SDL keeps threads
    // and exit handlers of its own).
    return ok;
}

}  // namespace

const SdlEntryPoints* platform_sdl() {
    platform_state_record& s = platform_state;
    if (s.sdl_loaded < 0) {
        s.sdl = std::make_shared<SdlEntryPoints>();
        s.sdl_loaded = load(s.sdl.get()) ? 1 : 0;
    }
    return s.sdl_loaded ? s.sdl.get() : nullptr;
}
#endif
#endif  // _WIN32
