// The bell of `gongcall` on Windows: the beat's WAV sound (PCM, 8 or 16
// bits, mono or stereo, any rate) is read once, and each strike plays it on
// one of a few waveOut streams of winmm, so a beat rings out while the next
// begins; the system mixes the streams. A strike when every stream still
// rings restarts the one that began first. The streams are open only while
// the bell rings (the first load opens them once to learn whether there is
// a device). Without an audio device the strikes are silent and the caller
// keeps its timing.
#include "bell_player.h"
#include "plugin_state.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace yarel_win {

constexpr int kVoices = 8;

// One waveOut stream.
struct Voice {
    HWAVEOUT out = nullptr;
    WAVEHDR header = {};
    bool prepared = false;
    DWORD started = 0;  // tick of the last strike on this stream
};

// The bell's sound and streams, held by the plug-in's record.
struct WaveBell {
    std::string loaded_path;
    std::vector<int16_t> samples;  // interleaved, at the file's rate and channels
    int rate = 0;
    int channels = 0;
    bool device_failed = false;  // not tried again until the player is shut down
    bool has_device = false;     // a device could be opened for the loaded sound
    bool device_open = false;
    int device_rate = 0, device_channels = 0;
    Voice voices[kVoices];

    void reset() {
        loaded_path.clear();
        samples.clear();
        samples.shrink_to_fit();
        rate = channels = 0;
        device_failed = has_device = device_open = false;
        device_rate = device_channels = 0;
        for (Voice& v : voices) v = Voice();
    }
};

namespace {

// The bell of the plug-in's record, made on first use.
WaveBell& wave_bell() {
    if (!plugin.wave_bell) plugin.wave_bell = std::make_shared<WaveBell>();
    return *plugin.wave_bell;
}

uint32_t le32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t le16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

bool read_file(const std::string& path, std::vector<uint8_t>& data) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) {
        data.insert(data.end(), block, block + n);
        if (data.size() > (64u << 20)) break;  // no bell sound is that long
    }
    const bool ok = !ferror(f) && data.size() <= (64u << 20);
    fclose(f);
    return ok;
}

// Reads a PCM WAV file into 16-bit samples; false for anything else.
bool parse_wav(const std::vector<uint8_t>& d, std::vector<int16_t>& out, int& rate, int& channels) {
    if (d.size() < 12 || memcmp(d.data(), "RIFF", 4) != 0 || memcmp(d.data() + 8, "WAVE", 4) != 0) return false;
    int format = 0, bits = 0;
    rate = channels = 0;
    const uint8_t* samples = nullptr;
    size_t sample_bytes = 0;
    for (size_t at = 12; at + 8 <= d.size();) {
        const uint8_t* chunk = d.data() + at;
        const size_t size = le32(chunk + 4);
        const size_t room = d.size() - at - 8;
        const size_t have = size < room ? size : room;
        if (memcmp(chunk, "fmt ", 4) == 0 && have >= 16) {
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = (int)le32(chunk + 12);
            bits = le16(chunk + 22);
            // WAVE_FORMAT_EXTENSIBLE: the format is the sub-format's first word.
            if (format == 0xFFFE && have >= 40) format = le16(chunk + 32);
        } else if (memcmp(chunk, "data", 4) == 0) {
            samples = chunk + 8;
            sample_bytes = have;
        }
        if (size > room) break;
        at += 8 + size + (size & 1);
    }
    if (format != 1 || !samples || (bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate < 1000 ||
        rate > 192000)
        return false;
    out.clear();
    if (bits == 8) {
        out.resize(sample_bytes);
        for (size_t i = 0; i < sample_bytes; ++i) out[i] = (int16_t)(((int)samples[i] - 128) << 8);
    } else {
        out.resize(sample_bytes / 2);
        for (size_t i = 0; i < out.size(); ++i) out[i] = (int16_t)le16(samples + 2 * i);
    }
    // Whole frames only.
    out.resize(out.size() - out.size() % (size_t)channels);
    return !out.empty();
}

void release_voice(Voice& v) {
    if (!v.out) return;
    waveOutReset(v.out);
    if (v.prepared) waveOutUnprepareHeader(v.out, &v.header, sizeof v.header);
    waveOutClose(v.out);
    v = Voice();
}

void close_device() {
    WaveBell& bell = wave_bell();
    for (Voice& v : bell.voices) release_voice(v);
    bell.device_open = false;
}

// Opens the streams in the loaded sound's format (again when it changed).
bool open_device() {
    WaveBell& bell = wave_bell();
    if (bell.device_open && bell.device_rate == bell.rate && bell.device_channels == bell.channels) return true;
    close_device();
    if (bell.device_failed) return false;
    WAVEFORMATEX fmt = {};
    fmt.wFormatTag = WAVE_FORMAT_PCM;
    fmt.nChannels = (WORD)bell.channels;
    fmt.nSamplesPerSec = (DWORD)bell.rate;
    fmt.wBitsPerSample = 16;
    fmt.nBlockAlign = (WORD)(bell.channels * 2);
    fmt.nAvgBytesPerSec = fmt.nSamplesPerSec * fmt.nBlockAlign;
    for (Voice& v : bell.voices) {
        if (waveOutOpen(&v.out, WAVE_MAPPER, &fmt, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            v.out = nullptr;
            close_device();
            bell.device_failed = true;
            return false;
        }
    }
    bell.device_open = true;
    bell.device_rate = bell.rate;
    bell.device_channels = bell.channels;
    return true;
}

}  // namespace

bool bell_load(const std::string& path) {
    WaveBell& bell = wave_bell();
    if (path == bell.loaded_path && !bell.samples.empty()) return true;
    // The file is read first and without a device, so that a missing or
    // broken file is told apart from a machine without sound.
    std::vector<uint8_t> data;
    std::vector<int16_t> samples;
    int rate = 0, channels = 0;
    if (!read_file(path, data) || !parse_wav(data, samples, rate, channels)) return false;
    // A bell still ringing with the old sound stops.
    close_device();
    bell.samples.swap(samples);
    bell.rate = rate;
    bell.channels = channels;
    bell.loaded_path = path;
    if (!bell.has_device) {
        bell.has_device = open_device();
        close_device();
    }
    return true;
}

bool bell_audible() {
    const WaveBell& bell = wave_bell();
    return bell.has_device && !bell.samples.empty();
}

void bell_strike() {
    if (!bell_audible() || !open_device()) return;
    WaveBell& bell = wave_bell();
    Voice* slot = nullptr;
    for (Voice& v : bell.voices)
        if (!v.prepared || (v.header.dwFlags & WHDR_DONE)) {
            slot = &v;
            break;
        }
    if (!slot) {
        slot = &bell.voices[0];
        for (Voice& v : bell.voices)
            if ((LONG)(v.started - slot->started) < 0) slot = &v;
    }
    Voice& v = *slot;
    if (v.prepared) {
        waveOutReset(v.out);
        waveOutUnprepareHeader(v.out, &v.header, sizeof v.header);
        v.prepared = false;
    }
    v.header = WAVEHDR();
    v.header.lpData = reinterpret_cast<LPSTR>(bell.samples.data());
    v.header.dwBufferLength = (DWORD)(bell.samples.size() * sizeof(int16_t));
    if (waveOutPrepareHeader(v.out, &v.header, sizeof v.header) != MMSYSERR_NOERROR) return;
    v.prepared = true;
    v.started = GetTickCount();
    waveOutWrite(v.out, &v.header, sizeof v.header);
}

void bell_idle() {
    WaveBell& bell = wave_bell();
    if (!bell.device_open) return;
    for (const Voice& v : bell.voices)
        if (v.prepared && !(v.header.dwFlags & WHDR_DONE)) return;
    close_device();
}

void bell_shutdown() {
    if (!plugin.wave_bell) return;
    close_device();
    plugin.wave_bell->reset();
}

}  // namespace yarel_win
