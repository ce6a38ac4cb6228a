// Asynchronous WAV playback through the audio service, checked with the
// disk audio driver: the samples of the sound must reach its output file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/pseudo_terminal.h"
#include "platform/sound.h"
#include "platform/system_info.h"
#include "support/windows_services.h"

namespace {

// WAV files store numbers with the low byte first, whatever the machine's own order: the rate
// 22050, or 0x5622, is written as 22 56 00 00.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}

// A mono 16-bit WAV image of the given samples.
std::string wav_image(const std::vector<int16_t>& samples, uint32_t rate) {
    std::string data;
    for (int16_t v : samples) put16(data, uint16_t(v));
    std::string w = "RIFF";
    // This size counts what follows the first eight bytes: 36 bytes of the 44-byte header plus the
    // samples. For 4000 samples of two bytes it is 8036.
    put32(w, uint32_t(36 + data.size()));
    w += "WAVEfmt ";
    put32(w, 16);
    put16(w, 1);  // PCM
    put16(w, 1);  // mono
    put32(w, rate);
    // The bytes per second are the rate times two, because one mono sample takes two bytes. The
    // block size and the sample width written next must agree with this.
    put32(w, rate * 2);
    put16(w, 2);
    put16(w, 16);
    w += "data";
    put32(w, uint32_t(data.size()));
    return w + data;
}

// Samples no silence or other sound contains: a rising ramp.
std::vector<int16_t> ramp(size_t n, int16_t start) {
    std::vector<int16_t> s(n);
    // The steps are 7 apart and start over after 20000: index 2857 adds 19999 and index 2858 adds
    // 6. The start value must leave room for this within 16 bits.
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(start + int16_t(i * 7 % 20000));
    return s;
}

// Gives the samples as they appear in the output file, for searching there. The range must lie
// within the list, as no bounds are checked.
std::string sample_bytes(const std::vector<int16_t>& s, size_t from, size_t count) {
    std::string out;
    for (size_t i = from; i < from + count; ++i) put16(out, uint16_t(s[i]));
    return out;
}

// Sends the sound to a file by way of SDL's disk driver, so that the tests can search for the
// samples in what was played. The driver and the file are chosen through environment variables,
// which must be set before a sound starts.
class SoundPlayback : public ::testing::Test {
protected:
    std::string output;
    void SetUp() override {
#ifndef YAREL_HAVE_SDL2
        GTEST_SKIP() << "built without the audio service";
#endif
        // The process number and the test name keep the output files of parallel runs and of
        // different tests apart.
        output = (std::filesystem::temp_directory_path() /
                  ("sound_playback_test_" + std::to_string(platform_process_id()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw"))
                     .string();
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    void TearDown() override {
        // Playback is stopped first, so that the file is no longer being written when it is
        // removed.
        platform_sound_stop();
        std::remove(output.c_str());
    }
    // Waits (bounded) until the sound is over.
    void wait_until_done(int max_ms) {
        // Looks every 20 milliseconds and gives up after the limit, so a sound that hangs cannot
        // block the tests. It reports nothing, and callers that care must ask again whether the
        // sound is still playing.
        for (int waited = 0; platform_sound_playing() && waited < max_ms; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST_F(SoundPlayback, ImagePlaysItsSamplesOnce) {
    std::vector<int16_t> samples = ramp(4000, 100);
    std::string image = wav_image(samples, 22050);
    // The second argument asks for looping and the third says that the first is a file name. Here
    // both are 0: an image in memory, played once.
    ASSERT_EQ(play_wave(image.data(), 0, 0), 1);
    image.assign(image.size(), 0);  // the player keeps its own copy
    wait_until_done(5000);
    EXPECT_FALSE(platform_sound_playing());
    platform_sound_stop();
    std::string written = read_whole_file(output.c_str());
    std::string all = sample_bytes(samples, 0, samples.size());
    size_t at = written.find(all);
    ASSERT_NE(at, std::string::npos) << "the whole sound must reach the device";
    // The second search starts one byte after the first match, so any further copy of the sound is
    // found.
    EXPECT_EQ(written.find(all, at + 1), std::string::npos) << "played once";
}

TEST_F(SoundPlayback, FileLoopsUntilStopped) {
    std::vector<int16_t> samples = ramp(1500, -3000);
    // The sound file has a name of its own, which the fixture does not know, so the test removes
    // it at the end.
    std::string path = output + ".wav";
    std::string image = wav_image(samples, 22050);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    ASSERT_EQ(play_wave(path.c_str(), 1, 1), 1);
    // The 1500 samples last about 68 milliseconds at this rate, so there is time for several
    // rounds, and a sound that did not loop would long be over.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(platform_sound_playing());
    EXPECT_EQ(stop_sound(), 0);
    // Stopping takes effect before the call returns, so no waiting is needed here.
    EXPECT_FALSE(platform_sound_playing());
    std::string written = read_whole_file(output.c_str());
    std::string all = sample_bytes(samples, 0, samples.size());
    size_t first = written.find(all);
    ASSERT_NE(first, std::string::npos);
    // The search goes on behind the first full copy, so the second match is a separate round of
    // the loop.
    EXPECT_NE(written.find(all, first + all.size()), std::string::npos) << "a loop plays the sound again";
    std::remove(path.c_str());
}

TEST_F(SoundPlayback, FileNamesTakeEitherSeparatorAndTheRootDrive) {
    std::vector<int16_t> samples = ramp(800, 500);
    std::string path = output + ".wav";
    std::string image = wav_image(samples, 22050);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    std::string backslashed = path;
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    struct Case {
        std::string name;
        // The expected answer is 1 when the sound starts. The last case names a drive that does
        // not exist and must give 0.
        int16_t started;
    } cases[] = {{backslashed, 1}, {"C:" + path, 1}, {"c:" + backslashed, 1}, {"q:" + path, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(play_wave(c.name.c_str(), 0, 1), c.started) << c.name;
        // Each sound is finished and stopped before the next name is tried, so an earlier one
        // cannot hide a failure to start.
        wait_until_done(5000);
        platform_sound_stop();
    }
    std::string written = read_whole_file(output.c_str());
    EXPECT_NE(written.find(sample_bytes(samples, 0, samples.size())), std::string::npos);
    std::remove(path.c_str());
}

TEST_F(SoundPlayback, UnusableSoundsDoNotStart) {
    // A missing file is reported by the return value 0, and nothing may be playing afterwards.
    EXPECT_EQ(play_wave((output + ".missing.wav").c_str(), 0, 1), 0);
    std::string broken = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    EXPECT_EQ(play_wave_image(broken.data(), uint32_t(broken.size()), 0), 0);
    EXPECT_FALSE(platform_sound_playing());
}

}  // namespace
