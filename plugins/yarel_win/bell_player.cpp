#include "bell_player.h"

#include "plugin_state.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace yarel_win {

namespace {

#ifndef _WIN32
// ALSA writes its own diagnostics to standard error when it finds no sound
// card; the console shows only the program's own texts. The handler lives
// in this library, so it is taken back before the library is unloaded.
extern "C" void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void set_alsa_handler(AlsaHandler handler) {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL | (handler ? 0 : RTLD_NOLOAD));
    if (!alsa) return;
    auto set = reinterpret_cast<int (*)(AlsaHandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(handler);
    // The library stays loaded while the handler is set (it must not be
    // dropped and loaded afresh, forgetting it); taking it back lets it go.
    if (!handler) dlclose(alsa);
}
#else
using AlsaHandler = void*;
void set_alsa_handler(AlsaHandler) {}
void* const quiet_alsa = nullptr;
#endif

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kVoices = kBellVoices;

// Everything the player holds, in the plug-in record (reset by
// bell_shutdown).
using Player = BellPlayerState;
Player& player = plugin.bell;

// Strikes overlap and add up: a limiter keeps the sum inside the sample
// range without clipping. The gain drops at once to what the loudest
// sample needs and comes back to 1 over about a fifth of a second, so a
// strike alone (whose peak stays below the threshold) is played unchanged.
constexpr int32_t kLimit = 30000;
constexpr float kRelease = 1.0f / (kRate * kChannels / 5);
// The device stays open this long after the bell fell silent, so that the
// beats of one code (groups part by less than a second) share one opening.
constexpr Uint32 kLingerMs = 2500;

void mix(void*, Uint8* stream, int len) {
    int16_t* out = (int16_t*)stream;
    const size_t n = (size_t)len / sizeof(int16_t);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        int32_t sum = 0;
        for (int v = 0; v < kVoices; ++v) {
            if (!player.voice_on[v]) continue;
            if (player.voice_pos[v] >= player.samples.size()) {
                player.voice_on[v] = false;
                continue;
            }
            sum += player.samples[player.voice_pos[v]++];
            any = true;
        }
        const int32_t magnitude = sum < 0 ? -sum : sum;
        if (magnitude * player.gain > kLimit) player.gain = (float)kLimit / (float)magnitude;
        out[i] = (int16_t)std::clamp((int32_t)std::lround(sum * player.gain), -kLimit, kLimit);
        player.gain = std::min(1.0f, player.gain + kRelease);
    }
    player.ringing = any;
}

bool open_device() {
    if (player.device) return true;
    if (player.device_failed) return false;
    set_alsa_handler(quiet_alsa);
    if (!player.audio_started) {
        // SIGINT and SIGTERM keep ending the process: SDL would otherwise turn
        // them into quit events that nothing here waits for.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            player.device_failed = true;
            return false;
        }
        player.audio_started = true;
    }
    SDL_AudioSpec want;
    memset(&want, 0, sizeof want);
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = mix;
    SDL_AudioSpec have;
    player.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!player.device) {
        player.device_failed = true;
        return false;
    }
    player.gain = 1.0f;
    player.ringing = false;
    // The device starts playing at the first strike.
    return true;
}

void close_device() {
    if (player.device) {
        SDL_CloseAudioDevice(player.device);
        player.device = 0;
    }
    for (bool& on : player.voice_on) on = false;
    player.playing = false;
    player.silent_since = 0;
}

}  // namespace

bool bell_load(const std::string& path) {
    if (path == player.loaded_path && !player.samples.empty()) return true;
    // The file is read first and without a device, so that a missing or
    // broken file is told apart from a machine without sound.
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) return false;
    // The first time, the device is opened to learn whether there is one,
    // and closed again until a strike needs it.
    if (!player.has_device) {
        player.has_device = open_device();
        close_device();
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kChannels, kRate) < 0) {
        SDL_FreeWAV(buffer);
        return false;
    }
    std::vector<Uint8> work((size_t)length * (cvt.len_mult > 0 ? cvt.len_mult : 1) + 16);
    memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = (int)length;
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
    const size_t bytes = cvt.needed ? (size_t)cvt.len_cvt : (size_t)length;
    // A bell still ringing with the old sound stops.
    if (player.device) SDL_LockAudioDevice(player.device);
    for (bool& on : player.voice_on) on = false;
    player.samples.assign((const int16_t*)work.data(), (const int16_t*)work.data() + bytes / sizeof(int16_t));
    if (player.device) SDL_UnlockAudioDevice(player.device);
    player.loaded_path = path;
    return true;
}

bool bell_audible() { return player.has_device && !player.samples.empty(); }

void bell_strike() {
    if (!bell_audible() || !open_device()) return;
    SDL_LockAudioDevice(player.device);
    int slot = 0;
    size_t furthest = 0;
    for (int v = 0; v < kVoices; ++v) {
        if (!player.voice_on[v]) {
            slot = v;
            furthest = SIZE_MAX;
            break;
        }
        if (player.voice_pos[v] > furthest) {
            furthest = player.voice_pos[v];
            slot = v;
        }
    }
    player.voice_on[slot] = true;
    player.voice_pos[slot] = 0;
    player.ringing = true;
    player.silent_since = 0;
    SDL_UnlockAudioDevice(player.device);
    if (!player.playing) {
        SDL_PauseAudioDevice(player.device, 0);
        player.playing = true;
    }
}

void bell_idle() {
    if (!player.device) return;
    SDL_LockAudioDevice(player.device);
    const bool done = !player.ringing;
    SDL_UnlockAudioDevice(player.device);
    if (!done) {
        player.silent_since = 0;
        return;
    }
    const Uint32 now = std::max<Uint32>(1, SDL_GetTicks());
    if (!player.silent_since) player.silent_since = now;
    else if (now - player.silent_since >= kLingerMs) close_device();
}

void bell_shutdown() {
    close_device();
    if (player.audio_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    player = Player();
    set_alsa_handler(nullptr);
}

}  // namespace yarel_win
