// Makes the simulation's sounds: 16-bit PCM mono WAV files written into the
// folder given as the only argument, under the names the simulation looks
// for. Every sound is synthesised here from fixed recipes (no recordings),
// and the noise comes from a fixed generator, so the files are the same on
// every build.
//
//   ding.wav                  Wrenborough bell: one struck beat, ~0.7 s decay
//   ting.wav                  Dunmarrow bell: the same shape, higher
//   lever-reverse.wav         a lever pulled: catch click, rod rumble, thud
//   lever-normal.wav          a lever put back: rumble, thud, catch click
//   annunciator.wav           the Tarrold crossing alarm: a warbling buzzer
//   circuit-dunmarrow-jc.wav  the Dunmarrow circuit telephone: ring bursts
//   circuit-wystane.wav       the Wystane circuit telephone: another ring
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

Samples silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0); }

// A fixed pseudo-random sequence in [-1, 1].
class Noise {
public:
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    uint32_t state_ = 0x5EED1986u;
};

// Adds source into target from sample `at` on.
void mix(Samples& target, const Samples& source, size_t at, double gain = 1.0) {
    if (target.size() < at + source.size()) target.resize(at + source.size(), 0.0);
    for (size_t i = 0; i < source.size(); ++i) target[at + i] += source[i] * gain;
}

// A struck bell: inharmonic partials, each with a sharp attack and its own
// exponential decay (the higher ones die away first).
Samples bell(double fundamental, double seconds) {
    struct Partial {
        double ratio, level, decay;  // decay: time constant in seconds
    };
    const Partial partials[] = {
        {0.5, 0.30, 0.45}, {1.0, 1.00, 0.28}, {1.19, 0.45, 0.20}, {1.5, 0.35, 0.16},
        {2.0, 0.40, 0.12}, {2.51, 0.22, 0.08}, {3.01, 0.15, 0.06}, {4.1, 0.08, 0.04},
    };
    Samples out = silence(seconds);
    Noise noise;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.002);
        double v = 0.0;
        for (const Partial& p : partials) v += p.level * std::exp(-t / p.decay) * std::sin(2 * kPi * fundamental * p.ratio * t);
        // The hammer's strike: a few milliseconds of noise.
        v += 0.25 * std::exp(-t / 0.004) * noise.next();
        out[i] = 0.5 * attack * v;
    }
    return out;
}

// A short click: a burst of noise with a quick decay, thinned towards the top.
Samples click(double level, double decay) {
    Samples out = silence(decay * 8);
    Noise noise;
    double previous = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double n = noise.next();
        out[i] = level * std::exp(-t / decay) * (n - 0.6 * previous);
        previous = n;
    }
    return out;
}

// The rod running in its guides: low, rough noise that swells and fades.
Samples rumble(double seconds, double level) {
    Samples out = silence(seconds);
    Noise noise;
    double low = 0.0, lower = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        low += 0.05 * (noise.next() - low);
        lower += 0.02 * (low - lower);
        const double swell = std::sin(kPi * t / seconds);
        const double judder = 0.7 + 0.3 * std::sin(2 * kPi * 11 * t);
        out[i] = level * swell * judder * (6.0 * lower + 0.3 * std::sin(2 * kPi * 70 * t));
    }
    return out;
}

// The lever coming to rest: a low, quickly damped knock.
Samples thud(double level) {
    Samples out = silence(0.35);
    Noise noise;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double body = std::sin(2 * kPi * (55 + 40 * std::exp(-t / 0.03)) * t);
        out[i] = level * std::exp(-t / 0.07) * (body + 0.2 * std::exp(-t / 0.01) * noise.next());
    }
    return out;
}

Samples lever_reverse() {
    Samples out = silence(1.6);
    mix(out, click(0.8, 0.004), static_cast<size_t>(0.02 * kRate));
    mix(out, click(0.5, 0.003), static_cast<size_t>(0.09 * kRate));
    mix(out, rumble(1.0, 0.6), static_cast<size_t>(0.12 * kRate));
    mix(out, thud(0.9), static_cast<size_t>(1.15 * kRate));
    return out;
}

Samples lever_normal() {
    Samples out = silence(1.9);
    mix(out, rumble(1.2, 0.55), static_cast<size_t>(0.05 * kRate));
    mix(out, thud(0.85), static_cast<size_t>(1.25 * kRate));
    mix(out, click(0.7, 0.004), static_cast<size_t>(1.45 * kRate));
    mix(out, click(0.4, 0.003), static_cast<size_t>(1.52 * kRate));
    return out;
}

// A buzzer whose pitch warbles between two notes.
Samples annunciator() {
    Samples out = silence(2.0);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double pitch = std::fmod(t * 6.0, 1.0) < 0.5 ? 440.0 : 550.0;
        phase += pitch / kRate;
        const double square = std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0;
        const double edge = std::min(1.0, std::min(t, 2.0 - t) / 0.01);
        out[i] = 0.35 * edge * (0.7 * square + 0.3 * std::sin(2 * kPi * 2 * pitch * t));
    }
    return out;
}

// Telephone ringing: a tone pair struck `trill` times a second, in bursts.
Samples ring_bursts(double seconds, double tone_a, double tone_b, double trill,
                    const std::vector<std::pair<double, double>>& bursts) {
    Samples out = silence(seconds);
    for (const auto& [start, length] : bursts) {
        for (size_t i = static_cast<size_t>(start * kRate); i < out.size() && i < static_cast<size_t>((start + length) * kRate); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double u = t - start;
            const double edge = std::min(1.0, std::min(u, length - u) / 0.01);
            const double striker = 0.5 + 0.5 * std::sin(2 * kPi * trill * t);
            out[i] = 0.4 * edge * striker * (std::sin(2 * kPi * tone_a * t) + 0.6 * std::sin(2 * kPi * tone_b * t));
        }
    }
    return out;
}

bool write_wav(const std::string& path, const Samples& samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data_bytes);
    for (double v : samples) {
        const double clipped = std::max(-1.0, std::min(1.0, v * 0.8));
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767))));
    }
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const struct {
        const char* name;
        Samples samples;
    } sounds[] = {
        {"ding.wav", bell(620.0, 0.9)},
        {"ting.wav", bell(1040.0, 0.9)},
        {"lever-reverse.wav", lever_reverse()},
        {"lever-normal.wav", lever_normal()},
        {"annunciator.wav", annunciator()},
        {"circuit-dunmarrow-jc.wav", ring_bursts(3.0, 420.0, 510.0, 20.0, {{0.0, 0.4}, {0.6, 0.4}, {1.8, 0.4}, {2.4, 0.4}})},
        {"circuit-wystane.wav", ring_bursts(2.5, 740.0, 880.0, 16.0, {{0.0, 1.0}, {1.4, 0.9}})},
    };
    for (const auto& s : sounds) {
        if (!write_wav(folder + s.name, s.samples)) {
            std::fprintf(stderr, "%s: cannot write %s%s\n", argv[0], folder.c_str(), s.name);
            return 1;
        }
    }
    return 0;
}
