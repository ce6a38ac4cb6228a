// WAV playback through winmm's PlaySoundA, looked up by name on every use
// (a system without winmm plays nothing). The system plays one sound at a
// time; a sound held in memory is copied into the platform record, which
// keeps it until the next sound starts, and its length is read from its
// header so that the playing test can answer.
#include "platform/sound.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platform_state.h"
#include "platform/win32/win32_util.h"

namespace {

typedef BOOL(WINAPI* PlaySoundFn)(LPCSTR, HMODULE, DWORD);

using playback_record = platform_win32_playback_record;

playback_record& playback() { return platform_state.playback; }

PlaySoundFn play_sound() { return reinterpret_cast<PlaySoundFn>(platform_win32_entry("winmm.dll", "PlaySoundA")); }

uint32_t read32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Length in ms of a RIFF WAVE image, 0 when the header is not one.
DWORD wave_length_ms(const unsigned char* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return 0;
    uint32_t byte_rate = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        uint32_t chunk = read32(data + at + 4);
        if (std::memcmp(data + at, "fmt ", 4) == 0 && at + 8 + 12 <= size) byte_rate = read32(data + at + 8 + 8);
        if (std::memcmp(data + at, "data", 4) == 0) {
            if (byte_rate == 0) return 0;
            return DWORD(uint64_t(chunk) * 1000 / byte_rate);
        }
        at += 8 + chunk + (chunk & 1);
    }
    return 0;
}

bool start(const std::vector<char>& image, bool loop) {
    PlaySoundFn fn = play_sound();
    if (!fn) return false;
    DWORD length = wave_length_ms(reinterpret_cast<const unsigned char*>(image.data()), image.size());
    if (length == 0 && !loop) return false;
    playback_record& r = playback();
    fn(nullptr, nullptr, 0);  // the old sound ends before its image goes
    r.image = image;
    DWORD flags = SND_MEMORY | SND_ASYNC | SND_NODEFAULT | (loop ? SND_LOOP : 0);
    if (!fn(r.image.data(), nullptr, flags)) {
        r.active = false;
        return false;
    }
    r.started = GetTickCount();
    r.length_ms = length;
    r.looping = loop;
    r.active = true;
    return true;
}

}  // namespace

bool platform_sound_play_file(const char* path, bool loop) {
    if (!path || !*path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::vector<char> image;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) image.insert(image.end(), buffer, buffer + n);
    std::fclose(f);
    return start(image, loop);
}

bool platform_sound_play_memory(const void* data, size_t size, bool loop) {
    if (!data || size == 0) return false;
    const char* p = static_cast<const char*>(data);
    return start(std::vector<char>(p, p + size), loop);
}

void platform_sound_stop() {
    PlaySoundFn fn = play_sound();
    if (fn) fn(nullptr, nullptr, 0);
    playback().active = false;
}

bool platform_sound_playing() {
    playback_record& r = playback();
    if (!r.active) return false;
    if (r.looping) return true;
    if (GetTickCount() - r.started >= r.length_ms) r.active = false;
    return r.active;
}
