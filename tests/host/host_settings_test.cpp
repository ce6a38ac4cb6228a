// The host's routines called directly: the argument passes, %NAME%
// expansion, the INI settings, the configuration table's colours, the
// script's argument vector, the help text and the embedded script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/help_text.h"
#include "host/host_settings.h"
#include "host/simulation_script.h"
#include "platform/capture_output.h"
#include "platform/filesystem.h"
#include "platform/keyboard.h"
#include "platform/process_paths.h"
#include "platform/pseudo_terminal.h"
#include "support/console.h"
#include "support/heap_strings.h"

namespace {

// Runs the expansion on a heap string, which it may replace through the pointer, and hands back a
// copy so that the heap text can be freed here. A null result comes back as "<null>", which keeps
// it apart from an empty text.
std::string expanded(const std::string& text) {
    char* s = nullptr;
    strcat_dynamic(&s, text.c_str(), 0);
    expand_env_vars(&s);
    std::string out = s ? s : "<null>";
    free_dynamic(&s);
    return out;
}

// Each case is one rule of the expansion. A reference to an unset name is dropped from the text
// around it, so "a%...%b" gives "ab", but a text that would end up empty is left as it was.
TEST(HostEnvironment, ReferencesAreReplacedOrRemoved) {
    ::setenv("WYSTANE_TEST_DIR", "/srv/box", 1);
    ::setenv("WYSTANE_TEST_B", "bee", 1);
    ::unsetenv("WYSTANE_TEST_UNSET");
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%WYSTANE_TEST_DIR%\\trains.txt", "/srv/box\\trains.txt"},
        {"%WYSTANE_TEST_UNSET%", "%WYSTANE_TEST_UNSET%"},  // nothing left: unchanged
        {"a%WYSTANE_TEST_UNSET%b", "ab"},
        {"a%%b", "ab"},
        {"50%", "50"},                                     // a "%" without its closing one
        {"x%WYSTANE_TEST_B%%WYSTANE_TEST_B%y", "xbeebeey"},
        {"%wystane_test_b%", "bee"},                       // names in any letter case
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(expanded(c.text), c.expected) << c.text;

    // After 10000 references the rest is copied unchanged.
    std::string many;
    // 10001 pairs of "%%" are one more than the limit: the first 10000 vanish and the last pair
    // stays, so the text with its "x" ends as "%%x".
    for (int i = 0; i < 10001; ++i) many += "%%";
    EXPECT_EQ(expanded(many + "x"), "%%x");
    ::unsetenv("WYSTANE_TEST_DIR");
    ::unsetenv("WYSTANE_TEST_B");
}

// One run of the argument passes with all it produced. Move it rather than copy it: a move keeps
// the word buffers in place, while the settings of a copy would still point into the words of the
// source.
struct ArgumentRun {
    std::vector<std::string> words;  // kept: the settings point into them
    HostArgumentVerdict verdict;
    std::string output;
    HostSettings settings;
};

ArgumentRun check(std::vector<std::string> words) {
    ArgumentRun run;
    run.words = std::move(words);
    // The program name goes in front, as in a real argument vector. This has to happen before any
    // pointer is taken, because the insertion shifts or reallocates the strings.
    run.words.insert(run.words.begin(), "wystane");
    std::vector<char*> argv;
    for (std::string& w : run.words) argv.push_back(w.data());
    // The settings start cleared, since both passes work on the same structure and the tests
    // compare fields that a run may leave untouched.
    host_settings_clear(&run.settings);
    host_scan_switches(int(argv.size()), argv.data(), &run.settings);
    // Only the second pass is captured, so the output compared by the tests is what
    // host_check_arguments prints.
    capture_output_start();
    run.verdict = host_check_arguments(int(argv.size()), argv.data(), &run.settings);
    run.output = capture_output_stop();
    return run;
}

// The words are judged from left to right and the first finding decides: "/?" before a word with
// an embedded quote gives help, the same two words swapped give the quote error.
TEST(HostArguments, PassesAndTheirPrecedence) {
    const std::string quote = "Syntax error: Embedded \" found. Don't end quoted paths with a \\ character\n";
    const std::string too_many = "Too many parameters: use Wystane /? for help\n";
    // Ten plain words are the most that pass. With "/?" as the next word the verdict is help, but
    // an eleventh plain word before the "/?" gives the too-many verdict first.
    std::vector<std::string> ten = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    std::vector<std::string> eleven_then_help = ten;
    eleven_then_help.push_back("k");
    eleven_then_help.push_back("/?");
    std::vector<std::string> ten_then_help = ten;
    ten_then_help.push_back("/?");
    struct Case {
        std::vector<std::string> words;
        HostArgumentVerdict verdict;
        std::string output;
    } cases[] = {
        {{}, HOST_ARGUMENTS_OK, ""},
        {{"/config", "/?"}, HOST_ARGUMENTS_HELP, ""},
        {{"/?", "say\"x"}, HOST_ARGUMENTS_HELP, ""},
        {{"say\"x", "/?"}, HOST_ARGUMENTS_QUOTE, quote},
        {{"/script", "c:\\a\"", "b"}, HOST_ARGUMENTS_QUOTE, quote},
        {ten, HOST_ARGUMENTS_OK, ""},
        {ten_then_help, HOST_ARGUMENTS_HELP, ""},
        {eleven_then_help, HOST_ARGUMENTS_TOO_MANY, too_many},
        {{"/X", "/y", "/?x"}, HOST_ARGUMENTS_OK, ""},
    };
    for (const Case& c : cases) {
        ArgumentRun run = check(c.words);
        // front() on an empty vector is undefined, so the case without words gets a label of its
        // own.
        std::string label = c.words.empty() ? "(none)" : c.words.front() + " ...";
        EXPECT_EQ(run.verdict, c.verdict) << label;
        EXPECT_EQ(run.output, c.output) << label;
    }
    // Binding the returned run to a reference keeps it alive to the end of the test, and with it
    // the words that plain_arguments points into. Index 9 is the tenth word.
    const ArgumentRun& ten_run = check(ten);
    EXPECT_STREQ(ten_run.settings.plain_arguments[9], "j");
}

// The switches match whole words in any letter case and need their slash: "echo" and "/echox" set
// nothing. "/info" turns the configuration display on, while "/debug" alone does not.
TEST(HostArguments, FirstPassSetsEchoAndConfigurationInAnyCase) {
    struct Case {
        std::vector<std::string> words;
        int echo, show_config;
    } cases[] = {
        {{"/ECHO"}, 1, 0}, {{"/Config"}, 0, 1}, {{"/info", "/debug"}, 0, 1},
        {{"/debug"}, 0, 0}, {{"echo", "/echox"}, 0, 0},
    };
    for (const Case& c : cases) {
        ArgumentRun run = check(c.words);
        EXPECT_EQ(run.settings.echo, c.echo) << c.words.front();
        EXPECT_EQ(run.settings.show_config, c.show_config) << c.words.front();
    }
}

// A temporary folder used as the user's local application-data folder.
class HostFolders : public ::testing::Test {
protected:
    std::string root;
    // Points XDG_CONFIG_HOME at a new unique folder, so that on systems that use this variable the
    // tests stay out of the user's real settings.
    void SetUp() override {
        char dir[512];
        ASSERT_TRUE(platform_make_unique_directory("wystane-host-", dir, sizeof dir));
        root = dir;
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // after the setenv below.
        saved_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        // Tells a variable that was unset from one set to an empty text; both leave saved_ empty,
        // but TearDown restores them differently.
        had_ = std::getenv("XDG_CONFIG_HOME") != nullptr;
        ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    void TearDown() override {
        if (had_)
            ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        platform_remove_tree(root.c_str());
    }
    // Binary mode keeps each "\r\n" as given on every platform. The stream is a temporary, so the
    // file is flushed and closed when the statement ends and can be read right away.
    void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST_F(HostFolders, TheUserFolderIsMadeAndItsIniPathUsed) {
    HostSettings s;
    host_settings_clear(&s);
#ifdef _WIN32
    // The system's local application-data folder (no setting of the
    // environment moves it), and backslashes as the system writes them.
    // A folder the test made there goes again afterwards.
    char appdata[512] = "";
    ASSERT_TRUE(platform_local_appdata_dir(appdata, sizeof appdata));
    const std::string user = std::string(appdata) + "\\wystane\\";
    const char separator = '\\';
    // Removes the folder at the end of the test, also when an assertion returns early, but only if
    // it was not there before.
    struct RemoveIfMade {
        std::string folder;
        bool existed;
        ~RemoveIfMade() {
            std::error_code ignored;
            if (!existed) std::filesystem::remove(folder, ignored);  // only while empty
        }
    } made{user.substr(0, user.size() - 1), std::filesystem::exists(user)};
    host_locate_ini(&s);
#else
    host_locate_ini(&s);
    const std::string user = root + "/wystane/";
    const char separator = '/';
#endif
    EXPECT_EQ(std::string(s.user_folder), user);
    // Nothing in the test creates this folder in advance under the temporary root, so there its
    // presence shows that host_locate_ini made it.
    EXPECT_TRUE(std::filesystem::is_directory(user));
    EXPECT_EQ(std::string(s.ini_path), user + "wystane.ini");
    // The program folder is the test binary's own, with a trailing separator.
    ASSERT_NE(s.program_folder[0], 0);
    // The index is length minus one, which is valid only because the assertion above has ruled out
    // an empty path.
    EXPECT_EQ(s.program_folder[std::strlen(s.program_folder) - 1], separator);
    EXPECT_TRUE(std::filesystem::is_directory(s.program_folder));
}

// Covers how values are read: "yes" and "TRUE" switch a flag on, "maybe" and an empty value leave
// it at 0, and paths have their references expanded and their backslashes turned into slashes.
TEST_F(HostFolders, IniSettingsAreReadExpandedAndSlashed) {
    ::setenv("WYSTANE_TEST_TEMP", "/var/tmp", 1);
    std::string ini = root + "/settings.ini";
    write(ini,
          "[other]\r\nSilent=yes\r\n"
          "[config]\r\nSilent=yes\r\nStatus=maybe\r\nNoOpenSignal=TRUE\r\nShowDemo=\r\n"
          "Script=%WYSTANE_TEST_TEMP%\\trains.txt\r\nSoundLeft=c:\\bells\\ding.wav\r\nSoundAnnun=\r\n"
          "SoundCircW=%WYSTANE_TEST_UNSET_X%\r\n");
    HostSettings s;
    host_settings_clear(&s);
    // The path is written straight into the settings, so host_read_ini can be tested without
    // host_locate_ini choosing a file.
    std::snprintf(s.ini_path, sizeof s.ini_path, "%s", ini.c_str());
    host_read_ini(&s);
    EXPECT_EQ(s.silent, 1);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.no_open_signal, 1);
    EXPECT_EQ(s.show_demo, 0);
    // "%WYSTANE_TEST_TEMP%\trains.txt" first becomes "/var/tmp\trains.txt" by expansion and ends
    // with a forward slash throughout.
    EXPECT_STREQ(s.paths[HOST_SCRIPT], "/var/tmp/trains.txt");
    EXPECT_STREQ(s.paths[HOST_SOUND_LEFT], "c:/bells/ding.wav");
    EXPECT_STREQ(s.paths[HOST_SOUND_ANNUN], "");
    // The value is nothing but a reference to an unset variable, so the expansion would leave it
    // empty and the text is kept as written.
    EXPECT_STREQ(s.paths[HOST_SOUND_CIRCW], "%WYSTANE_TEST_UNSET_X%");
    // SoundRight does not occur in the file, so its path keeps the empty default.
    EXPECT_STREQ(s.paths[HOST_SOUND_RIGHT], "");
    ::unsetenv("WYSTANE_TEST_TEMP");

    // A missing file leaves every default.
    host_settings_clear(&s);
    std::snprintf(s.ini_path, sizeof s.ini_path, "%s/none.ini", root.c_str());
    host_read_ini(&s);
    EXPECT_EQ(s.silent + s.status + s.no_open_signal + s.show_demo, 0);
    for (const auto& path : s.paths) EXPECT_STREQ(path, "");
}

// Prints the configuration table to a pseudo-terminal and checks the colour sequences around its
// rows, which show whether a sound file was found.
TEST_F(HostFolders, MissingSoundFilesAreRedInTheTable) {
    ::setenv("LC_ALL", "C", 1);
    pty_session pty;
    platform_keyboard_reset();
    if (!pty_session_start(&pty, 100, 40)) GTEST_SKIP() << "no pseudo-terminal";
    console_open(1);
    // Takes away whatever opening the console wrote, so that the later read starts with the table.
    pty_session_read(&pty, 20);
    std::string present = root + "/ding.wav";
    // Four bytes are no playable sound, but the row is still expected in the normal colour: the
    // table goes by the file's presence, not its content.
    write(present, "RIFF");
    HostSettings s;
    host_settings_clear(&s);
    std::snprintf(s.paths[HOST_SOUND_LEFT], PATH_BUFFER_SIZE, "%s", present.c_str());
    std::snprintf(s.paths[HOST_SOUND_RIGHT], PATH_BUFFER_SIZE, "%s/missing.wav", root.c_str());
    host_print_configuration(&s);
    // The output has to be read before the session is stopped below.
    std::string shown = pty_session_read(&pty, 100);
    platform_keyboard_reset();
    pty_session_stop(&pty);
    ::unsetenv("LC_ALL");
    reset_text_colour();

    const std::string red = "\x1b[91;40m", grey = "\x1b[37;40m";
    size_t missing = shown.find("/SOUNDRIGHT   SoundRight   " + root + "/missing.wav");
    ASSERT_NE(missing, std::string::npos);
    // rfind looks for the last red sequence at or before the row. It must end exactly where the
    // row begins, which is why the distance equals its length.
    EXPECT_EQ(shown.rfind(red, missing), missing - red.size());
    size_t found = shown.find("/SOUNDLEFT    SoundLeft    " + present);
    ASSERT_NE(found, std::string::npos);
    EXPECT_EQ(shown.substr(found - 2, 2), "\r\n");  // no colour change before a file that exists
    // The line end after the missing file's row; skipping its two characters gives the start of
    // the next line, where the colour must change back.
    size_t after_missing = shown.find("\r\n", missing);
    EXPECT_EQ(shown.substr(after_missing + 2, grey.size()), grey);  // back to grey after the red line
    size_t title = shown.find("Program Configuration v1.06 14th May 2023\r\n");
    ASSERT_NE(title, std::string::npos);
    // The yellow sequence is 8 characters long, so it has to start 8 before the title to touch it.
    EXPECT_EQ(shown.rfind("\x1b[93;40m", title), title - 8);  // yellow
}

// Takes the words by value because the argument vector needs writable characters. The built vector
// belongs to the caller, so its texts are copied out before argv_free releases it with the count
// it came with.
std::vector<std::string> script_arguments(std::vector<std::string> words, const HostSettings& s) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    int count = 0;
    char** vector = host_build_script_arguments(int(argv.size()), argv.data(), &s, &count);
    std::vector<std::string> out(vector, vector + count);
    argv_free(&vector, count);
    return out;
}

// The fixed name "wystane.exe" comes first, then the process arguments including their own program
// name, then a switch for each setting that is on or filled in.
TEST(HostScriptArguments, ProcessArgumentsThenIniSwitchesInSlotOrder) {
    HostSettings s;
    host_settings_clear(&s);
    EXPECT_EQ(script_arguments({"/usr/bin/wystane"}, s), (std::vector<std::string>{"wystane.exe", "/usr/bin/wystane"}));

    s.silent = 1;
    s.no_open_signal = 1;
    s.show_demo = 1;
    // The paths are set out of order on purpose: the circuit sound comes first here but last in
    // the result, since the slots decide the order and not the assignments.
    std::snprintf(s.paths[HOST_SOUND_CIRCW], PATH_BUFFER_SIZE, "w.wav");
    std::snprintf(s.paths[HOST_SCRIPT], PATH_BUFFER_SIZE, "user.yarel");
    std::snprintf(s.paths[HOST_SOUND_LEFT], PATH_BUFFER_SIZE, "b.wav");
    // "/soundleft" appears twice, with a.wav from the process arguments and b.wav from the
    // settings: duplicates are kept, with the settings' one later. Status is off and adds no
    // switch.
    EXPECT_EQ(script_arguments({"wystane", "/soundleft", "a.wav", "/echo"}, s),
              (std::vector<std::string>{"wystane.exe", "wystane", "/soundleft", "a.wav", "/echo", "/silent", "/noopen",
                                        "/demo", "/script", "user.yarel", "/soundleft", "b.wav", "/soundcircw",
                                        "w.wav"}));
}

TEST(HostHelp, NinetyFourLinesWithTheExactSwitchAndFileLines) {
    std::vector<std::string> lines(host_help_lines, host_help_lines + HOST_HELP_LINE_COUNT);
    // An assertion that ends the test, because the lines are indexed from here on.
    ASSERT_EQ(lines.size(), 94u);
    const std::string banner = lines[0];
    EXPECT_NE(banner.find("v1.06"), std::string::npos);
    EXPECT_NE(banner.find("14th May 2023"), std::string::npos);
    size_t indent = banner.find_first_not_of(' ');
    // The text's length is the banner without its indent, and the division rounds down: a text of
    // 41 characters would be indented by 19.
    EXPECT_EQ(indent, (80 - (banner.size() - indent)) / 2);  // centred on 80 columns
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;

    // Lines that must stand exactly, in this order.
    const char* required[] = {
        " Requires 1024 x 720 px or greater resolution or it will not run",
        " Screensaver Release",
        " To install as a screensaver, copy wystane.scr and yarel_win.dll to your",
        " C:\\Windows folder (preferably do not copy to C:\\Windows\\System32)",
        " Implementation Compromises",
        " There is no user-interaction in this simulation. To exit, press ESC or SPACE",
        " A set of optional WAV sound files will be supplied as ding-<code>.wav",
        " and dong-<code>.wav which represent sounds of adjacent block bells",
        " Other sounds are included. These may be selectively deleted if desired",
        " Syntax:  wystane.scr </switches>",
        " Configuration",
        " Optional configuration will be taken from wystane.ini in either the current",
        " EXE folder or \\Users\\<username>\\AppData\\Local\\wystane\\wystane.ini",
        " Use of Unix/Web style path / separators in this file is highly recommended",
        " [config]", " Status=FALSE", " Silent=FALSE", " NoOpenSignal=FALSE", " ShowDemo=FALSE",
        " Script=<filename>", " SoundLeft=<filename.wav>", " SoundRight=<filename.wav>",
        " SoundNormal=<filename.wav>", " SoundReverse=<filename.wav>", " SoundAnnun=<filename.wav>",
        " SoundCircD=<filename.wav>", " SoundCircW=<filename.wav>",
        " Command line switches",
        " /MODERN                A less accurate rendering but easier to follow",
        "                        Displays illuminated signal repeaters for all signals",
        " /STATUS                Show lever R and N status tags above each lever",
        "                        Compatible with /MODERN view only",
        " /SILENT                Don't play sounds even if WAV files are present",
        " /NOOPEN                Don't ring 5-5-5 (opening signalbox) code on startup",
        " /SCRIPT filename       Load and run a user-defined script",
        " /SOUNDLEFT filename    Specify a WAV file for Wrenborough Jc (left) bell",
        " /SOUNDRIGHT filename   Specify a WAV file for Dunmarrow Jc (right) bell",
        " /SOUNDNORMAL filename  Specify a WAV file for a lever normal movement",
        " /SOUNDREVERSE filename Specify a WAV file for a lever reverse movement",
        " /SOUNDANNUN filename   Specify a WAV file for Tarrold annunciator",
        " /SOUNDCIRCD filename   Specify a WAV file for the Dunmarrow circuit phone",
        " /SOUNDCIRCW filename   Specify a WAV file for the Wystane circuit phone",
        " /DEMO                  Play a short, abridged demo loop",
        " /WAIT                  Wait 10 seconds before executing (for screen recording)",
        " /ECHO                  Extract and echo the internal Tcl code to the console",
        " /INFO or /CONFIG       Show the current configuration at the console",
    };
    // Searches for each required line from just after the previous hit. Other lines may stand
    // between them, but a swapped pair fails, as does a line missing from the rest.
    size_t at = 0;
    for (const char* line : required) {
        size_t found = at;
        while (found < lines.size() && lines[found] != line) ++found;
        ASSERT_LT(found, lines.size()) << "missing or out of order: " << line;
        at = found + 1;
    }
    // The switch table is followed by a line of dashes.
    EXPECT_EQ(lines[at].find_first_not_of(" -"), std::string::npos);
}

TEST(HostScript, PiecesJoinIntoCrLfTextThatPreprocesses) {
    for (const char* piece : simulation_script_pieces) ASSERT_NE(piece, nullptr);
    // The joined script is a heap string owned by the test, and free_dynamic releases it at the
    // end.
    char* script = simulation_script_join();
    ASSERT_NE(script, nullptr);
    std::string text = script;
    EXPECT_EQ(text, std::string(simulation_script_pieces[0]) + simulation_script_pieces[1] + simulation_script_pieces[2]);
    EXPECT_GT(std::strlen(simulation_script_pieces[1]), 0u);
    EXPECT_EQ(text.substr(0, 2), "\r\n");  // begins with an empty line
    // Starts at 1 because each step looks at the character before; the check above already expects
    // a carriage return at index 0.
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\n') {
            EXPECT_EQ(text[i - 1], '\r') << "bare LF at " << i;
        }
    }
    EXPECT_NE(text.find("option expression off\r\noption autoexec off\r\n"), std::string::npos);
    // Captures and drops what the preparation prints, so that it does not mix with the test's own
    // output.
    capture_output_start();
    // The pointer is passed by address because preparation may replace the text. The checks on the
    // original text therefore used a copy.
    bool prepared = host_prepare_script(&script);
    capture_output_stop();
    EXPECT_TRUE(prepared);
    free_dynamic(&script);
}

// 0x1F becomes 31 (16 + 15) and &b101 becomes 5 (4 + 1), while a literal inside quotes stays as it
// is. An unclosed brace and an #exit line both make the preparation return false.
TEST(HostScript, PreparationRewritesLiteralsAndStopsOnErrors) {
    struct Case {
        const char* text;
        bool ok;
        // Null where preparation fails: then only the returned flag is compared, not what is left
        // of the text.
        const char* expected;
    } cases[] = {
        {"set a 0x1F\r\nset b &b101\r\nputs \"0x10\"", true, "set a 31\r\nset b 5\r\nputs \"0x10\""},
        {"set a {\r\n", false, nullptr},
        {"#exit\r\nset a 1\r\n", false, nullptr},
    };
    for (const Case& c : cases) {
        char* text = nullptr;
        strcat_dynamic(&text, c.text, 0);
        capture_output_start();
        bool ok = host_prepare_script(&text);
        capture_output_stop();
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.expected && text) {
            EXPECT_EQ(std::string(text), c.expected);
        }
        free_dynamic(&text);
    }
}

}  // namespace

namespace {

// Only a plain decimal number that fits in 32 bits counts: 4294967295 is accepted and 4294967296
// is not, and a sign, a leading space or trailing letters refuse the whole value.
TEST(HostSeed, WystaneSeedGivesADecimalSeedOrNothing) {
    const char* old = std::getenv("WYSTANE_SEED");
    // The loop overwrites the variable, so the text is copied now; afterwards the old pointer
    // serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    const struct {
        const char* value;  // null: not set
        bool given;
        uint32_t seed;
    } cases[] = {
        {nullptr, false, 0},     {"", false, 0},          {"42", true, 42},
        {"0", true, 0},          {"4294967295", true, 4294967295u}, {"4294967296", false, 0},
        {"-1", false, 0},        {"12x", false, 0},       {" 7", false, 0},
    };
    for (const auto& c : cases) {
        if (c.value) setenv("WYSTANE_SEED", c.value, 1);
        else unsetenv("WYSTANE_SEED");
        // 99 is none of the expected seeds, so a call that reports success without storing a
        // number fails the comparison below.
        uint32_t seed = 99;
        EXPECT_EQ(host_seed_from_environment(&seed), c.given) << (c.value ? c.value : "<unset>");
        if (c.given) {
            EXPECT_EQ(seed, c.seed) << c.value;
        }
    }
    if (old) setenv("WYSTANE_SEED", saved.c_str(), 1);
    else unsetenv("WYSTANE_SEED");
}

}  // namespace
