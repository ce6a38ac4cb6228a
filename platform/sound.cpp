// WAV playback through SDL2's audio subsystem: SDL is loaded and the
// subsystem started on first use, one device opened in the format of the
// sound it plays, fed by a callback that loops when asked. Without SDL2
// every play fails.
#ifndef _WIN32  // the Win32 layer is platform/win32/sound.cpp
#include "platform/sound.h"

#include "platform/filesystem.h"

#include "platform/sdl_library.h"

#ifdef YAREL_HAVE_SDL2

#include <cstdlib>
#include <cstring>

namespace {

struct playing_sound {
    Uint8* data = nullptr;  // the decoded samples (SDL's copy)
    Uint32 length = 0;
    Uint32 position = 0;
    bool loop = false;
    bool done = true;
};

bool audio_started = false;
bool audio_failed = false;
bool exit_hook_set = false;
SDL_AudioDeviceID device = 0;
playing_sound sound;

void audio_callback(void*, Uint8* stream, int len) {
    Uint8 silence = 0;
    int filled = 0;
    while (filled < len && !sound.done && sound.length > 0) {
        Uint32 left = sound.length - sound.position;
        Uint32 take = Uint32(len - filled) < left ? Uint32(len - filled) : left;
        std::memcpy(stream + filled, sound.data + sound.position, take);
        filled += int(take);
        sound.position += take;
        if (sound.position >= sound.length) {
            if (sound.loop) {
                sound.position = 0;
            } else {
                sound.done = true;
            }
        }
    }
    if (filled < len) std::memset(stream + filled, silence, size_t(len - filled));
}

void close_device() {
    const SdlEntryPoints* sdl = platform_sdl();
    if (!sdl) return;
    if (device) {
        sdl->CloseAudioDevice(device);
        device = 0;
    }
    if (sound.data) sdl->FreeWAV(sound.data);
    sound = playing_sound();
}

void shut_down() {
    close_device();
    if (audio_started) platform_sdl()->QuitSubSystem(SDL_INIT_AUDIO);
    audio_started = false;
}

bool start_audio() {
    if (audio_started) return true;
    if (audio_failed) return false;
    const SdlEntryPoints* sdl = platform_sdl();
    // SIGINT and SIGTERM keep ending the process: SDL would otherwise turn
    // them into quit events that nothing here waits for.
    if (sdl) sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!sdl || sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audio_failed = true;
        return false;
    }
    audio_started = true;
    if (!exit_hook_set) {
        exit_hook_set = true;
        std::atexit(shut_down);
    }
    return true;
}

bool play(SDL_RWops* source, bool loop) {
    if (!source) return false;
    const SdlEntryPoints* sdl = platform_sdl();
    if (!start_audio()) {
        sdl->RWclose(source);
        return false;
    }
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!sdl->LoadWAV_RW(source, 1, &spec, &data, &length)) return false;
    close_device();
    spec.callback = audio_callback;
    spec.userdata = nullptr;
    SDL_AudioSpec have;
    SDL_AudioDeviceID id = sdl->OpenAudioDevice(nullptr, 0, &spec, &have, 0);
    if (id == 0) {
        sdl->FreeWAV(data);
        return false;
    }
    device = id;
    sound.data = data;
    sound.length = length;
    sound.position = 0;
    sound.loop = loop;
    sound.done = length == 0;
    sdl->PauseAudioDevice(device, 0);
    return true;
}

}  // namespace

bool platform_sound_play_file(const char* path, bool loop) {
    if (!path || !*path) return false;
    // Sound files are named like every other file: either separator, and
    // the root drive "C:" in front or not.
    char native[4096];
    if (!platform_native_path(path, native, sizeof native) || !*native) return false;
    const SdlEntryPoints* sdl = platform_sdl();
    if (!sdl) return false;
    return play(sdl->RWFromFile(native, "rb"), loop);
}

bool platform_sound_play_memory(const void* data, size_t size, bool loop) {
    if (!data || size == 0 || size > 0x7fffffff) return false;
    const SdlEntryPoints* sdl = platform_sdl();
    if (!sdl) return false;
    return play(sdl->RWFromConstMem(data, int(size)), loop);
}

void platform_sound_stop() {
    if (audio_started) close_device();
}

bool platform_sound_playing() {
    if (!device) return false;
    const SdlEntryPoints* sdl = platform_sdl();
    sdl->LockAudioDevice(device);
    bool playing = !sound.done;
    sdl->UnlockAudioDevice(device);
    return playing;
}

#else

bool platform_sound_play_file(const char*, bool) { return false; }
bool platform_sound_play_memory(const void*, size_t, bool) { return false; }
void platform_sound_stop() {}
bool platform_sound_playing() { return false; }

#endif
#endif  // _WIN32
