// The wystane program run as a separate process, with its own user folder
// (XDG_CONFIG_HOME and HOME in a temporary folder) and standard input a
// pipe, so that nothing waits for a key: help, configuration, the argument
// errors, /echo and a plain run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/help_text.h"
#include "host/host_settings.h"
#include "host/simulation_script.h"
#include "platform/capture_output.h"
#include "platform/child_process.h"
#include "platform/filesystem.h"
#include "support/heap_strings.h"

namespace {

// The folder as the program itself reports it: symbolic links resolved.
const std::string program_folder = std::filesystem::canonical(YAREL_BINARY_DIR).string() + "/";

// Each test has a temporary folder of its own: SetUp makes it, run() hands it to the child as home
// and configuration root, TearDown deletes the tree. An ini written by one test therefore can't
// reach the next.
class WystaneProgram : public ::testing::Test {
protected:
    std::string home;
    void SetUp() override {
        char dir[512];
        ASSERT_TRUE(platform_make_unique_directory("wystane-run-", dir, sizeof dir));
        home = dir;
    }
    void TearDown() override { platform_remove_tree(home.c_str()); }

    // Starts the program (the built wystane when program is empty) and returns what it did. The
    // env list is taken by value because two more entries are appended here. The checks are EXPECT
    // because ASSERT returns without a value and doesn't compile in a function that returns one,
    // so the outcome is handed back even after a failure.
    platform_child_outcome run(const std::vector<std::string>& args, const std::string& program = "",
                               std::vector<std::string> env = {}) {
        std::string path = program.empty() ? program_folder + "wystane" : program;
        std::vector<std::string> words = {path};
        words.insert(words.end(), args.begin(), args.end());
        env.push_back("XDG_CONFIG_HOME=" + home + "/config");
        env.push_back("HOME=" + home);
        platform_child_outcome outcome;
        EXPECT_TRUE(platform_run_program(path.c_str(), words, env, "", 30000, &outcome)) << path;
        EXPECT_FALSE(outcome.timed_out) << path;
        return outcome;
    }
    // Must agree with the XDG_CONFIG_HOME that run() passes: with home /tmp/w the child gets
    // /tmp/w/config, and its ini is /tmp/w/config/wystane/wystane.ini.
    std::string user_ini() const { return home + "/config/wystane/wystane.ini"; }
    // The parent folders are made first, as ofstream doesn't create them, and binary mode keeps
    // the CR LF in the text byte for byte.
    void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
};

std::string help_as_printed() {
    std::string text;
    for (int i = 0; i < HOST_HELP_LINE_COUNT; ++i) {
        std::string line = host_help_lines[i];
        // The first line is filled with spaces to 79 columns, so a title of 30 characters gets 49
        // more. Taking the maximum matters because resize would cut a title longer than that.
        if (i == 0) line.resize(std::max<size_t>(line.size(), 79), ' ');
        text += line + "\r\n";
    }
    return text;
}

TEST_F(WystaneProgram, HelpThroughAPipeIsPrintedWholeAndExitsZero) {
    platform_child_outcome r = run({"/?"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, help_as_printed());
}

// /config and /ECHO don't act as soon as they are read, since a later /? still wins. The two
// errors do stop the reading: eleven plain words exceed the limit of ten before /? is met, and an
// embedded quote gives exit code 4 when it comes before /? but goes unnoticed after it.
TEST_F(WystaneProgram, ArgumentsDecideInTheirOrder) {
    const std::string quote = "Syntax error: Embedded \" found. Don't end quoted paths with a \\ character\n";
    const std::string too_many = "Too many parameters: use Wystane /? for help\n";
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string output;  // "" for the help text
    } cases[] = {
        {{"/config", "/?"}, 0, ""},
        {{"/ECHO", "/?"}, 0, ""},
        {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "/?"}, 1, too_many},
        {{"c:\\say \"x\"", "/?"}, 4, quote},
        {{"/?", "c:\\say \"x\""}, 0, ""},
    };
    for (const Case& c : cases) {
        platform_child_outcome r = run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args.front();
        EXPECT_EQ(r.output, c.output.empty() ? help_as_printed() : c.output) << c.args.front();
    }
}

// The label brings its own padding: its two columns together are 27 characters wide, so the values
// line up with each other and with the two paths above.
std::string table_line(const std::string& label, const std::string& value) { return label + value + "\r\n"; }

TEST_F(WystaneProgram, ConfigurationWithoutAnIniShowsTheUserFolderPath) {
#ifdef _WIN32
    GTEST_SKIP() << "the user folder is redirected through XDG_CONFIG_HOME, and Windows takes it from the shell";
#endif
    platform_child_outcome r = run({"/config"});
    EXPECT_EQ(r.exit_code, 0);
    const std::string dashes(79, '-');
    std::string expected = "Program Configuration v1.06 14th May 2023\r\n" + dashes + "\r\n" +
                           "Application path:          " + program_folder + "\r\n" +
                           "Configuration (INI) file:  " + user_ini() + "\r\n" + dashes + "\r\n" +
                           "Cmd Arg       INI Option   Value\r\n" + dashes + "\r\n" +
                           "/SILENT       Silent       False\r\n/STATUS       Status       False\r\n" +
                           "/NOOPEN       NoOpenSignal False\r\n/DEMO         ShowDemo     False\r\n";
    for (const char* label : {"/SCRIPT       Script       ", "/SOUNDANNUN   SoundAnnun   ", "/SOUNDCIRCD   SoundCircD   ",
                              "/SOUNDCIRCW   SoundCircW   ", "/SOUNDLEFT    SoundLeft    ", "/SOUNDRIGHT   SoundRight   ",
                              "/SOUNDNORMAL  SoundNormal  ", "/SOUNDREVERSE SoundReverse "})
        expected += table_line(label, "Unconfigured");
    expected += dashes + "\r\n";
    EXPECT_EQ(r.output, expected);
    // Asking for the configuration makes the user's wystane folder but writes no ini, so the path
    // shown names a file that doesn't exist yet.
    EXPECT_TRUE(std::filesystem::is_directory(home + "/config/wystane"));
    EXPECT_FALSE(std::filesystem::exists(user_ini()));

    // /info is the same table; so is the screensaver name.
    EXPECT_EQ(run({"/info"}).output, expected);
    EXPECT_EQ(run({"/Config"}, program_folder + "wystane.scr").output, expected);
    // Ten plain arguments are accepted.
    EXPECT_EQ(run({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "/config"}).output, expected);
}

TEST_F(WystaneProgram, ConfigurationFromTheUserIni) {
#ifdef _WIN32
    GTEST_SKIP() << "the user folder is redirected through XDG_CONFIG_HOME, and Windows takes it from the shell";
#endif
    // yes and true both count as True, while maybe falls back to False, as does NoOpenSignal,
    // which the ini leaves out.
    write(user_ini(),
          "[Config]\r\nSilent=yes\r\nStatus=maybe\r\nShowDemo=true\r\n"
          "Script=%WYSTANE_RUN_DIR%\\trains.txt\r\nSoundLeft=" + home + "/ding.wav\r\n");
    write(home + "/trains.txt", "puts hello\r\n");
    platform_child_outcome r = run({"/config"}, "", {"WYSTANE_RUN_DIR=" + home});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.output.find("Configuration (INI) file:  " + user_ini() + "\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("/SILENT       Silent       True\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("/STATUS       Status       False\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("/NOOPEN       NoOpenSignal False\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("/DEMO         ShowDemo     True\r\n"), std::string::npos);
    // %WYSTANE_RUN_DIR% is replaced from the child's environment, which is why run() is given that
    // variable, and the backslash after it comes out as a forward slash.
    EXPECT_NE(r.output.find("/SCRIPT       Script       " + home + "/trains.txt\r\n"), std::string::npos);
    // A sound file that is missing is still listed (in red on a terminal).
    EXPECT_NE(r.output.find("/SOUNDLEFT    SoundLeft    " + home + "/ding.wav\r\n"), std::string::npos);
}

TEST_F(WystaneProgram, AnIniBesideTheProgramWinsOverTheUserOne) {
#ifdef _WIN32
    GTEST_SKIP() << "the user folder is redirected through XDG_CONFIG_HOME, and Windows takes it from the shell";
#endif
    const std::string folder = home + "/bin/";
    std::filesystem::create_directories(folder);
    // The program is copied because it looks for an ini in its own folder, and one placed in the
    // build folder would affect the other tests.
    std::filesystem::copy_file(program_folder + "wystane", folder + "wystane");
    std::filesystem::permissions(folder + "wystane", std::filesystem::perms::owner_all);
    write(folder + "wystane.ini", "[config]\r\nNoOpenSignal=1\r\n");
    write(user_ini(), "[config]\r\nSilent=yes\r\n");
    platform_child_outcome r = run({"/config"}, folder + "wystane");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.output.find("Application path:          " + folder + "\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("Configuration (INI) file:  " + folder + "wystane.ini\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("/NOOPEN       NoOpenSignal True\r\n"), std::string::npos);
    // Silent=yes stands in the user's ini, so False shows that the two files are not merged: the
    // one beside the program replaces the other whole.
    EXPECT_NE(r.output.find("/SILENT       Silent       False\r\n"), std::string::npos);
}

TEST_F(WystaneProgram, EchoPrintsThePreparedScriptWithoutRunningIt) {
    char* script = simulation_script_join();
    // The expected text is prepared in this process, with anything printed on the way captured.
    // host_prepare_script gets the address of the pointer and may exchange the string, so script
    // is read after it and copied before free_dynamic releases it.
    capture_output_start();
    ASSERT_TRUE(host_prepare_script(&script));
    capture_output_stop();
    const std::string expected = std::string(script) + "\n";
    free_dynamic(&script);
    for (const char* name : {"wystane", "wystane.scr"}) {
        platform_child_outcome r = run({"/echo"}, program_folder + name);
        EXPECT_EQ(r.exit_code, 0) << name;
        EXPECT_EQ(r.output, expected) << name;
    }
}

TEST_F(WystaneProgram, APlainRunEndsWithExitCodeZero) {
    // The simulation runs until its window goes: here a headless one that
    // goes inactive after the start notice.
    const std::vector<std::string> headless = {"YAREL_WIN_HEADLESS=1", "YAREL_WIN_FAST=1", "YAREL_WIN_INACTIVE_AFTER=5000",
                                               "YAREL_WIN_FRAME", "DISPLAY", "WAYLAND_DISPLAY"};
    // The first entry is written out as a vector because the list's element type is deduced from
    // it; the bare braces that follow give nothing to deduce from.
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"/s"}, {"/debug", "a", "/wait"}}) {
        platform_child_outcome r = run(args, "", headless);
        EXPECT_EQ(r.exit_code, 0) << r.output;
    }
}

}  // namespace
