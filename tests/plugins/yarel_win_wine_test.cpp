// The Windows program of the 64-bit Windows tree (build-win64 beside the
// sources, or the folder YAREL_WINDOWS_BUILD names), run under wine64:
// the same drawing gives the same pixels as the plug-in of this build;
// wystane.exe shows the signal box in a real full-screen window on an X
// server of its own and ends at Escape; the screensaver preview runs as a
// child of another program's window and ends when that window goes.
// Each test is skipped, with the reason, when wine64, Xvfb, xwd, xdotool or
// the Windows tree is missing.
#ifndef _WIN32  // these tests start the Windows tree from Linux
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "commands/system/plugin_loader.h"
#include "tests/kit/frame_image.h"
#include "tests/kit/script_fixture.h"

namespace {

namespace fs = std::filesystem;
using frames::decode_png;
using frames::decode_xwd;
using frames::Image;

bool have_program(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string wine64() {
    if (fs::exists("/usr/lib/wine/wine64")) return "/usr/lib/wine/wine64";
    return have_program("wine64") ? "wine64" : "";
}

fs::path windows_tree() {
    const char* dir = getenv("YAREL_WINDOWS_BUILD");
    return dir && *dir ? fs::path(dir) : fs::path(YAREL_SOURCE_DIR) / "build-win64";
}

fs::path work_dir() {
    const fs::path dir = fs::path(YAREL_BINARY_DIR) / "tests" / "yarel_win_wine_test";
    fs::create_directories(dir);
    return dir;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string test_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// A file of the work folder that belongs to the running test alone, so that
// tests run side by side never read or remove each other's files.
fs::path test_file(const std::string& name) { return work_dir() / (test_name() + "." + name); }

// The environment of a Windows program: a wine prefix for each test, so that
// programs of tests run side by side never share a wine server.
std::string wine_env() {
    return "WINEPREFIX='" + (work_dir() / ("wine-prefix-" + test_name())).string() +
           "' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' ";
}

// Gives the test its wine prefix before any of its programs starts. Making a
// prefix takes a while (and much longer on a busy machine), and two made at
// once slow each other down, so one is made, under a lock, in the work
// folder; it counts as made only once wine's start-up programs have all
// ended. Each test then takes a copy of it.
void prepare_wine_prefix() {
    const fs::path dir = work_dir(), made = dir / "wine-prefix-made";
    const std::string mine = (dir / ("wine-prefix-" + test_name())).string();
    const std::string server = fs::path(wine64()).parent_path() / "wineserver64";
    const std::string opts = "WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' ";
    const std::string make =
        "if [ ! -e '" + made.string() + "/.made' ]; then rm -rf '" + made.string() + "'; " +
        "env -u DISPLAY WINEPREFIX='" + made.string() + "' " + opts + "timeout 600 '" + wine64() +
        "' cmd /c exit 0 && " + "WINEPREFIX='" + made.string() + "' timeout 120 '" +
        (fs::exists(server) ? server : std::string("wineserver")) + "' -w && touch '" + made.string() +
        "/.made'; fi";
    const std::string cmd = "flock '" + (dir / "wine-prefix.lock").string() + "' sh -c \"" + make +
                            "\" >/dev/null 2>&1; [ -d '" + mine + "' ] || { rm -rf '" + mine + ".part' && cp -a '" +
                            made.string() + "' '" + mine + ".part' && mv '" + mine + ".part' '" + mine + "'; }";
    std::system(cmd.c_str());
}

// Skips the test unless wine64 and the named files of the Windows tree exist.
#define REQUIRE_WINDOWS_TREE(...)                                                                         \
    do {                                                                                                  \
        if (wine64().empty()) GTEST_SKIP() << "wine64 is not installed";                                  \
        for (const char* file : {__VA_ARGS__})                                                            \
            if (!fs::exists(windows_tree() / file))                                                       \
                GTEST_SKIP() << (windows_tree() / file).string() << " is missing (make windows builds it)"; \
        prepare_wine_prefix();                                                                            \
    } while (0)

#define REQUIRE_X_TOOLS()                                                                   \
    do {                                                                                    \
        for (const char* tool : {"Xvfb", "xwd", "xdotool"})                                 \
            if (!have_program(tool)) GTEST_SKIP() << tool << " is not installed";           \
    } while (0)

// An X server of its own, on a free display from :57 on, stopped (by the
// process id it started) when the test ends. Tests side by side start their
// search at different numbers, and a display is taken only when its lock
// file names the server started for it.
class XServer {
public:
    XServer() {
        const int first = 57 + (int)(getpid() % 20);
        for (int n = first; n < first + 40; ++n) {
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                continue;
            const fs::path pid_file = test_file("xvfb.pid");
            fs::remove(pid_file);
            const std::string cmd = "Xvfb :" + std::to_string(n) +
                                    " -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & echo $! > '" +
                                    pid_file.string() + "'";
            if (std::system(cmd.c_str()) != 0) continue;
            pid_ = std::atoi(read_text(pid_file).c_str());
            for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The display is ours when its lock file names our server.
            const fs::path lock = "/tmp/.X" + std::to_string(n) + "-lock";
            for (int i = 0; i < 40 && std::atoi(read_text(lock).c_str()) != pid_ && kill(pid_, 0) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && std::atoi(read_text(lock).c_str()) == pid_) {
                display_ = ":" + std::to_string(n);
                return;
            }
            stop();
        }
    }
    ~XServer() { stop(); }
    const std::string& display() const { return display_; }
    // A dump of the whole screen, read back.
    bool screenshot(Image& img, std::string& why) const {
        const fs::path shot = test_file("screen.xwd");
        fs::remove(shot);
        std::system(("DISPLAY=" + display_ + " xwd -root -silent > '" + shot.string() + "' 2>/dev/null").c_str());
        return decode_xwd(shot.string(), img, why);
    }
    void run(const std::string& command) const { std::system(("DISPLAY=" + display_ + " " + command).c_str()); }

private:
    void stop() {
        if (pid_ > 0) kill(pid_, SIGTERM);
        pid_ = 0;
    }
    int pid_ = 0;
    std::string display_;
};

// A Windows program started in the background; its output goes to a file.
class WindowsProcess {
public:
    WindowsProcess(const std::string& env, const std::string& program, const std::string& args, const fs::path& out)
        : out_(out) {
        const fs::path pid_file = out.string() + ".pid", status = out.string() + ".status";
        fs::remove(out);
        fs::remove(status);
        status_ = status;
        const std::string cmd = "( cd '" + windows_tree().string() + "' && " + env + wine_env() + "'" + wine64() +
                                "' '" + program + "' " + args + " < /dev/null > '" + out.string() +
                                "' 2>&1; echo $? > '" + status.string() + "' ) & echo $! > '" + pid_file.string() + "'";
        std::system(cmd.c_str());
        pid_ = std::atoi(read_text(pid_file).c_str());
    }
    ~WindowsProcess() {
        if (!finished() && pid_ > 0) kill(pid_, SIGTERM);
    }
    bool finished() const { return fs::exists(status_) && !read_text(status_).empty(); }
    // Waits up to ms milliseconds for the end; the exit code, -1 when it goes on.
    int wait(int ms) const {
        for (int waited = 0; waited < ms && !finished(); waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return finished() ? std::atoi(read_text(status_).c_str()) : -1;
    }
    std::string output() const { return read_text(out_); }

private:
    fs::path out_, status_;
    int pid_ = 0;
};

// The share of pixels two images of one size have alike.
double alike(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.px.empty()) return 0;
    size_t same = 0;
    for (size_t i = 0; i < a.px.size(); ++i) same += a.px[i] == b.px[i];
    return (double)same / a.px.size();
}

// A drawing of every kind: frames with tees, text in the cell font with code
// page 437 bytes, the four label sizes, discs, lines, the signal figure.
const char* kDrawing =
    "lib yarel_win\n"
    "win create -fullscreen\n"
    "win cursor hide\n"
    "win box 2 1 30 10 black \"#E8E5C4\"\n"
    "win box 4 3 12 4 white darkred -single\n"
    "win textcolor white \"#102030\"\n"
    "win gotoxy 5 12\n"
    "win puts \"Wystane \xC9\xCD\xCB\xCD\xBB \xB0\xB1\xB2\xDB \x10\x11 \xE1\xE0\x9C\"\n"
    "win textcolor black yellow\n"
    "win setpos 100 300\nwin puts \"Label 6\" -size 6\n"
    "win setpos 200 300\nwin puts \"Label 8\" -size 8\n"
    "win setpos 300 300\nwin puts \"Label 12\" -size 12\n"
    "win setpos 450 300\nwin puts \"Label 16\" -size 16\n"
    "win circle 600 500 \"#DC143C\" 40 -fill\n"
    "win circle 600 500 yellow 9 -fill\n"
    "win line 100 600 700 640 \"#00FF00\" 6\n"
    "win line 800 100 800 100 white 7\n"
    "win para 900 400 10 10 65 50 white 1\n"
    "win close\n"
    "lib yarel_win -unload\n";

TEST(YarelWinWine, SameDrawingGivesTheSamePixelsHeadless) {
    REQUIRE_WINDOWS_TREE("tests/yarel-run.exe", "tests/yarel_win.dll");
    const fs::path dir = work_dir();
    const fs::path script = dir / "drawing.yarel", here = dir / "drawing_linux.png", there = dir / "drawing_windows.png";
    std::ofstream(script, std::ios::binary) << kDrawing;
    fs::remove(here);
    fs::remove(there);
    {
        YarelScript run;
        setenv("YAREL_WIN_HEADLESS", "1", 1);
        setenv("YAREL_WIN_SIZE", "1024x768", 1);
        setenv("YAREL_WIN_FRAME", here.c_str(), 1);
        ScriptOutcome r = run.run(kDrawing);
        unsetenv("YAREL_WIN_HEADLESS");
        unsetenv("YAREL_WIN_SIZE");
        unsetenv("YAREL_WIN_FRAME");
        ASSERT_EQ(r.status, 0) << r.result << r.output;
        EXPECT_EQ(yarelPluginModuleCount(), 0);
    }
    // The Windows program runs headless too: no window, only the surface.
    WindowsProcess p("YAREL_WIN_HEADLESS=1 YAREL_WIN_SIZE=1024x768 YAREL_WIN_FRAME='" + there.string() + "' ",
                     "tests/yarel-run.exe", "-n '" + script.string() + "'", dir / "drawing.out");
    ASSERT_EQ(p.wait(120000), 0) << p.output();
    Image a, b;
    std::string why;
    ASSERT_TRUE(decode_png(here.string(), a, why)) << why;
    ASSERT_TRUE(decode_png(there.string(), b, why)) << why;
    ASSERT_EQ(b.width, 1024);
    ASSERT_EQ(b.height, 768);
    size_t differ = 0, first = a.px.size();
    for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i)
        if (a.px[i] != b.px[i]) {
            ++differ;
            if (first == a.px.size()) first = i;
        }
    EXPECT_EQ(differ, 0u) << "first at " << first % 1024 << "," << first / 1024;
    EXPECT_EQ(b.at(250, 60), 0xE8E5C4u) << "the box is drawn at all";
}

TEST(YarelWinWine, WystaneShowsTheSignalBoxUntilEscape) {
    REQUIRE_WINDOWS_TREE("wystane.exe", "yarel_win.dll");
    REQUIRE_X_TOOLS();
    const fs::path dir = work_dir(), reference = dir / "signalbox_linux.png";
    // The signal box as this build draws it, before its first movement.
    fs::remove(reference);
    const std::string linux_run = "cd '" + dir.string() + "' && YAREL_WIN_HEADLESS=1 YAREL_WIN_SIZE=1024x768 "
                                  "YAREL_WIN_INACTIVE_AFTER=1 WYSTANE_SEED=7 YAREL_WIN_FRAME='" + reference.string() +
                                  "' timeout 120 '" YAREL_BINARY_DIR "/wystane' /silent < /dev/null > signalbox_linux.out 2>&1";
    ASSERT_EQ(std::system(linux_run.c_str()), 0) << read_text(dir / "signalbox_linux.out");
    Image expected;
    std::string why;
    ASSERT_TRUE(decode_png(reference.string(), expected, why)) << why;

    XServer x;
    ASSERT_FALSE(x.display().empty()) << "no X server could be started";
    WindowsProcess p("DISPLAY=" + x.display() + " WYSTANE_SEED=7 ", "wystane.exe", "/silent", dir / "signalbox.out");
    // The first run of a fresh wine prefix takes a while; then the diagram
    // is drawn. The screen is read until it shows the signal box.
    Image shot;
    double best = 0;
    for (int i = 0; i < 240 && best < 0.97 && !p.finished(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (x.screenshot(shot, why)) best = std::max(best, alike(shot, expected));
    }
    ASSERT_FALSE(p.finished()) << "wystane.exe ended by itself\n" << p.output();
    EXPECT_GE(best, 0.97) << "the screen does not show the signal box as drawn here\n" << p.output();
    ASSERT_EQ(shot.width, 1024);
    EXPECT_EQ(shot.at(1023, 767), expected.at(1023, 767)) << "the window covers the whole screen";
    // Escape makes the window inactive; the simulation unloads the plug-in
    // and ends.
    int code = -1;
    for (int i = 0; i < 20 && code < 0; ++i) {
        x.run("xdotool key Escape");
        code = p.wait(1000);
    }
    EXPECT_EQ(code, 0) << "wystane.exe did not end at Escape\n" << p.output();
}

TEST(YarelWinWine, PreviewEndsWhenItsHostWindowGoes) {
    REQUIRE_WINDOWS_TREE("wystane.exe", "yarel_win.dll", "tests/preview_host.exe");
    REQUIRE_X_TOOLS();
    const fs::path dir = work_dir();
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "no X server could be started";
    const std::string display = "DISPLAY=" + x.display() + " ";
    WindowsProcess host(display, "tests/preview_host.exe", "12000", dir / "preview_host.out");
    std::string handle;
    for (int i = 0; i < 2400 && handle.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::istringstream(host.output()) >> handle;
    }
    ASSERT_FALSE(handle.empty()) << "the host window did not open";
    WindowsProcess preview(display, "wystane.exe", "/p " + handle, dir / "preview.out");
    // The preview keeps running while its host window is there...
    EXPECT_EQ(preview.wait(5000), -1) << preview.output();
    // ... and ends, well before its own 30 seconds, once the window goes
    // (12 seconds after the host started; the limit leaves room for a busy
    // machine and still ends before the preview's own time would).
    ASSERT_EQ(host.wait(20000), 0) << host.output();
    EXPECT_NE(host.output().find("gone"), std::string::npos);
    EXPECT_EQ(preview.wait(15000), 0) << "the preview did not end with its window\n" << preview.output();
}

}  // namespace
#endif  // _WIN32
