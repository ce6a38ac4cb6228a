// The simulation script run end to end: the real wystane on a terminal of
// its own, headless and fast (YAREL_WIN_HEADLESS, YAREL_WIN_FAST), in a
// temporary folder with its own HOME, no display, and the drawing written
// to a PNG frame when the window closes. A user script makes each run end
// by itself, or the plug-in's stand-in for the user makes the window go
// inactive after a given share of the script's waits. The frame is read
// back at the pixels the drawing fixes: cell (c, r) is 10 x 16 pixels at
// (10c, 16r), and the figures are measured from the right and bottom edges
// of their cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/terminal_child.h"
#include "tests/kit/frame_image.h"

namespace {

namespace fs = std::filesystem;
using frames::Image;

const std::string build_folder = fs::canonical(YAREL_BINARY_DIR).string() + "/";

// The layout on the headless 1024 x 720 surface (102 x 45 cells).
constexpr int L = 8;          // diagram_left
constexpr int Yo = 3;         // y_offset
constexpr int D = Yo + 10;    // down_y
constexpr int U = Yo + 14;    // up_y
constexpr int lever_y = Yo + 28;
constexpr int frame_left = L + 9;
constexpr int il = L + 14;    // indicator_left
constexpr int ir = L + 43;    // indicator_right
constexpr int arl = L + 60;   // ahb_repeater_left
constexpr int bil = L + 27;   // block_indicator_left
constexpr int bir = L + 33;   // block_indicator_right
constexpr int biy = Yo + 19;  // block_indicator_y

// The right and bottom pixel edges of a cell, as the script measures.
constexpr int X(int c) { return (c + 1) * 10; }
constexpr int Y(int r) { return (r + 1) * 16; }
// The centre of a lever's column.
constexpr int lever_x(int n) { return (frame_left + 4 * (n - 1)) * 10 + 5; }

constexpr uint32_t black = 0x000000, white = 0xFFFFFF, red = 0xFF0000, darkred = 0x800000, yellow = 0xFFFF00,
                   cyan = 0x00FFFF, darkgrey = 0x808080, darkgreen = 0x008000, diagram_back = 0xE8E5C4,
                   platform_yellow = 0xF6EC7C, dial_back = 0xD2CFAA, lever_white = 0xDEDCDC,
                   lever_black = 0x322E2E, lever_red = 0xDE0E0E, signal_red = 0xDC143C, tc3_green = 0x64DA90,
                   tc4601_yellow = 0xFFFF99, notice_magenta = 0xFF40FF, lamp_amber = 0xFFC435;

struct Pixel {
    const char* what;
    int x, y;
    uint32_t colour;
};

struct Outcome {
    int exit_code = -1;
    bool timed_out = false;
    std::string output;  // as written to the terminal
    std::string text;    // the same without escape sequences
    std::vector<std::string> titles;
    bool have_frame = false;
    Image frame;
    std::string why;
};

// The text without terminal escape sequences; titles set by OSC 0 go to
// titles.
std::string plain_text(const std::string& out, std::vector<std::string>* titles) {
    std::string text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\x1b') {
            text += out[i];
            continue;
        }
        if (i + 1 < out.size() && out[i + 1] == ']') {
            const size_t end = out.find('\a', i);
            if (end == std::string::npos) break;
            const std::string body = out.substr(i + 2, end - i - 2);
            if (titles && body.rfind("0;", 0) == 0) titles->push_back(body.substr(2));
            i = end;
        } else if (i + 1 < out.size() && out[i + 1] == '[') {
            size_t j = i + 2;
            while (j < out.size() && !(out[j] >= '@' && out[j] <= '~')) ++j;
            i = j;
        } else {
            ++i;
        }
    }
    return text;
}

class Simulation : public ::testing::Test {
protected:
    std::string dir;  // the program's current folder, HOME and the frame's place
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the simulation runs on a pseudo-terminal of its own, which Windows cannot give a child";
#endif
        char buf[512];
        ASSERT_TRUE(platform_make_unique_directory("wystane-sim-", buf, sizeof buf));
        dir = buf;
    }
    void TearDown() override { platform_remove_tree(dir.c_str()); }

    void write(const std::string& name, const std::string& text) {
        const fs::path p = fs::path(dir) / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // The sounds the build made, copied beside the run.
    void add_sounds(const std::vector<std::string>& names = {"ding.wav", "ting.wav", "lever-reverse.wav",
                                                             "lever-normal.wav", "annunciator.wav",
                                                             "circuit-dunmarrow-jc.wav", "circuit-wystane.wav"}) {
        for (const std::string& n : names) fs::copy_file(build_folder + n, dir + "/" + n, fs::copy_options::overwrite_existing);
    }
    std::string frame_path() const { return dir + "/frame.png"; }

    std::vector<std::string> base_env(const std::vector<std::string>& extra) const {
        std::vector<std::string> env = {"YAREL_WIN_HEADLESS=1", "YAREL_WIN_FAST=1", "YAREL_WIN_SIZE=1024x720",
                                        "YAREL_WIN_FRAME=" + frame_path(), "YAREL_SCREEN_SIZE=1024x768",
                                        "HOME=" + dir, "XDG_CONFIG_HOME=" + dir + "/config", "DISPLAY",
                                        "WAYLAND_DISPLAY", "YAREL_WIN_INACTIVE_AFTER", "YAREL_WIN_REPAINT_AFTER",
                                        "WYSTANE_SEED", "SDL_AUDIODRIVER=dummy", "TERM=xterm"};
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    // Starts wystane with args; keys are typed once `after` has been seen
    // in its output (at once when empty).
    Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}, const std::string& keys = "",
            const std::string& after = "", int timeout_ms = 60000) {
        Outcome r;
        fs::remove(frame_path());
        std::vector<std::string> words = {build_folder + "wystane"};
        words.insert(words.end(), args.begin(), args.end());
        platform_terminal_child child;
        EXPECT_TRUE(platform_terminal_child_start(&child, words[0].c_str(), words, base_env(env), dir.c_str(), 80, 25));
        if (!keys.empty()) {
            if (!after.empty()) {
                EXPECT_TRUE(platform_terminal_child_wait_for(&child, after, timeout_ms)) << after;
            }
            platform_terminal_child_send(&child, keys);
        }
        platform_terminal_child_finish(&child, timeout_ms);
        r.exit_code = child.exit_code;
        r.timed_out = child.timed_out;
        r.output = child.output;
        r.text = plain_text(r.output, &r.titles);
        r.have_frame = fs::exists(frame_path()) && frames::decode_png(frame_path(), r.frame, r.why);
        return r;
    }
    // A run with a user script of the given lines.
    Outcome run_script(const std::string& lines, std::vector<std::string> args = {}, const std::vector<std::string>& env = {}) {
        write("user.txt", lines);
        args.insert(args.begin(), {"/script", "user.txt"});
        return run(args, env);
    }
};

void expect_pixels(const Outcome& r, const std::vector<Pixel>& table, const std::string& when) {
    ASSERT_TRUE(r.have_frame) << when << ": " << r.why << "\n" << r.text;
    for (const Pixel& p : table) {
        EXPECT_EQ(r.frame.at(p.x, p.y), p.colour) << when << ": " << p.what << " at (" << p.x << ", " << p.y << ")";
    }
}

// How many pixels of a rectangle have the colour.
int count_colour(const Image& img, int x0, int y0, int w, int h, uint32_t colour) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (img.at(x, y) == colour) ++n;
    return n;
}

// How many pixels of a rectangle are of the colour or a darker shade of it
// on black (the edges of smoothed label text): every channel at most the
// colour's, in the same proportions within a small margin, and not black.
int count_shade(const Image& img, int x0, int y0, int w, int h, uint32_t colour) {
    const int cr = colour >> 16 & 255, cg = colour >> 8 & 255, cb = colour & 255;
    const int top = std::max(cr, std::max(cg, cb));
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t p = img.at(x, y);
            const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
            const int level = std::max(r, std::max(g, b));
            if (level < 64) continue;
            auto near = [&](int v, int c) { return std::abs(v * top - c * level) <= 24 * top; };
            if (near(r, cr) && near(g, cg) && near(b, cb)) ++n;
        }
    return n;
}

// The pixels of the starting state that the table below checks, before
// and after user-script lines change some of them.
const std::vector<Pixel> starting_state = {
    {"outside the diagram", 20, 20, black},
    {"diagram background", X(L + 79), Y(Yo + 1) + 8, diagram_back},
    {"down running line", X(L + 69) + 5, Y(D - 1) + 8, black},
    {"up running line", X(L + 59) + 5, Y(U - 1) + 8, black},
    {"track circuit T1", X(L + 18) + 5, Y(D - 1) + 8, darkred},
    {"track circuit T1, first lamp out", X(L + 15), Y(D - 1) + 9, black},
    {"track circuit T1, second lamp out", X(L + 17), Y(D - 1) + 9, black},
    {"track circuit T3", X(L + 44) + 5, Y(D - 1) + 8, tc3_green},
    {"track circuit T3, lamp out", X(L + 27), Y(D - 1) + 9, black},
    {"track circuit TC4601", X(L + 19) + 5, Y(U - 1) + 8, tc4601_yellow},
    {"track circuit TC4601, lamp out", X(L + 15), Y(U - 1) + 8, black},
    {"signal 1 lamp", X(L + 13) - 6, Y(D - 3) + 8, yellow},
    {"signal 2 lamp", X(L + 21) - 7, Y(D - 3) + 8, signal_red},
    {"down platform", X(L + 36) + 5, Y(D - 3) + 8, platform_yellow},
    {"up platform", X(L + 38) + 5, Y(U + 1) + 8, platform_yellow},
    {"signal box", X(L + 26) + 1, Y(U + 1) + 2, signal_red},
    {"Tarrold annunciator, clear", X(L + 7) + 6, Y(U + 2), 0xC0C0C0},
    {"repeater 1, on", X(il + 1) + 5, Y(Yo + 24) + 7, lamp_amber},
    {"repeater 1, off lamp dark", X(il + 1) + 5, Y(Yo + 23) + 7, black},
    {"repeater 2, on", X(il + 4) + 5, Y(Yo + 24) + 7, red},
    {"dial 11, face", X(ir + 5) + 5, Y(Yo + 26), dial_back},
    {"dial 11, needle on", X(ir + 5) - 1, Y(Yo + 26) + 5, darkred},
    {"dial 11, rim", X(ir + 5) + 5, Y(Yo + 26) - 6, black},
    {"dial 13, needle on", X(ir + 13) - 1, Y(Yo + 26) + 5, 0x969802},
    {"Brackmoor barrier, failed", (arl + 1) * 10 + 1, (Yo + 24) * 16 + 1, darkred},
    {"Brackmoor barrier, white cell", (arl + 2) * 10 + 1, (Yo + 24) * 16 + 1, white},
    {"Corvane barrier, failed", (arl + 5) * 10 + 1, (Yo + 24) * 16 + 1, darkred},
    {"block instrument set row, line clear cell", (bil + 1) * 10 + 1, (biy + 3) * 16 + 1, darkgreen},
    {"block instrument set row, train on line cell", (bil + 3) * 10 + 1, (biy + 3) * 16 + 1, darkred},
    {"block instrument receive row, line clear cell", (bir + 1) * 10 + 1, (biy + 1) * 16 + 1, darkgreen},
    {"absence switch", (L + 40) * 10 + 1, (Yo + 23) * 16 + 1, darkgrey},
    {"lever 1, normal", lever_x(1), Y(lever_y + 1) + 6, yellow},
    {"lever 2, normal", lever_x(2), Y(lever_y + 1) + 6, lever_red},
    {"lever 4, normal", lever_x(4), Y(lever_y + 1) + 6, lever_black},
    {"lever 7, normal", lever_x(7), Y(lever_y + 1) + 6, lever_white},
    {"lever 7, normal foot", lever_x(7), Y(lever_y + 7) + 8, black},
    {"lever 13, normal", lever_x(13), Y(lever_y + 1) + 6, yellow},
    {"lever 14, reverse (gate stops off)", lever_x(14), Y(lever_y + 1) + 6, black},
    {"lever 14, reverse foot", lever_x(14), Y(lever_y + 7) + 8, darkred},
    {"lever 15, normal", lever_x(15), Y(lever_y + 1) + 6, darkred},
};

TEST_F(Simulation, AnEmptyUserScriptShowsTheBoxInItsStartingStateAndExits) {
    Outcome r = run_script("");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.text.find("* Exited *\r\n"), std::string::npos) << r.text;
    ASSERT_FALSE(r.titles.empty());
    EXPECT_EQ(r.titles.front(), "Wystane Signalbox circa 1986");
    expect_pixels(r, starting_state, "starting state");
    // The notice has been blanked again.
    EXPECT_EQ(count_shade(r.frame, X(L + 38), Y(Yo + 24), 220, 12, yellow), 0);
}

TEST_F(Simulation, TheStartNoticeStandsUnderTheDiagramDuringItsWait) {
    // The window goes inactive 2 s into the notice's 4 s: the window exit.
    Outcome r = run({}, {"YAREL_WIN_INACTIVE_AFTER=2000"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.text.find("* Exited *"), std::string::npos);
    ASSERT_TRUE(r.have_frame) << r.why;
    EXPECT_GT(count_shade(r.frame, X(L + 38), Y(Yo + 24), 200, 12, yellow), 40);
    expect_pixels(r, starting_state, "under the notice");
}

TEST_F(Simulation, UserScriptLinesChangeTheBox) {
    Outcome r = run_script(
        "# a comment line\n"
        "  lever_reverse 7   # pulled\n"
        "indicator_1_off\n"
        "indicator_11_off\n"
        "tc4601_occupied\n"
        "block_indicator_set_lc $block_indicator_left\n"
        "block_indicator_receive_tol $block_indicator_right\n"
        "absence_switch_absent\n"
        "brackmoor_lowered\n"
        "set n [rnd 1 1]\n"
        "if {== $n 1} {\n"
        "    puts \"n is $n\"\n"
        "}\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.text.find("n is 1\r\n* Exited *\r\n"), std::string::npos) << r.text;
    expect_pixels(r,
                  {
                      {"lever 7, reverse", lever_x(7), Y(lever_y + 1) + 6, black},
                      {"lever 7, reverse foot", lever_x(7), Y(lever_y + 7) + 8, lever_white},
                      {"lever 1, reverse", lever_x(1), Y(lever_y + 1) + 6, black},
                      {"lever 11, reverse", lever_x(11), Y(lever_y + 1) + 6, black},
                      {"repeater 1, off", X(il + 1) + 5, Y(Yo + 23) + 7, cyan},
                      {"repeater 1, on lamp blanked", X(il + 1) + 5, Y(Yo + 24) + 7, black},
                      {"dial 11, needle off", X(ir + 5) - 1, Y(Yo + 26) + 5, dial_back},
                      {"TC4601 lamp", X(L + 15), Y(U - 1) + 8, red},
                      {"TC4601 second lamp", X(L + 17), Y(U - 1) + 8, red},
                      {"absence switch, absent", (L + 40) * 10 + 1, (Yo + 23) * 16 + 1, darkgrey},
                      {"lever 2 stays normal", lever_x(2), Y(lever_y + 1) + 6, lever_red},
                  },
                  "after the user script");
    // The needles: line clear and train on line blank the white needle cell.
    EXPECT_EQ(count_colour(r.frame, (bil + 2) * 10, (biy + 3) * 16, 10, 16, white), 160);
    EXPECT_EQ(count_colour(r.frame, (bir + 2) * 10, (biy + 1) * 16, 10, 16, white), 160);
    EXPECT_LT(count_colour(r.frame, (bir + 2) * 10, (biy + 3) * 16, 10, 16, white), 160) << "set row still normal";
}

TEST_F(Simulation, ARepaintInAWaitRedrawsTheStartingState) {
    // The notice (4000), the loading notice (3000) and the pull (1700) come
    // first; the repaint is asked for in the last wait.
    Outcome r = run_script("lever_reverse 7\nindicator_1_off\nsnooze 5000\n", {}, {"YAREL_WIN_REPAINT_AFTER=13000"});
    EXPECT_EQ(r.exit_code, 0);
    expect_pixels(r, starting_state, "after the repaint");
}

TEST_F(Simulation, TheWindowShowsOnlyFinishedDrawings) {
    // Every picture the window is given is written out; a repaint clears
    // the window and draws it again, and no picture may fall in between.
    const std::string shown = dir + "/shown";
    fs::create_directories(shown);
    Outcome r = run_script("lever_reverse 7\nindicator_1_off\nsnooze 5000\n", {},
                           {"YAREL_WIN_REPAINT_AFTER=13000", "YAREL_WIN_PRESENTED=" + shown});
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> frames;
    for (const auto& e : fs::directory_iterator(shown)) frames.push_back(e.path().string());
    std::sort(frames.begin(), frames.end());
    // The first drawing, the notices, the pull, the signal and the repaint.
    ASSERT_GE(frames.size(), 5u);
    const std::vector<Pixel> whole = {
        {"diagram background", X(L + 79), Y(Yo + 1) + 8, diagram_back},
        {"down running line", X(L + 69) + 5, Y(D - 1) + 8, black},
        {"signal box", X(L + 26) + 1, Y(U + 1) + 2, signal_red},
        {"dial 13, needle on", X(ir + 13) - 1, Y(Yo + 26) + 5, 0x969802},
        {"lever 13, normal", lever_x(13), Y(lever_y + 1) + 6, yellow},
    };
    bool lever_back = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        Outcome f;
        f.have_frame = frames::decode_png(frames[i], f.frame, f.why);
        expect_pixels(f, whole, frames[i]);
        // After the repaint the box stands in its starting state again.
        if (i > 0 && f.have_frame && f.frame.at(lever_x(7), Y(lever_y + 1) + 6) == lever_white) lever_back = true;
    }
    EXPECT_TRUE(lever_back) << "a picture of the redrawn box was shown";
}

TEST_F(Simulation, LeversPutBackLeaveNoTrace) {
    // Every lever but 14 (pulled at the start) is pulled and put back: the
    // frame must equal one whose levers never moved.
    std::string lines;
    for (int n = 1; n <= 16; ++n) {
        if (n == 14) continue;
        lines += "lever_reverse " + std::to_string(n) + "\nlever_normal " + std::to_string(n) + "\n";
    }
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"/modern", "/status"}}) {
        const std::string view = args.empty() ? "dial view" : "modern view with tags";
        Outcome still = run_script("\n", args);
        Outcome moved = run_script(lines, args);
        ASSERT_TRUE(still.have_frame && moved.have_frame) << view << ": " << still.why << moved.why;
        ASSERT_EQ(still.frame.width, moved.frame.width);
        ASSERT_EQ(still.frame.height, moved.frame.height);
        int differ = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < still.frame.height; ++y)
            for (int x = 0; x < still.frame.width; ++x)
                if (still.frame.at(x, y) != moved.frame.at(x, y)) {
                    if (!differ++) first_x = x, first_y = y;
                }
        EXPECT_EQ(differ, 0) << view << ": first at (" << first_x << ", " << first_y << ")";
    }
}

TEST_F(Simulation, ModernRepeatersStandAgainAfterTheNotices) {
    // The notices under the diagram cross the lamps of signals 11 to 13;
    // once they are blanked the repeaters are whole again.
    Outcome r = run_script("", {"/modern"});
    ASSERT_TRUE(r.have_frame) << r.why;
    for (int col : {ir + 5, ir + 9, ir + 13}) {
        const std::string at = "repeater at column " + std::to_string(col);
        EXPECT_EQ(r.frame.at(X(col) + 5, Y(Yo + 24) + 7), red) << at << ": lamp on";
        // Each side of the box is the same line in the rows of the notice
        // as in the row above them.
        for (int side : {col, col + 2}) {
            const int above = count_colour(r.frame, side * 10, (Yo + 24) * 16, 10, 16, darkgrey);
            EXPECT_GT(above, 0) << at;
            EXPECT_EQ(count_colour(r.frame, side * 10, (Yo + 25) * 16, 10, 16, darkgrey), above) << at << ", side " << side;
        }
    }
}

TEST_F(Simulation, RejectedUserScriptLinesEndTheRunBeforeAnyLineRuns) {
    const struct {
        const char* lines;
        const char* message;
    } cases[] = {
        {"lever_reverse 7\nputs [clock]\n", "'clock' is not a valid subcommand in user script user.txt"},
        {"lever_reverse 7\nexec ls\n", "'exec' is not a valid command in user script user.txt"},
        {"lever_reverse 7\nSnooze 10\n", "'Snooze' is not a valid command in user script user.txt"},
    };
    for (const auto& c : cases) {
        Outcome r = run_script(c.lines);
        EXPECT_EQ(r.exit_code, 0) << c.lines;
        EXPECT_NE(r.text.find(c.message), std::string::npos) << r.text;
        EXPECT_EQ(r.text.find("* Exited *"), std::string::npos) << r.text;
        expect_pixels(r, {{"lever 7 never moved", lever_x(7), Y(lever_y + 1) + 6, lever_white}}, c.lines);
    }
}

TEST_F(Simulation, AllowedNamesWithoutAProcedureFailAndTheRunEnds) {
    Outcome r = run_script("tc2_clear\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.text.find("'tc2_clear' was not found"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("* Exited *"), std::string::npos) << r.text;
}

TEST_F(Simulation, UserScriptNoticesInMagenta) {
    // Not found: the notice, then the run goes on (ended here in its wait).
    Outcome missing = run({"/script", "missing.txt"}, {"YAREL_WIN_INACTIVE_AFTER=5000"});
    EXPECT_EQ(missing.exit_code, 0);
    ASSERT_TRUE(missing.have_frame) << missing.why;
    EXPECT_GT(count_shade(missing.frame, X(L + 38), Y(Yo + 24), 200, 12, notice_magenta), 40);
    // The switch was manned silently: no lamp test has run.
    expect_pixels(missing, {{"absence switch, manned", (L + 40) * 10 + 1, (Yo + 23) * 16 + 1, darkgrey}}, "missing");

    write("user.txt", "snooze 10\n");
    Outcome loading = run({"/script", "user.txt"}, {"YAREL_WIN_INACTIVE_AFTER=5000"});
    EXPECT_EQ(loading.exit_code, 0);
    ASSERT_TRUE(loading.have_frame) << loading.why;
    EXPECT_GT(count_shade(loading.frame, X(L + 38), Y(Yo + 24), 200, 12, notice_magenta), 40);
    EXPECT_EQ(loading.text.find("* Exited *"), std::string::npos);
}

// The settings the switches leave, as a user script sees them.
const char* settings_line =
    "puts \"left=$sound_left right=$sound_right normal=$sound_lever_normal reverse=$sound_lever_reverse "
    "annun=$sound_annunciator circd=$sound_circuit_dunmarrow circw=$sound_circuit_wystane "
    "sounds=$play_sounds demo=$play_demo cancel=$cancel_allowed open=$ring_on_open dial=$dial_indicators "
    "tags=$show_rn_status script=$user_script_name\"\n";

std::string settings_of(const Outcome& r) {
    const size_t at = r.text.find("left=");
    if (at == std::string::npos) return "<none>: " + r.text;
    return r.text.substr(at, r.text.find("\r\n", at) - at);
}

TEST_F(Simulation, SwitchesAndTheIniSetTheSimulation) {
    add_sounds({"ding.wav"});
    write("user.txt", settings_line);
    write("other.txt", settings_line);
    const std::string defaults_tail =
        "annun=annunciator.wav circd=circuit-dunmarrow-jc.wav circw=circuit-wystane.wav";
    const struct {
        std::vector<std::string> args;
        std::string ini;
        std::string expected;
    } cases[] = {
        {{"/script", "user.txt"}, "",
         "left=ding.wav right=ting.wav normal=lever-normal.wav reverse=lever-reverse.wav " + defaults_tail +
             " sounds=1 demo=0 cancel=1 open=1 dial=1 tags=0 script=user.txt"},
        // Flags compared without regard to case; /status only in the /modern view.
        {{"/SCRIPT", "user.txt", "/Silent", "/NOEXIT", "/noopen", "/Status", "/wait", "/demo"}, "",
         "left=ding.wav right=ting.wav normal=lever-normal.wav reverse=lever-reverse.wav " + defaults_tail +
             " sounds=0 demo=1 cancel=0 open=0 dial=1 tags=0 script=user.txt"},
        {{"/script", "user.txt", "/modern", "/status", "/nosound"}, "",
         "left=ding.wav right=ting.wav normal=lever-normal.wav reverse=lever-reverse.wav " + defaults_tail +
             " sounds=0 demo=0 cancel=1 open=1 dial=0 tags=1 script=user.txt"},
        // The last sound switch wins, the first /script; a valued switch in
        // the last place is ignored.
        {{"/script", "user.txt", "/soundright", "a.wav", "/SoundRight", "b.wav", "/script", "other.txt",
          "/soundnormal", "n.wav", "/soundreverse", "r.wav", "/soundannun", "x.wav", "/soundcircd", "d.wav",
          "/soundcircw", "w.wav", "/soundleft"},
         "",
         "left=ding.wav right=b.wav normal=n.wav reverse=r.wav annun=x.wav circd=d.wav circw=w.wav "
         "sounds=1 demo=0 cancel=1 open=1 dial=1 tags=0 script=user.txt"},
        // The INI's switches come after the command line's: they win, except
        // for the script.
        {{"/script", "user.txt", "/soundleft", "cmd.wav"},
         "[Config]\r\nSoundLeft=ini.wav\r\nScript=other.txt\r\nSilent=yes\r\n",
         "left=ini.wav right=ting.wav normal=lever-normal.wav reverse=lever-reverse.wav " + defaults_tail +
             " sounds=0 demo=0 cancel=1 open=1 dial=1 tags=0 script=user.txt"},
        // Neither bell file: no sound of any kind.
        {{"/script", "user.txt", "/soundleft", "none.wav"}, "",
         "left=none.wav right=ting.wav normal=lever-normal.wav reverse=lever-reverse.wav " + defaults_tail +
             " sounds=0 demo=0 cancel=1 open=1 dial=1 tags=0 script=user.txt"},
    };
    for (const auto& c : cases) {
        fs::remove(dir + "/config/wystane/wystane.ini");
        if (!c.ini.empty()) write("config/wystane/wystane.ini", c.ini);
        Outcome r = run(c.args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(settings_of(r), c.expected) << c.args.back();
    }
}

TEST_F(Simulation, LeverTagsOnlyInTheModernView) {
    // Cell (x, lever_y) of lever 1 holds its N tag in grey.
    const int x0 = frame_left * 10, y0 = lever_y * 16;
    Outcome dial = run_script("", {"/status"});
    ASSERT_TRUE(dial.have_frame) << dial.why;
    EXPECT_EQ(count_colour(dial.frame, x0, y0, 10, 16, 0xC0C0C0), 0);
    Outcome modern = run_script("lever_reverse 2\n", {"/modern", "/status"});
    ASSERT_TRUE(modern.have_frame) << modern.why;
    EXPECT_GT(count_colour(modern.frame, x0, y0, 10, 16, 0xC0C0C0), 5) << "N above lever 1";
    EXPECT_GT(count_colour(modern.frame, x0 + 40, y0, 10, 16, white), 5) << "R above lever 2";
    // The modern view has lamp repeaters for 3, 11, 12 and 13 (the start
    // notice's blanks cross the "on" lamps of 11 to 13) and a green shelf.
    expect_pixels(modern, {{"repeater 3, on", X(il + 7) + 5, Y(Yo + 24) + 7, red}}, "modern view");
    for (int box : {ir + 5, ir + 9, ir + 13}) {
        EXPECT_GT(count_shade(modern.frame, box * 10, (Yo + 24) * 16, 10, 16, darkgrey), 8) << "repeater box at " << box;
        EXPECT_EQ(count_shade(dial.frame, box * 10, (Yo + 24) * 16, 10, 16, darkgrey), 0) << "dial view, " << box;
    }
    Outcome lamps = run_script("indicator_11_off\nindicator_12_on\nindicator_13_on\n", {"/modern"});
    expect_pixels(lamps,
                  {
                      {"repeater 11, off", X(ir + 5) + 5, Y(Yo + 23) + 7, cyan},
                      {"repeater 12, on", X(ir + 9) + 5, Y(Yo + 24) + 7, red},
                      {"repeater 13, on", X(ir + 13) + 5, Y(Yo + 24) + 7, red},
                  },
                  "modern view lamps");
    EXPECT_GT(count_colour(modern.frame, (L + 9) * 10, (Yo + 27) * 16, 100, 16, darkgreen), 50);
    EXPECT_EQ(count_colour(dial.frame, (L + 9) * 10, (Yo + 27) * 16, 100, 16, darkgreen), 0);
}

}  // namespace

namespace {

// ---- Keys, sounds, the preview ----

// "\x1b" typed on the terminal: the Escape key.
const std::string escape_key = "\x1b";

TEST_F(Simulation, EscapeInAWaitCancelsTheRun) {
    // Typed as soon as the box is up, before any train: no count line.
    Outcome r = run({"/silent"}, {}, escape_key, "circa 1986");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.text.find(" * Simulation Cancelled *\r\n"), std::string::npos) << r.text;
    EXPECT_EQ(r.text.find("trains were signalled"), std::string::npos) << r.text;
    // The window closed with the box drawn.
    expect_pixels(r, {{"diagram background", X(L + 79), Y(Yo + 1) + 8, diagram_back}}, "cancelled");
}

TEST_F(Simulation, WithNoexitEscapeIsNotRead) {
    // Escape is typed at once; only the window's end (after the opening's
    // waits, in the first movement) stops the run.
    Outcome r = run({"/silent", "/noexit"}, {"YAREL_WIN_INACTIVE_AFTER=40000"}, escape_key, "circa 1986");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.text.find("Cancelled"), std::string::npos) << r.text;
    bool rang = false;
    for (const std::string& t : r.titles) rang = rang || t.find("Gongcall:") != std::string::npos;
    EXPECT_TRUE(rang) << "the run went on into a movement";
}

TEST_F(Simulation, TheConsoleShowsOnlyTheSystemsOwnTexts) {
    add_sounds();
    // No sound device (ALSA without a card, where it has none): the bells
    // and a lever are tried, and no library writes its complaints.
    Outcome quiet = run_script("ring 1 Dunmarrow\nlever_reverse 4\n", {}, {"SDL_AUDIODRIVER=alsa", "YAREL_WIN_FAST=1"});
    EXPECT_EQ(quiet.exit_code, 0);
    EXPECT_EQ(quiet.text, "* Exited *\r\n");
    // A message box without a title: its text alone.
    Outcome rejected = run_script("exec ls\n");
    EXPECT_EQ(rejected.text, "'exec' is not a valid command in user script user.txt\r\n");
    // With /noexit nothing reads the keyboard: a typed Escape is not echoed.
    Outcome typed = run({"/silent", "/noexit"}, {"YAREL_WIN_INACTIVE_AFTER=40000"}, escape_key, "circa 1986");
    EXPECT_EQ(typed.exit_code, 0);
    EXPECT_EQ(typed.text.find("^["), std::string::npos) << typed.text;
    EXPECT_EQ(typed.text, "") << "the window's end prints nothing";
}

TEST_F(Simulation, CtrlCEndsTheRunAtAnyTime) {
    // In the endless main loop, with and without the Escape check.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/silent"}, std::vector<std::string>{"/silent", "/noexit"}}) {
        const std::string what = args.size() > 1 ? "with /noexit" : "reading Escape";
        std::vector<std::string> words = {build_folder + "wystane"};
        words.insert(words.end(), args.begin(), args.end());
        platform_terminal_child child;
        ASSERT_TRUE(platform_terminal_child_start(&child, words[0].c_str(), words, base_env({}), dir.c_str(), 80, 25));
        ASSERT_TRUE(platform_terminal_child_wait_for(&child, "Gongcall", 60000)) << what << ": " << child.output;
        platform_terminal_child_send(&child, "\x03");
        platform_terminal_child_finish(&child, 15000);
        EXPECT_FALSE(child.timed_out) << what;
        EXPECT_NE(child.exit_code, 0) << what << ": ended by the interrupt";
    }
}

// The samples that SDL's disk audio driver recorded (16-bit, interleaved).
std::vector<int16_t> recording(const std::string& path) {
    std::vector<int16_t> s;
    std::ifstream in(path, std::ios::binary);
    char b[2];
    while (in.read(b, 2)) s.push_back(static_cast<int16_t>(static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8));
    return s;
}

int loud_samples(const std::vector<int16_t>& s) {
    int n = 0;
    for (int16_t v : s)
        if (v > 4000 || v < -4000) ++n;
    return n;
}

// Sign changes per loud sample: a higher bell changes sign more often.
double crossing_rate(const std::vector<int16_t>& s) {
    int crossings = 0, loud = 0;
    for (size_t i = 2; i < s.size(); i += 2) {
        if ((s[i] >= 0) != (s[i - 2] >= 0)) ++crossings;
        if (s[i] > 2000 || s[i] < -2000) ++loud;
    }
    return loud ? double(crossings) / loud : 0.0;
}

// A WAV that is loud from its first sample (a square wave): a lever sound
// that even a fast-mode pull of a few milliseconds records.
std::string square_wav() {
    std::string data;
    for (int i = 0; i < 22050; ++i) {
        const int16_t v = (i / 20) % 2 ? 20000 : -20000;
        data += char(v & 255);
        data += char((v >> 8) & 255);
    }
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    return "RIFF" + u32(36 + uint32_t(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
           u32(44100) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

// A sound case: a user script's lines (or switches) and whether its run is
// heard on SDL's disk audio device.
struct SoundCase {
    const char* what;
    const char* lines;
    std::vector<std::string> args;
    bool without_bells;
    bool real_time;
    bool heard;
};

// Bells and levers, in tests that run side by side: each case is one run of
// the program recorded by the disk audio driver.
class SimulationSounds : public Simulation {
protected:
    // Runs the cases in order; returns each one's recording.
    std::vector<std::vector<int16_t>> play(const std::vector<SoundCase>& cases) {
        add_sounds();
        write("square.wav", square_wav());
        const std::string raw = dir + "/audio.raw";
        const std::vector<std::string> disk = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw};
        std::vector<std::vector<int16_t>> recordings;
        for (const auto& c : cases) {
            if (c.without_bells) {
                fs::remove(dir + "/ding.wav");
                fs::remove(dir + "/ting.wav");
            }
            fs::remove(raw);
            std::vector<std::string> env = disk;
            if (c.real_time) env.push_back("YAREL_WIN_FAST=0");
            Outcome r = run_script(c.lines, c.args, env);
            EXPECT_EQ(r.exit_code, 0) << c.what;
            EXPECT_NE(r.text.find("* Exited *"), std::string::npos) << c.what << ": " << r.text;
            recordings.push_back(recording(raw));
            const std::vector<int16_t>& s = recordings.back();
            if (c.heard) {
                EXPECT_GT(loud_samples(s), 100) << c.what;
            } else {
                EXPECT_EQ(loud_samples(s), 0) << c.what;
            }
        }
        return recordings;
    }
};

TEST_F(SimulationSounds, BellsReachTheAudioDevice) {
    const auto s = play({
        {"the Wrenborough bell", "ring 2 Wrenborough\n", {}, false, false, true},
        {"the Dunmarrow bell", "ring 2 Dunmarrow\n", {}, false, false, true},
        {"silent", "ring 2 Dunmarrow\n", {"/silent"}, false, false, false},
    });
    ASSERT_EQ(s.size(), 3u);
    EXPECT_GT(crossing_rate(s[1]), crossing_rate(s[0]) * 1.2) << "ting.wav rings higher than ding.wav";
}

// A lever's sound plays only for the lever's wait, which the fast mode makes
// too short to reach the device: the lever cases run in real time.
TEST_F(SimulationSounds, LeverReachesTheAudioDevice) {
    play({{"a lever pulled and put back", "lever_reverse 4\nlever_normal 4\n",
           {"/soundreverse", "square.wav", "/soundnormal", "square.wav"}, false, true, true}});
}

TEST_F(SimulationSounds, WithoutTheBellFilesNoSoundPlays) {
    play({{"no bell file", "lever_reverse 4\n", {"/soundreverse", "square.wav"}, true, true, false}});
}

TEST_F(Simulation, LeverWaitsKeepTheirTimeWithSound) {
    // Three pulls (1700 ms) and three returns (2000 ms), each with its sound
    // on a device, in real time: starting and stopping a sound must not
    // lengthen the waits. The bound leaves room for a busy machine.
    add_sounds();
    write("user.txt", "puts start\nlever_reverse 4\nlever_normal 4\nlever_reverse 5\nlever_normal 5\n"
                      "lever_reverse 7\nlever_normal 7\nputs end\n");
    const std::vector<std::string> words = {build_folder + "wystane", "/script", "user.txt"};
    platform_terminal_child child;
    ASSERT_TRUE(platform_terminal_child_start(&child, words[0].c_str(), words, base_env({"YAREL_WIN_FAST=0"}),
                                              dir.c_str(), 80, 25));
    ASSERT_TRUE(platform_terminal_child_wait_for(&child, "start\r\n", 60000)) << child.output;
    const auto from = std::chrono::steady_clock::now();
    ASSERT_TRUE(platform_terminal_child_wait_for(&child, "end\r\n", 60000)) << child.output;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from);
    platform_terminal_child_finish(&child, 60000);
    EXPECT_EQ(child.exit_code, 0);
    EXPECT_GE(took.count(), 3 * (1700 + 2000));
    EXPECT_LT(took.count(), 3 * (1700 + 2000) + 500) << "the levers' sounds delayed their waits";
}

TEST_F(Simulation, TheOpeningRingsFiveFiveFiveToDunmarrow) {
    add_sounds();
    const std::string raw = dir + "/audio.raw";
    const std::vector<std::string> disk = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw};
    // In real time, so that the beats stand apart: the notice (4 s), a
    // second, the lamp test (6 s), the ring (6.3 s of beats and pauses),
    // a second. The window ends where the ring ends (its last beat rings
    // out for 0.9 s; a real-time wait may come out a little short), before
    // any movement.
    std::vector<std::string> env = disk;
    env.push_back("YAREL_WIN_FAST=0");
    env.push_back("YAREL_WIN_INACTIVE_AFTER=17300");
    Outcome r = run({}, env);
    EXPECT_EQ(r.exit_code, 0);
    for (const std::string& t : r.titles) EXPECT_EQ(t.find("Gongcall"), std::string::npos) << t;
    const std::vector<int16_t> s = recording(raw);
    // Count the beats: a strike comes while the one before still rings, so
    // a beat is a sudden rise of the loudness (10 ms windows of the 44100 Hz
    // stereo stream), at least 100 ms after the one before.
    std::vector<int> loudness;
    for (size_t at = 0; at + 882 <= s.size(); at += 882) {
        int peak = 0;
        for (size_t i = at; i < at + 882; ++i) peak = std::max(peak, std::abs(int(s[i])));
        loudness.push_back(peak);
    }
    int beats = 0, last_beat = -100;
    for (int w = 0; w < int(loudness.size()); ++w) {
        int before = 0;
        for (int k = std::max(0, w - 3); k < w; ++k) before = std::max(before, loudness[k]);
        if (loudness[w] > 6000 && loudness[w] * 10 > before * 16 && w - last_beat >= 10) {
            ++beats;
            last_beat = w;
        }
    }
    EXPECT_EQ(beats, 15);
}

TEST_F(Simulation, NoOpenAndSilentRingNothingBeforeTheFirstMovement) {
    add_sounds();
    const std::string raw = dir + "/audio.raw";
    const std::vector<std::string> disk = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw};
    for (const char* flag : {"/noopen", "/silent"}) {
        fs::remove(raw);
        std::vector<std::string> quick = disk;
        quick.push_back("YAREL_WIN_INACTIVE_AFTER=11000");
        Outcome q = run({flag}, quick);
        EXPECT_EQ(q.exit_code, 0) << flag;
        EXPECT_EQ(loud_samples(recording(raw)), 0) << flag;
        EXPECT_NE(q.text.find("Closing the window..."), std::string::npos) << flag << ": " << q.text;
    }
}

TEST_F(Simulation, ThePreviewRunsItsThirtySecondsAndEnds) {
    Outcome r = run({"/p", "1"}, {}, "", "", 90000);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.timed_out);
}

}  // namespace

namespace {

// ---- Train movements, the demo and the main loop ----

const std::vector<std::string> movement_names = {"up_main",      "down_main",      "down_up_main", "up_following",
                                                 "down_following", "tamper_in", "tamper_out"};

// The movements in the order their titles named them (a movement of two
// trains may name itself twice in a row; such repeats count once only when
// no other title of a movement stands between them).
std::vector<std::string> movement_titles(const Outcome& r) {
    std::vector<std::string> names;
    for (const std::string& t : r.titles)
        for (const std::string& m : movement_names)
            if (t == "Wystane Signalbox - " + m) names.push_back(m);
    return names;
}

TEST_F(Simulation, TheMainLoopTitlesItsMovementsAndASeedReplaysThem) {
    // The main loop, sped up and silent, until the window goes inactive
    // after 3,000,000 ms of waits (some ten movements).
    const std::vector<std::string> env = {"WYSTANE_SEED=6", "YAREL_WIN_INACTIVE_AFTER=3000000"};
    Outcome first = run({"/silent"}, env);
    EXPECT_EQ(first.exit_code, 0);
    ASSERT_GT(first.titles.size(), 10u);
    EXPECT_EQ(first.titles[0], "Wystane Signalbox circa 1986");
    // A movement rings first (its titles name the code and the box), counts
    // its train at line clear, then names itself.
    EXPECT_EQ(first.titles[1].rfind("Wystane Signalbox - Gongcall: 1 (", 0), 0u) << first.titles[1];
    bool one_train = false, two_trains = false;
    for (const std::string& t : first.titles) {
        one_train = one_train || t == "Wystane Signalbox (1 train)";
        two_trains = two_trains || t == "Wystane Signalbox (2 trains)";
    }
    EXPECT_TRUE(one_train);
    EXPECT_TRUE(two_trains);
    const std::vector<std::string> movements = movement_titles(first);
    EXPECT_GE(movements.size(), 8u);

    // The same seed gives the same run; another seed another.
    Outcome again = run({"/silent"}, env);
    EXPECT_EQ(again.titles, first.titles);
    Outcome other = run({"/silent"}, {"WYSTANE_SEED=7", "YAREL_WIN_INACTIVE_AFTER=3000000"});
    EXPECT_NE(other.titles, first.titles);
}

TEST_F(Simulation, TamperMovementsAlternate) {
    Outcome r = run({"/silent"}, {"WYSTANE_SEED=6", "YAREL_WIN_INACTIVE_AFTER=16000000"});
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> tampers;
    for (const std::string& m : movement_titles(r))
        if (m.rfind("tamper", 0) == 0) tampers.push_back(m);
    ASSERT_GE(tampers.size(), 3u) << "this seed's run holds several tamper movements";
    for (size_t i = 0; i < tampers.size(); ++i) EXPECT_EQ(tampers[i], i % 2 ? "tamper_out" : "tamper_in") << i;
    // Each names the track machine next (after the titles of its rings).
    for (size_t i = 0; i < r.titles.size(); ++i) {
        const bool in = r.titles[i] == "Wystane Signalbox - tamper_in";
        if (!in && r.titles[i] != "Wystane Signalbox - tamper_out") continue;
        size_t next = i + 1;
        while (next < r.titles.size() && r.titles[next].find("Gongcall:") != std::string::npos) ++next;
        ASSERT_LT(next, r.titles.size());
        EXPECT_EQ(r.titles[next], in ? "Wystane Signalbox - 7Z02 Tamper for Down Sidings"
                                     : "Wystane Signalbox - 7Z02 Tamper ex-Down Sidings");
    }
}

TEST_F(Simulation, EveryMovementLeavesTheBoxAtRest) {
    // With this seed the first movement (up_following) ends at 349,600 ms
    // of waits and the second starts at 363,200; the fourth (tamper_in)
    // ends at 987,000 and the fifth starts at 998,000. The window ends in
    // those pauses.
    for (const char* at : {"356000", "992000"}) {
        Outcome r = run({"/silent"}, {"WYSTANE_SEED=6", std::string("YAREL_WIN_INACTIVE_AFTER=") + at});
        EXPECT_EQ(r.exit_code, 0) << at;
        EXPECT_GE(movement_titles(r).size(), 1u) << at;
        expect_pixels(r, starting_state, std::string("after the movements, at ") + at);
        // Both instruments normal: every needle cell shows its arrow.
        for (int col : {bil + 2, bir + 2})
            for (int row : {biy + 1, biy + 3})
                EXPECT_LT(count_colour(r.frame, col * 10, row * 16, 10, 16, white), 160) << at << " " << col << "," << row;
    }
}

TEST_F(Simulation, EscapeAfterTrainsCountsThem) {
    Outcome r = run({"/silent"}, {"WYSTANE_SEED=6"}, escape_key, "(2 trains)");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.text.find(" * Simulation Cancelled *\r\n"), std::string::npos) << r.text;
    const size_t at = r.text.find(" trains were signalled during this session\r\n");
    ASSERT_NE(at, std::string::npos) << r.text;
    const size_t start = r.text.rfind("\n", at);
    EXPECT_GE(std::stoi(r.text.substr(start + 2, at - start - 2)), 2) << r.text;
    // The fixed parts of the picture are unchanged.
    expect_pixels(r,
                  {{"diagram background", X(L + 79), Y(Yo + 1) + 8, diagram_back},
                   {"down platform", X(L + 36) + 5, Y(D - 3) + 8, platform_yellow},
                   {"signal box", X(L + 26) + 1, Y(U + 1) + 2, signal_red}},
                  "cancelled");
}

TEST_F(Simulation, TheDemoRunsOneDownTrainOverAndOver) {
    Outcome r = run({"/silent", "/demo"}, {}, escape_key, "(2 trains)");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.timed_out);
    bool demo_title = false;
    for (const std::string& t : r.titles) demo_title = demo_title || t == "Wystane Signalbox - Demo (down line train - Press ESC to exit)";
    EXPECT_TRUE(demo_title);
    EXPECT_TRUE(movement_titles(r).empty()) << "no movement of the main loop";
    EXPECT_NE(r.text.find(" * Simulation Cancelled *\r\n"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(" trains were signalled during this session"), std::string::npos) << r.text;
}

}  // namespace

namespace {

// ---- Start-up failures: a message, a key, the end ----

TEST_F(Simulation, StartUpFailuresWaitForAKeyAndEnd) {
    // A copy of the program in a folder without the plug-in.
    fs::copy_file(build_folder + "wystane", dir + "/wystane");
    fs::permissions(dir + "/wystane", fs::perms::owner_all);
    const struct {
        const char* what;
        std::string program;
        std::vector<std::string> env;
        std::string message;
    } cases[] = {
        {"no plug-in", dir + "/wystane", {}, "Failed to load plugin yarel_win.dll. Ensure it's in the same folder\r\n"},
        {"a small screen", build_folder + "wystane", {"YAREL_SCREEN_SIZE=1023x768"},
         "Minium required screen resolution is 1024 x 720\r\n(Currently 1023 x 768)\r\n"},
        {"a short screen", build_folder + "wystane", {"YAREL_SCREEN_SIZE=1024x719"},
         "Minium required screen resolution is 1024 x 720\r\n(Currently 1024 x 719)\r\n"},
        // Without the headless surface and without a video service no window opens.
        {"no window", build_folder + "wystane", {"YAREL_WIN_HEADLESS", "SDL_VIDEODRIVER=no-such-driver"},
         "Failed to open console output window at line "},
        // Nor without a display: no library's warnings come first.
        {"no display", build_folder + "wystane", {"YAREL_WIN_HEADLESS", "SDL_VIDEODRIVER"},
         "Failed to open console output window at line "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> env = base_env(c.env);
        platform_terminal_child child;
        ASSERT_TRUE(platform_terminal_child_start(&child, c.program.c_str(), {c.program}, env, dir.c_str(), 80, 25));
        // The key is typed once the program waits for it (keys typed before
        // are drained).
        EXPECT_TRUE(platform_terminal_child_wait_for(&child, "Press a key...", 30000))
            << c.what << ": " << child.output.substr(0, 300);
        platform_terminal_child_send(&child, " ");
        platform_terminal_child_finish(&child, 30000);
        EXPECT_EQ(child.exit_code, 0) << c.what;
        const std::string text = plain_text(child.output, nullptr);
        EXPECT_EQ(text.find(c.message), 0u) << c.what << ": " << text;
        EXPECT_FALSE(fs::exists(frame_path())) << c.what;
    }
}

}  // namespace
