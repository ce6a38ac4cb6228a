// The drawing plug-in yarel_win, loaded by `lib` the way the simulation
// loads it: scenes drawn headlessly and read back from the PNG frame file
// at chosen pixels, the cell positions, activity, the bell player's beats
// (through SDL's disk audio driver) and, under Xvfb, the real full-screen
// window read back from the X server and made inactive by a key or a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/system/plugin_loader.h"
#include "tests/kit/frame_image.h"
#include "tests/kit/script_fixture.h"

namespace {

namespace fs = std::filesystem;

using frames::be32;
using frames::decode_png;
using frames::decode_xwd;
using frames::Image;
using frames::read_bytes;
using frames::Rgb;

std::string temp_path(const std::string& name) {
    const fs::path dir = fs::path(YAREL_BINARY_DIR) / "tests" / "yarel_win_test";
    fs::create_directories(dir);
    return (dir / name).string();
}

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    void set(const char* name, const std::string& value) {
        const char* old = getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
        setenv(name, value.c_str(), 1);
    }
    ~EnvGuard() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had) setenv(it->name.c_str(), it->value.c_str(), 1);
            else unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> saved_;
};

class YarelWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("YAREL_WIN_HEADLESS", "1");
        env_.set("YAREL_WIN_FAST", "1");
        env_.set("YAREL_WIN_SIZE", "400x240");
        frame_ = temp_path(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png");
        fs::remove(frame_);
        env_.set("YAREL_WIN_FRAME", frame_);
        ScriptOutcome r = script_.run("lib yarel_win");
        ASSERT_EQ(r.status, 0) << r.result << r.output;
        ASSERT_EQ(r.result, "2");
    }
    void TearDown() override {
        script_.run("lib yarel_win -unload");
        EXPECT_EQ(yarelPluginModuleCount(), 0);
    }
    ScriptOutcome run(const std::string& text) { return script_.run(text); }
    // Runs a scene that ends with win close and reads back the frame file.
    Image scene(const std::string& text) {
        ScriptOutcome r = run("win create\n" + text + "\nwin close");
        EXPECT_EQ(r.status, 0) << r.result << r.output;
        Image img;
        std::string why;
        EXPECT_TRUE(decode_png(frame_, img, why)) << why;
        return img;
    }

    EnvGuard env_;
    YarelScript script_;
    std::string frame_;
};

TEST_F(YarelWinTest, SceneReadsBackAtChosenPixels) {
    // Byte 0xCC is the double left tee, 0xCD the double horizontal line,
    // 0xB9 the double right tee, 0xFF a blank cell.
    Image img = scene(
        "win box 2 1 8 5 white #102030\n"
        "win textcolor white #102030\n"
        "win gotoxy 2 3\n"
        "win puts \"\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xB9\"\n"
        "win circle 200 60 red 20 -fill\n"
        "win circle 200 60 yellow 10 -fill\n"
        "win line 40 200 140 200 #00FF00 4\n"
        "win line 300 200 300 200 white 6\n"
        "win textcolor #FF8000 black\n"
        "win gotoxy 25 8\n"
        "win puts #\n"
        "win textcolor white blue\n"
        "win gotoxy 27 8\n"
        "win puts \"\xFF\"");
    ASSERT_EQ(img.width, 400);
    ASSERT_EQ(img.height, 240);
    struct Probe {
        const char* what;
        int x, y;
        Rgb colour;
    };
    const Probe probes[] = {
        {"later disc paints over the earlier one", 200, 60, 0xFFFF00},
        {"earlier disc outside the later one", 207, 60, 0xFF0000},
        {"earlier disc, above", 200, 52, 0xFF0000},
        {"outside both discs", 212, 60, 0x000000},
        {"line, upper edge of its width", 90, 198, 0x00FF00},
        {"line, lower edge of its width", 90, 201, 0x00FF00},
        {"above the line", 90, 197, 0x000000},
        {"below the line", 90, 202, 0x000000},
        {"round end past the end point", 141, 200, 0x00FF00},
        {"beyond the round end", 144, 200, 0x000000},
        {"zero-length line is a dot", 300, 200, 0xFFFFFF},
        {"dot reaches its radius", 297, 200, 0xFFFFFF},
        {"dot ends there", 303, 200, 0x000000},
        {"box filled with its background", 50, 40, 0x102030},
        {"outside the box", 5, 5, 0x000000},
        {"blank byte 255 in its background", 275, 135, 0x0000FF},
    };
    for (const Probe& p : probes) EXPECT_EQ(img.at(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;

    // The glyph "#" shows foreground pixels inside its cell on the black background.
    int lit = 0, other = 0;
    for (int y = 128; y < 144; ++y)
        for (int x = 250; x < 260; ++x) {
            const Rgb c = img.at(x, y);
            if (c == 0xFF8000) ++lit;
            else if (c != 0 && ((c >> 16) & 0xFF) < ((c >> 8) & 0xFF)) ++other;  // not a shade of orange
        }
    EXPECT_GE(lit, 8);
    EXPECT_EQ(other, 0);

    // The box's frame runs into the tees drawn later: every white stroke
    // crossing a cell edge of the left side continues in the next cell, and
    // the tee row's horizontal strokes continue across each cell boundary.
    auto white = [&](int x, int y) { return img.at(x, y) == 0xFFFFFF; };
    for (int edge_y : {32, 48, 64}) {  // boundaries between rows 1|2, 2|3, 3|4 of column 2
        int crossings = 0;
        for (int x = 20; x < 30; ++x) {
            EXPECT_EQ(white(x, edge_y - 1), white(x, edge_y)) << "side broken at x=" << x << " y=" << edge_y;
            crossings += white(x, edge_y);
        }
        EXPECT_EQ(crossings, 2) << "a double side has two strokes, y=" << edge_y;
    }
    for (int edge_x : {30, 40, 90}) {  // tee|line, line|line, line|tee on row 3
        int crossings = 0;
        for (int y = 48; y < 64; ++y) {
            EXPECT_EQ(white(edge_x - 1, y), white(edge_x, y)) << "tee row broken at x=" << edge_x << " y=" << y;
            crossings += white(edge_x, y);
        }
        EXPECT_EQ(crossings, 2) << "x=" << edge_x;
    }
    // The corner at (2, 1) turns: strokes leave it to the right and downwards only.
    int up = 0, left = 0;
    for (int x = 20; x < 30; ++x) up += white(x, 16);
    for (int y = 16; y < 32; ++y) left += white(20, y);
    EXPECT_EQ(up, 0);
    EXPECT_EQ(left, 0);
}

TEST_F(YarelWinTest, ColoursByNameAndHexadecimal) {
    struct Case {
        const char* text;
        Rgb rgb;
    };
    const Case cases[] = {
        {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},     {"yellow", 0xFFFF00},
        {"cyan", 0x00FFFF},  {"WHITE", 0xFFFFFF}, {"#E8E5C4", 0xE8E5C4}, {"#954535", 0x954535},
        {"#ff40ff", 0xFF40FF}, {"12", 0xFF0000},     {"Gray", 0xC0C0C0},    {"darkgray", 0x808080},
    };
    std::string text = "win cls\nwin box 0 0 40 15 white #123456 -single\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "win circle " + std::to_string(30 + 30 * (i % 12)) + " " + std::to_string(100 + 40 * (i / 12)) + " " +
                cases[i].text + " 16 -fill\n";
    Image img = scene(text);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(img.at(30 + 30 * (int)(i % 12), 100 + 40 * (int)(i / 12)), cases[i].rgb) << cases[i].text;
    // The named dark colours are darker than their bright counterparts and all differ.
    Image dark = scene(
        "win circle 20 20 darkred 10 -fill\nwin circle 40 20 darkgreen 10 -fill\nwin circle 60 20 grey 10 -fill\n"
        "win circle 80 20 darkgrey 10 -fill");
    const Rgb darkred = dark.at(20, 20), darkgreen = dark.at(40, 20), grey = dark.at(60, 20), darkgrey = dark.at(80, 20);
    EXPECT_TRUE(darkred > 0 && darkred < 0xFF0000 && (darkred & 0xFFFF) == 0) << std::hex << darkred;
    EXPECT_TRUE(darkgreen > 0 && (darkgreen & 0xFF00FF) == 0 && darkgreen < 0x00FF00) << std::hex << darkgreen;
    EXPECT_GT(grey, darkgrey);
    EXPECT_GT(darkgrey, 0u);
}

TEST_F(YarelWinTest, CellPositionsAndTextFlow) {
    ASSERT_EQ(run("win create").status, 0);
    struct Query {
        const char* script;
        const char* result;
    };
    const Query queries[] = {
        {"win columns", "40"},
        {"win rows", "15"},
        {"win xpos 0", "0"},
        {"win ypos 0", "0"},
    };
    for (const Query& q : queries) {
        ScriptOutcome r = run(q.script);
        EXPECT_EQ(r.status, 0) << q.script;
        EXPECT_EQ(r.result, q.result) << q.script;
    }
    const long cw = std::stol(run("win xpos 1").result), ch = std::stol(run("win ypos 1").result);
    EXPECT_EQ(run("win xpos 7").result, std::to_string(7 * cw));
    EXPECT_EQ(run("win ypos 4").result, std::to_string(4 * ch));
    EXPECT_EQ(run("win ypos 4 6").result, std::to_string(4 * ch + 6));
    EXPECT_EQ(40 * cw, 400);
    EXPECT_EQ(15 * ch, 240);
    run("win close");

    // The same text placed by cell, by the pixel of that cell, and by the
    // flow of earlier text gives the same pixels.
    Image img = scene(
        "win textcolor white darkred\n"
        "win gotoxy 3 2\nwin puts AB\n"
        "win setpos [win xpos 3] [win ypos 6]\nwin puts AB\n"
        "win gotoxy 3 10\nwin puts A -nonewline\nwin puts B\nwin puts AB -nonewline\n"
        "win gotoxy 5 13\nwin puts \"A\nAB\"");
    auto same_cells = [&](int col_a, int row_a, int col_b, int row_b, int cells) {
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw * cells; ++x)
                if (img.at(col_a * cw + x, row_a * ch + y) != img.at(col_b * cw + x, row_b * ch + y)) return false;
        return true;
    };
    EXPECT_TRUE(same_cells(3, 2, 3, 6, 2)) << "setpos of xpos/ypos differs from gotoxy";
    EXPECT_TRUE(same_cells(3, 2, 3, 10, 2)) << "-nonewline does not continue in the next cell";
    EXPECT_TRUE(same_cells(3, 2, 0, 11, 2)) << "a newline does not start the next row";
    EXPECT_TRUE(same_cells(3, 2, 5, 13, 1)) << "text before a line feed";
    EXPECT_TRUE(same_cells(3, 2, 0, 14, 2)) << "a line feed in the text does not start the next row";
    EXPECT_FALSE(same_cells(3, 2, 5, 2, 1)) << "the cells compared are not drawn";
}

TEST_F(YarelWinTest, LabelSizesGrowAndSitAtTheirPixel) {
    // A blank label in a coloured background shows the size of its cells.
    Image img = scene(
        "win textcolor white #0000FF\n"
        "win setpos 10 10\nwin puts \" \" -size 6\n"
        "win setpos 60 10\nwin puts \" \" -size 8\n"
        "win setpos 110 10\nwin puts \" \" -size 12\n"
        "win setpos 160 10\nwin puts \" \" -size 16\n"
        "win setpos 210 10\nwin puts \" \"");
    auto extent = [&](int x0, bool vertical) {
        int n = 0;
        while (n < 100 && img.at(vertical ? x0 : x0 + n, vertical ? 10 + n : 10) == 0x0000FF) ++n;
        return n;
    };
    int last_h = 0, last_w = 0;
    for (int x0 : {10, 60, 110, 160}) {
        const int h = extent(x0, true), w = extent(x0, false);
        EXPECT_GT(h, last_h) << "label at x=" << x0;
        EXPECT_GE(w, last_w) << "label at x=" << x0;
        EXPECT_EQ(img.at(x0 - 1, 10), 0u);
        EXPECT_EQ(img.at(x0, 9), 0u);
        last_h = h;
        last_w = w;
    }
    EXPECT_EQ(extent(210, true), 16);
    EXPECT_EQ(extent(210, false), 10);
}

TEST_F(YarelWinTest, SignalFigureAndPreview) {
    Image img = scene("win cls\nwin para 100 50 10 10 65 50 #FF0000 1");
    int lit = 0;
    for (int y = 40; y < 90; ++y)
        for (int x = 80; x < 130; ++x) lit += img.at(x, y) == 0xFF0000;
    EXPECT_GT(lit, 15) << "the figure draws in its colour next to its pixel";
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y) == 0xFF0000) { EXPECT_TRUE(x > 70 && x < 140 && y >= 40 && y < 100) << x << "," << y; }

    // The preview draws into a small window of its own; handle 0 fails.
    EXPECT_EQ(run("win preview 0").result, "0");
    EXPECT_EQ(run("win active").result, "0");
    EXPECT_EQ(run("win preview 4711").result, "1");
    EXPECT_EQ(run("win active").result, "1");
    EXPECT_GT(std::stol(run("win columns").result), 11);
    EXPECT_GT(std::stol(run("win rows").result), 9);
    EXPECT_EQ(run("win close").status, 0);
}

TEST_F(YarelWinTest, ActivityRepaintAndSnooze) {
    const ScriptCase cases[] = {
        {"win active", 0, "0", nullptr},
        {"win create -fullscreen", 0, "1", nullptr},
        {"win active", 0, "1", nullptr},
        {"win paint 1", 0, "0", nullptr},
        {"win snooze 500", 0, "", nullptr},
        {"win cursor hide", 0, "", nullptr},
        {"win active", 0, "1", nullptr},
        {"win close", 0, "", nullptr},
        {"win active", 0, "0", nullptr},
        {"win columns", 0, "0", nullptr},
    };
    for (const ScriptCase& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }
    EXPECT_TRUE(fs::exists(frame_)) << "the frame is written when the window closes";
}

// Without a window, two settings stand in for the user: the window goes
// inactive, or asks to be repainted once, when the script's waits (as asked
// for, before the fast mode shortens them) reach the given time.
TEST_F(YarelWinTest, WaitSettingsEndTheWindowAndAskForARepaint) {
    env_.set("YAREL_WIN_INACTIVE_AFTER", "1000");
    env_.set("YAREL_WIN_REPAINT_AFTER", "300");
    const ScriptCase cases[] = {
        {"win create -fullscreen", 0, "1", nullptr},
        {"win snooze 200", 0, "", nullptr},
        {"win paint 0", 0, "0", nullptr},
        {"win active", 0, "1", nullptr},
        {"win snooze 100", 0, "", nullptr},
        {"win paint 0", 0, "1", nullptr},
        {"win paint 1", 0, "1", nullptr},
        {"win paint 1", 0, "0", nullptr},
        {"win snooze 699", 0, "", nullptr},
        {"win active", 0, "1", nullptr},
        // A bell code's beats are waits too: the first one reaches 1000 ms,
        // and the code stops at the beat that finds the window inactive.
        {"gongcall 3 -nocomplain", 0, "1", nullptr},
        {"win active", 0, "0", nullptr},
        {"win paint 1", 0, "0", nullptr},
        // A new window starts counting afresh.
        {"win create", 0, "1", nullptr},
        {"win active", 0, "1", nullptr},
        {"win close", 0, "", nullptr},
    };
    for (const ScriptCase& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }

    // At 0 the window is inactive from the start; a text that is no number
    // is no setting.
    for (const char* value : {"0", "x", "-5"}) {
        env_.set("YAREL_WIN_INACTIVE_AFTER", value);
        EXPECT_EQ(run("win create").result, "1");
        EXPECT_EQ(run("win active").result, std::string(value) == "0" ? "0" : "1") << value;
        EXPECT_EQ(run("win close").status, 0);
    }
}

TEST_F(YarelWinTest, BadWordsFailWithoutDrawing) {
    const ScriptCase cases[] = {
        {"win puts x", 1, "win puts: no window is open", nullptr},
        {"win create -bogus", 1, "win create: unknown option '-bogus'", nullptr},
        {"win create", 0, "1", nullptr},
        {"win frobnicate", 1, "win: unknown subcommand 'frobnicate'", nullptr},
        {"win line 0 0 10 10 mauve", 1, "win line: unknown colour 'mauve'", nullptr},
        {"win line 0 0 10 10 #12345", 1, "win line: unknown colour '#12345'", nullptr},
        {"win line 0 0 10 10 #12345G", 1, "win line: unknown colour '#12345G'", nullptr},
        {"win circle 1 2 red", 1, "wrong # args: should be \"win circle x y colour size ?-fill?\"", nullptr},
        {"win circle x 2 red 5 -fill", 1, "win circle: expected a number but got 'x'", nullptr},
        {"win box 1 1 5 5 white -thick", 1, "win box: unknown colour '-thick'", nullptr},
        {"win puts x -size 0", 1, "win puts: bad size '0'", nullptr},
        {"win cursor blink", 1, "win cursor: expected hide or show but got 'blink'", nullptr},
        {"win textcolor nocolour", 1, "win textcolor: unknown colour 'nocolour'", nullptr},
        {"win box 0 0 0 0 white", 0, "", nullptr},
        {"win box -1000000 -1000000 1000000 1000000 white black", 0, "", nullptr},
        {"win line -5000000 0 5000000 239 white 3", 0, "", nullptr},
        {"win circle 100 100 white 99999999 -fill", 0, "", nullptr},
        {"gongcall", 1, "wrong # args: should be \"gongcall code ?wavfile? ?-nocomplain?\"", nullptr},
        {"gongcall 3-x", 1, "gongcall: bad bell code '3-x'", nullptr},
        {"gongcall 3--1", 1, "gongcall: bad bell code '3--1'", nullptr},
        {"gongcall 999", 1, "gongcall: bad bell code '999'", nullptr},
        {"gongcall 3-x -nocomplain", 0, "0", nullptr},
        {"gongcall 2-1 /nonexistent/ding.wav", 1, "gongcall: cannot play '/nonexistent/ding.wav'", nullptr},
        {"gongcall 2-1 /nonexistent/ding.wav -nocomplain", 0, "3", nullptr},
        {"gongcall 1-1-3", 0, "5", nullptr},
    };
    for (const ScriptCase& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }
    run("win close");
}

// Writes a WAV file of a short click: 40 ms of a loud square wave.
void write_click_wav(const std::string& path) {
    const int rate = 22050, n = rate / 25;
    std::vector<int16_t> s(n);
    for (int i = 0; i < n; ++i) s[i] = (i / 20) % 2 ? 20000 : -20000;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write((const char*)&v, 4); };
    auto u16 = [&](uint16_t v) { out.write((const char*)&v, 2); };
    out.write("RIFF", 4);
    u32(36 + n * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(n * 2);
    out.write((const char*)s.data(), n * 2);
}

// Rings a bell code headlessly with SDL's disk audio driver writing the
// player's output to raw, and unloads the plug-in again.
ScriptOutcome ring_to_disk(const std::string& code, const std::string& wav, const std::string& raw) {
    fs::remove(raw);
    EnvGuard env;
    env.set("YAREL_WIN_HEADLESS", "1");
    env.set("SDL_AUDIODRIVER", "disk");
    env.set("SDL_DISKAUDIOFILE", raw);
    YarelScript script;
    EXPECT_EQ(script.run("lib yarel_win").status, 0);
    ScriptOutcome r = script.run("gongcall " + code + " " + wav + " -nocomplain");
    script.run("lib yarel_win -unload");
    EXPECT_EQ(yarelPluginModuleCount(), 0);
    return r;
}

TEST(YarelWinBell, BeatsInGroupsReachTheAudioDevice) {
#ifdef _WIN32
    GTEST_SKIP() << "the beats are read back through SDL's disk audio driver; winmm has none";
#endif
    const std::string wav = temp_path("click.wav"), raw = temp_path("bell.raw");
    write_click_wav(wav);
    ScriptOutcome r = ring_to_disk("2-1", wav, raw);
    EXPECT_EQ(r.status, 0) << r.result;
    EXPECT_EQ(r.result, "3");
    // The device's output: 16-bit stereo at 44100 Hz. Each beat is a burst
    // of sound; the pause between the groups is longer than the one inside
    // the group.
    const std::vector<uint8_t> bytes = read_bytes(raw);
    ASSERT_GT(bytes.size(), 44100u * 4 / 2) << "the device played less than half a second";
    const int16_t* s = (const int16_t*)bytes.data();
    const size_t frames = bytes.size() / 4;
    std::vector<size_t> starts;
    size_t last_loud = 0;
    bool in_burst = false;
    for (size_t f = 0; f < frames; ++f) {
        const bool loud = std::abs(s[2 * f]) > 8000;
        if (loud) {
            if (!in_burst) starts.push_back(f);
            in_burst = true;
            last_loud = f;
        } else if (in_burst && f - last_loud > 2205) {  // 50 ms of quiet ends a burst
            in_burst = false;
        }
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_GT(starts[2] - starts[1], starts[1] - starts[0]);
}

// The loudest sample of a 16-bit PCM WAV file's data.
int wav_peak(const std::string& path) {
    const std::vector<uint8_t> d = read_bytes(path);
    for (size_t at = 12; at + 8 <= d.size();) {
        const uint32_t size = d[at + 4] | d[at + 5] << 8 | d[at + 6] << 16 | (uint32_t)d[at + 7] << 24;
        if (memcmp(&d[at], "data", 4) == 0) {
            int peak = 0;
            for (size_t i = at + 8; i + 1 < std::min(d.size(), at + 8 + size); i += 2)
                peak = std::max(peak, std::abs((int)(int16_t)(d[i] | d[i + 1] << 8)));
            return peak;
        }
        at += 8 + size + (size & 1);
    }
    return -1;
}

TEST(YarelWinBell, OverlappingStrikesNeverClipAndOneAloneKeepsItsLoudness) {
#ifdef _WIN32
    GTEST_SKIP() << "the mix is read back through SDL's disk audio driver; winmm has none";
#endif
    // The bell of the program rings out longer than the beats of a group
    // are apart, so the strikes of "5" overlap; the device's own output
    // (SDL's disk driver writes what the player hands it) is measured.
    const std::string wav = (fs::path(YAREL_BINARY_DIR) / "ting.wav").string();
    const int alone = wav_peak(wav);
    ASSERT_GT(alone, 10000) << wav;
    struct Case {
        const char* code;
        int peak = 0;
        int full_scale = 0;
    } cases[] = {{"5"}, {"1"}};
    for (Case& c : cases) {
        const std::string raw = temp_path(std::string("mix-") + c.code + ".raw");
        EXPECT_EQ(ring_to_disk(c.code, wav, raw).status, 0) << c.code;
        const std::vector<uint8_t> bytes = read_bytes(raw);
        ASSERT_GT(bytes.size(), 44100u) << c.code;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const int v = std::abs((int)(int16_t)(bytes[i] | bytes[i + 1] << 8));
            c.peak = std::max(c.peak, v);
            if (v >= 32767) ++c.full_scale;
        }
    }
    EXPECT_EQ(cases[0].full_scale, 0) << "samples at full scale in the overlapping strikes";
    EXPECT_GE(cases[0].peak, alone * 98 / 100) << "the strikes together are at least as loud as one";
    // One strike alone is played at the file's own loudness (its rate is
    // doubled on the way, which moves its peak by a little at most).
    EXPECT_NEAR(cases[1].peak, alone, alone / 50);
}

bool have_program(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The real window under Xvfb, ended by each input in a test of its own (so
// the three runs go side by side); the first also reads the screen back.
struct ScreenInput {
    const char* name;
    const char* action;
    bool read_screen;
};

class YarelWinScreen : public ::testing::TestWithParam<ScreenInput> {};

TEST_P(YarelWinScreen, FullScreenWindowUnderXvfb) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows window is tested from the Linux tree under wine64 and Xvfb (YarelWinWine)";
#endif
    if (!have_program("xvfb-run") || !have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(have_program("xwd")) << "xwd (x11-apps) is needed";
    ASSERT_TRUE(have_program("xdotool")) << "xdotool is needed";
    const ScreenInput& in = GetParam();
    const std::string tool = std::string(YAREL_BINARY_DIR) + "/tests/yarel-run";
    const std::string script = temp_path(std::string("screen_") + in.name + ".yarel");
    {
        std::ofstream out(script);
        out << "lib yarel_win\n"
               "set h [win create -fullscreen]\n"
               "win cursor hide\n"
               "win box 2 1 30 10 black \"#E8E5C4\"\n"
               "win circle 600 300 \"#DC143C\" 40 -fill\n"
               "win line 100 500 700 500 \"#00FF00\" 6\n"
               "win snooze 300\n"
               "win paint 1\n"
               "puts stderr \"ready $h [win columns] [win rows]\"\n"
               "set n 0\n"
               "set painted 0\n"
               "while {win active} {\n"
               "  if {win paint 1} {if {== $painted 0} {puts stderr painted}; set painted 1}\n"
               "  win snooze 50; set n [+ $n 1]; if {> $n 1200} {break}\n"
               "}\n"
               "puts stderr \"active [win active] painted $painted\"\n"
               "win close\n"
               "lib yarel_win -unload\n";
    }
    {
        const std::string out = temp_path(std::string("screen_") + in.name + ".out");
        const std::string shot = temp_path(std::string("screen_") + in.name + ".xwd");
        fs::remove(out);
        fs::remove(shot);
        // Each step waits for the event it depends on (the script's line, the
        // window, the repaint the resize asks for, the script's end) for as
        // long as the script runs, never for a fixed time, so a slow machine
        // only makes the steps take longer. The script gives up after about a
        // minute of snoozes and the whole run after 90 s.
        // The plug-in starts SDL's video twice (the display's size, then the
        // window), so the X server must not reset when the first connection
        // closes (-noreset): a connection made during the reset is refused.
        // SDL is held to X11, so a refused connection fails the run instead
        // of opening a window somewhere the X server never sees.
        const std::string alive = "kill -0 $pid 2>/dev/null";
        const std::string inner = "env -u YAREL_WIN_HEADLESS -u YAREL_WIN_SIZE -u YAREL_WIN_FAST SDL_VIDEODRIVER=x11 " + tool +
                                  " -n " + script + " > " + out + " 2>&1 & pid=$!; "
                                  "until grep -q ready " + out + " || ! " + alive + "; do sleep 0.05; done; "
                                  "timeout 30 xdotool search --sync --onlyvisible --name Wystane >/dev/null; sleep 0.2; "
                                  "xwd -root -silent > " + shot + "; "
                                  "xdotool search --sync --name Wystane windowsize 900 700; "
                                  "until grep -q painted " + out + " || ! " + alive + "; do sleep 0.05; done; "
                                  "while " + alive + "; do " + in.action + "; sleep 0.5; done; "
                                  "wait $pid";
        const std::string cmd = "timeout 90 xvfb-run -a -s \"-screen 0 1024x768x24 -noreset\" sh -c '" + inner + "' >/dev/null 2>&1";
        std::system(cmd.c_str());
        std::ifstream f(out);
        std::stringstream text;
        text << f.rdbuf();
        EXPECT_NE(text.str().find("ready 1 102 48"), std::string::npos) << text.str();
        EXPECT_NE(text.str().find("active 0 painted 1"), std::string::npos)
            << "a resized window asks to be painted again and the input ends it\n" << text.str();
        if (!in.read_screen) return;
        Image img;
        std::string why;
        ASSERT_TRUE(decode_xwd(shot, img, why)) << why;
        ASSERT_EQ(img.width, 1024);
        ASSERT_EQ(img.height, 768);
        EXPECT_EQ(img.at(600, 300), 0xDC143Cu) << "disc";
        EXPECT_EQ(img.at(400, 500), 0x00FF00u) << "line";
        EXPECT_EQ(img.at(100, 60), 0xE8E5C4u) << "box fill";
        EXPECT_EQ(img.at(900, 700), 0x000000u) << "background";
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, YarelWinScreen,
                         ::testing::Values(ScreenInput{"escape", "xdotool key Escape", true},
                                           ScreenInput{"space", "xdotool key space", false},
                                           ScreenInput{"click", "xdotool click 1", false}),
                         [](const ::testing::TestParamInfo<ScreenInput>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(YarelWinDemo, DemoScriptDrawsItsPanelAndEndsAfterItsTrains) {
    const std::string frame = temp_path("demo.png");
    fs::remove(frame);
    std::ifstream in(std::string(YAREL_SOURCE_DIR) + "/plugins/yarel_win/win_demo.yarel", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    EnvGuard env;
    env.set("YAREL_WIN_HEADLESS", "1");
    env.set("YAREL_WIN_FAST", "1");
    env.set("YAREL_WIN_SIZE", "1024x720");
    env.set("YAREL_WIN_FRAME", frame);
    {
        YarelScript script({"win_demo.yarel", "1"});
        ScriptOutcome r = script.run(text.str(), true);
        EXPECT_EQ(r.status, 0) << r.result;
        EXPECT_NE(r.output.find("Demo ended after 1 trains"), std::string::npos) << r.output;
    }
    EXPECT_EQ(yarelPluginModuleCount(), 0) << "the demo unloads the plug-in";
    Image img;
    std::string why;
    ASSERT_TRUE(decode_png(frame, img, why)) << why;
    // 102 x 45 cells: the panel's left column is 21 and its top row 6.
    const int cw = 10, ch = 16, L = 21, T = 6;
    EXPECT_EQ(img.at((L + 2) * cw + 5, (T + 16) * ch + 8), 0xE8E5C4u) << "panel";
    EXPECT_EQ(img.at((L + 10) * cw + 5, (T + 7) * ch + 8), 0x000000u) << "running line";
    EXPECT_EQ(img.at((L + 12) * cw + 5, (T + 4) * ch + 8), 0x00FF00u) << "signal lamp back at green";
    EXPECT_EQ(img.at(5, 5), 0x000000u) << "outside the panel";
}

}  // namespace
