#include "bell_player.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace yarel_win {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kVoices = 8;

bool audio_started = false;
bool device_failed = false;  // not tried again until the player is shut down
SDL_AudioDeviceID device = 0;
std::string loaded_path;
std::vector<int16_t> samples;  // interleaved stereo at kRate
size_t voice_pos[kVoices];
bool voice_on[kVoices];

// Closes the device when the program ends without unloading the plug-in,
// before the sound data below it is destroyed, so that the audio thread
// never mixes from freed memory.
struct DeviceGuard {
    ~DeviceGuard() {
        if (device) {
            SDL_CloseAudioDevice(device);
            device = 0;
        }
    }
} device_guard;

void mix(void*, Uint8* stream, int len) {
    int16_t* out = (int16_t*)stream;
    const size_t n = (size_t)len / sizeof(int16_t);
    for (size_t i = 0; i < n; ++i) {
        int32_t sum = 0;
        for (int v = 0; v < kVoices; ++v) {
            if (!voice_on[v]) continue;
            if (voice_pos[v] >= samples.size()) {
                voice_on[v] = false;
                continue;
            }
            sum += samples[voice_pos[v]++];
        }
        out[i] = (int16_t)std::clamp(sum, (int32_t)INT16_MIN, (int32_t)INT16_MAX);
    }
}

bool open_device() {
    if (device) return true;
    if (device_failed) return false;
    if (!audio_started) {
        // SIGINT and SIGTERM keep ending the process: SDL would otherwise turn
        // them into quit events that nothing here waits for.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            device_failed = true;
            return false;
        }
        audio_started = true;
    }
    SDL_AudioSpec want;
    memset(&want, 0, sizeof want);
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = mix;
    SDL_AudioSpec have;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        device_failed = true;
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

}  // namespace

bool bell_load(const std::string& path) {
    if (path == loaded_path && !samples.empty()) return true;
    // The file is read first and without a device, so that a missing or
    // broken file is told apart from a machine without sound.
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) return false;
    open_device();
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
    if (device) SDL_LockAudioDevice(device);
    samples.assign((const int16_t*)work.data(), (const int16_t*)work.data() + bytes / sizeof(int16_t));
    for (bool& on : voice_on) on = false;
    if (device) SDL_UnlockAudioDevice(device);
    loaded_path = path;
    return true;
}

bool bell_audible() { return device != 0 && !samples.empty(); }

void bell_strike() {
    if (!bell_audible()) return;
    SDL_LockAudioDevice(device);
    int slot = 0;
    size_t furthest = 0;
    for (int v = 0; v < kVoices; ++v) {
        if (!voice_on[v]) {
            slot = v;
            furthest = SIZE_MAX;
            break;
        }
        if (voice_pos[v] > furthest) {
            furthest = voice_pos[v];
            slot = v;
        }
    }
    voice_on[slot] = true;
    voice_pos[slot] = 0;
    SDL_UnlockAudioDevice(device);
}

void bell_shutdown() {
    if (device) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    for (bool& on : voice_on) on = false;
    device_failed = false;
    samples.clear();
    samples.shrink_to_fit();
    loaded_path.clear();
    if (audio_started) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_started = false;
    }
}

}  // namespace yarel_win
