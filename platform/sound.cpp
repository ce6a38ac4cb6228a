// WAV playback through SDL2's audio subsystem: SDL is loaded and the
// subsystem started on first use, one device opened in the format of the
// sound it plays (by a helper thread, so that no caller waits for it), fed
// by a callback that loops when asked. Without SDL2 every play fails.
#ifndef _WIN32  // the Win32 layer is platform/win32/sound.cpp
#include "platform/sound.h"

#include "platform/filesystem.h"

#include "platform/sdl_library.h"

#ifdef YAREL_HAVE_SDL2

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/platform_state.h"

namespace {

struct playing_sound {
    Uint8* data = nullptr;  // the decoded samples (SDL's copy)
    Uint32 length = 0;
    Uint32 position = 0;
    bool loop = false;
    bool done = true;
    SDL_AudioSpec spec{};
};

}  // namespace

// Opening and closing an audio device can take a good part of a second
// (a sound server's connection is made and torn down), so a helper thread
// does both while the caller goes on: a play or a stop is a request handed
// over, and the device is closed as soon as its sound has ended, so that
// nothing runs while no sound plays.
struct platform_sound_record {
    bool audio_started = false;
    bool audio_failed = false;
    bool exit_hook_set = false;
    std::mutex lock;
    std::condition_variable wake;
    std::thread worker;
    bool worker_running = false;
    bool quit = false;
    // The request the worker has not taken yet: a sound to start (new_sound
    // with data) or a stop.
    bool stop_asked = false;
    playing_sound new_sound;
    bool playing = false;  // from the play request until the sound ends or is stopped
    // Owned by the worker; the device's callback reads and moves `sound`.
    SDL_AudioDeviceID device = 0;
    playing_sound sound;
};

namespace {

using sound_state = platform_sound_record;

// The player of the platform record, made on first use (on the main
// thread, before the worker or the device's callback can ask for it).
sound_state& state() {
    if (!platform_state.sound) platform_state.sound = std::make_shared<sound_state>();
    return *platform_state.sound;
}

// ALSA writes its own diagnostics to standard error when it finds no sound
// card; the console shows only the program's own texts.
extern "C" void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD);
    if (!alsa) alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(quiet_alsa);
    // The library stays loaded: the handler is kept there.
}

void audio_callback(void*, Uint8* stream, int len) {
    playing_sound& sound = state().sound;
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
    if (filled < len) std::memset(stream + filled, 0, size_t(len - filled));
}

// Worker only: closes the device and frees its sound.
void close_device(sound_state& s) {
    const SdlEntryPoints* sdl = platform_sdl();
    if (s.device) {
        sdl->CloseAudioDevice(s.device);
        s.device = 0;
    }
    if (s.sound.data) sdl->FreeWAV(s.sound.data);
    s.sound = playing_sound();
}

// Worker only: opens a device in the sound's own format and starts it.
void open_device(sound_state& s, playing_sound next) {
    const SdlEntryPoints* sdl = platform_sdl();
    close_device(s);
    silence_alsa();
    next.spec.callback = audio_callback;
    next.spec.userdata = nullptr;
    SDL_AudioSpec have;
    SDL_AudioDeviceID id = sdl->OpenAudioDevice(nullptr, 0, &next.spec, &have, 0);
    if (id == 0) {
        sdl->FreeWAV(next.data);
        return;
    }
    s.sound = next;
    s.sound.position = 0;
    s.sound.done = next.length == 0;
    s.device = id;
    sdl->PauseAudioDevice(id, 0);
}

bool sound_ended(sound_state& s) {
    if (!s.device) return true;
    const SdlEntryPoints* sdl = platform_sdl();
    sdl->LockAudioDevice(s.device);
    const bool done = s.sound.done;
    sdl->UnlockAudioDevice(s.device);
    return done;
}

void work() {
    sound_state& s = state();
    std::unique_lock<std::mutex> held(s.lock);
    for (;;) {
        // While a sound plays its end is looked for now and then.
        if (s.device) s.wake.wait_for(held, std::chrono::milliseconds(50));
        else s.wake.wait(held, [&] { return s.quit || s.stop_asked || s.new_sound.data; });
        if (s.quit) break;
        const bool stop = s.stop_asked;
        playing_sound next = s.new_sound;
        s.stop_asked = false;
        s.new_sound = playing_sound();
        held.unlock();
        if (next.data) open_device(s, next);
        else if (stop) close_device(s);
        else if (s.device && sound_ended(s)) close_device(s);
        held.lock();
        if (!s.device && !s.new_sound.data) s.playing = false;
    }
    held.unlock();
    close_device(s);
}

void shut_down() {
    sound_state& s = state();
    if (s.worker_running) {
        {
            std::lock_guard<std::mutex> hold(s.lock);
            s.quit = true;
            if (s.new_sound.data) platform_sdl()->FreeWAV(s.new_sound.data);
            s.new_sound = playing_sound();
        }
        s.wake.notify_one();
        s.worker.join();
        s.worker_running = false;
    }
    if (s.audio_started) platform_sdl()->QuitSubSystem(SDL_INIT_AUDIO);
    s.audio_started = false;
}

bool start_audio() {
    sound_state& s = state();
    if (s.audio_started) return true;
    if (s.audio_failed) return false;
    const SdlEntryPoints* sdl = platform_sdl();
    // SIGINT and SIGTERM keep ending the process: SDL would otherwise turn
    // them into quit events that nothing here waits for.
    if (sdl) sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    silence_alsa();
    if (!sdl || sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        s.audio_failed = true;
        return false;
    }
    s.audio_started = true;
    s.quit = false;
    s.worker = std::thread(work);
    s.worker_running = true;
    if (!s.exit_hook_set) {
        s.exit_hook_set = true;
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
    playing_sound next;
    if (!sdl->LoadWAV_RW(source, 1, &next.spec, &next.data, &next.length)) return false;
    next.loop = loop;
    sound_state& s = state();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.new_sound.data) sdl->FreeWAV(s.new_sound.data);
        s.new_sound = next;
        s.stop_asked = false;
        s.playing = next.length > 0;
    }
    s.wake.notify_one();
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
    sound_state& s = state();
    if (!s.worker_running) return;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.new_sound.data) platform_sdl()->FreeWAV(s.new_sound.data);
        s.new_sound = playing_sound();
        s.stop_asked = true;
        s.playing = false;
    }
    s.wake.notify_one();
}

bool platform_sound_playing() {
    sound_state& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.playing;
}

void platform_sound_shutdown() {
    if (platform_state.sound) shut_down();
}

#else

bool platform_sound_play_file(const char*, bool) { return false; }
bool platform_sound_play_memory(const void*, size_t, bool) { return false; }
void platform_sound_stop() {}
bool platform_sound_playing() { return false; }
void platform_sound_shutdown() {}

#endif
#endif  // _WIN32
