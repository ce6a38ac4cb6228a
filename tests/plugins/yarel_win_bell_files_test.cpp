// The bell's sound files as every backend of the plug-in reads them (SDL's
// WAV reader, or the plug-in's own on Windows): PCM files of 8 or 16 bits,
// mono or stereo, at any usual rate are taken, with extra chunks before the
// samples; anything else is refused with "cannot play", or rung in silence
// with -nocomplain. The beats keep their count either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/kit/script_fixture.h"

namespace {

namespace fs = std::filesystem;

struct WavShape {
    const char* name;
    int bits, channels, rate;
    bool extra_chunk;  // a LIST chunk between the format and the samples
};

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += (char)(v >> (8 * i) & 0xFF);
}
void put16(std::string& out, uint16_t v) {
    out += (char)(v & 0xFF);
    out += (char)(v >> 8);
}

// A 30 ms tone of the given shape as WAV file bytes.
std::string wav_file(const WavShape& w) {
    const int frames = w.rate * 3 / 100, bytes = frames * w.channels * w.bits / 8;
    std::string data;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < w.channels; ++c) {
            const int v = (f / 10) % 2 ? 12000 : -12000;
            if (w.bits == 8) data += (char)(128 + v / 256);
            else put16(data, (uint16_t)(int16_t)v);
        }
    std::string fmt;
    put16(fmt, 1);
    put16(fmt, (uint16_t)w.channels);
    put32(fmt, (uint32_t)w.rate);
    put32(fmt, (uint32_t)(w.rate * w.channels * w.bits / 8));
    put16(fmt, (uint16_t)(w.channels * w.bits / 8));
    put16(fmt, (uint16_t)w.bits);
    std::string body = "WAVEfmt ";
    put32(body, (uint32_t)fmt.size());
    body += fmt;
    if (w.extra_chunk) {
        body += "LIST";
        put32(body, 5);
        body += std::string("INFOx", 5) + '\0';  // odd size, padded to even
    }
    body += "data";
    put32(body, (uint32_t)bytes);
    body += data;
    std::string file = "RIFF";
    put32(file, (uint32_t)body.size());
    return file + body;
}

std::string write_file(const std::string& name, const std::string& bytes) {
    const fs::path dir = fs::path(YAREL_BINARY_DIR) / "tests" / "yarel_win_bell_files_test";
    fs::create_directories(dir);
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.generic_string();
}

TEST(YarelWinBellFiles, PcmFilesAreTakenAndOthersRefused) {
    setenv("YAREL_WIN_FAST", "1", 1);
    YarelScript script;
    ASSERT_EQ(script.run("lib yarel_win").status, 0);
    const WavShape shapes[] = {
        {"mono8.wav", 8, 1, 11025, false},
        {"stereo16.wav", 16, 2, 44100, false},
        {"mono16_info.wav", 16, 1, 22050, true},
    };
    for (const WavShape& w : shapes) {
        ScriptOutcome r = script.run("gongcall 2-1 " + write_file(w.name, wav_file(w)));
        EXPECT_EQ(r.status, 0) << w.name << ": " << r.result;
        EXPECT_EQ(r.result, "3") << w.name;
    }
    struct Bad {
        const char* name;
        std::string bytes;
    };
    std::string float_wav = wav_file({"", 16, 1, 22050, false});
    float_wav[20] = 3;  // floating-point samples of 16 bits: no such format
    const Bad bad[] = {
        {"empty.wav", ""},
        {"text.wav", "this is no sound at all"},
        {"cut.wav", wav_file({"", 16, 1, 22050, false}).substr(0, 30)},
        {"float16.wav", float_wav},
    };
    for (const Bad& b : bad) {
        const std::string path = write_file(b.name, b.bytes);
        ScriptOutcome r = script.run("gongcall 1 " + path);
        EXPECT_EQ(r.status, 1) << b.name;
        EXPECT_EQ(r.result, "gongcall: cannot play '" + path + "'") << b.name;
        r = script.run("gongcall 1-1 " + path + " -nocomplain");
        EXPECT_EQ(r.status, 0) << b.name;
        EXPECT_EQ(r.result, "2") << b.name;
    }
    script.run("lib yarel_win -unload");
    unsetenv("YAREL_WIN_FAST");
}

}  // namespace
