// The console commands. Output bytes are checked through a redirected
// standard output (a file, so no escape sequences are written); keys and
// cursor work through a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "commands/system/console_commands.h"
#include "platform/keyboard.h"
#include "platform/pseudo_terminal.h"
#include "tests/platform/terminal_session.h"
#include "support/console.h"
#include "support/windows_services.h"
#include "interp/hooks.h"
#include "tests/kit/script_fixture.h"

namespace {

// Most tests here capture standard output while a script runs. The text colour belongs to the
// process and not to one script, so it is put back after each test to keep a changed attribute out
// of the next one.
class ConsoleCommands : public ScriptTest {
protected:
    void TearDown() override { reset_text_colour(); }
};

TEST_F(ConsoleCommands, PutsWritesTextAndLineEnd) {
    expectScriptCases({
        {"puts hello", 0, "", "hello\r\n"},
        {"puts -nonewline abc", 0, "", "abc"},
        {"puts abc -nonewline", 0, "", "abc"},
        {"puts -nonewline stdout abc", 0, "", "abc"},
        {"puts stdout abc", 0, "", "abc\r\n"},
        // a stream word beginning with a lower-case "s" names a standard
        // stream; any other is a stream handle
        {"puts something abc", 0, "", "abc\r\n"},
        {"puts STDOUT abc", 1, "", "puts: Invalid stream handle '0' at level 0 in root \r\n"},
        {"puts stdin abc", 0, "", ""},
        // one word after the command is always the text
        {"puts -nonewline", 0, "", "-nonewline\r\n"},
        {"puts", 0, "", ""},
        {"puts {a\\tb\\\\c\\n}", 0, "", "a\tb\\c\n\r\n"},
        {"puts \"\xC9\xCD\xBB\"", 0, "", "\xC9\xCD\xBB\r\n"},
        {"set r [puts x]; set r", 0, "", "x\r\n"},
    });
}

TEST_F(ConsoleCommands, PutsFailures) {
    // The count in the first message includes the command word: puts and four words make 5. The
    // messages also give the call level and the procedure, so the last row reports level 1 in p.
    expectScriptCases({
        {"puts a b c d", 1, "", "puts: Too many arguments (5) at level 0 in root \r\n"},
        {"puts -nonewline 12 abc", 1, "", "puts: Invalid stream handle '12' at level 0 in root \r\n"},
        {"proc p {} {puts file9 x}; p", 1, "", "puts: Invalid stream handle '0' at level 1 in p \r\n"},
    });
}

TEST_F(ConsoleCommands, PutsKeepsBackslashesWhileEscapeIsOff) {
    ScriptOutcome r = run("option escape off; puts {a\\tb}");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "a\\tb\r\n");
}

TEST_F(ConsoleCommands, PutsToStandardError) {
    // A name of its own, so that runs side by side never share the file.
    std::string path = std::string(YAREL_BINARY_DIR) + "/console_stderr_" +
                       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".txt";
    // Descriptor 2 itself is redirected, so the file receives the bytes however puts writes to
    // standard error.
    int saved = fd_redirect_start(2, path.c_str());
    ASSERT_GE(saved, 0);
    ScriptOutcome r = run("puts stderr {e\\t1}; puts -nonewline sTDERR e2");
    // Has to come before the descriptor is put back; text still buffered in stderr would otherwise
    // go to the original stream and be missing from the file.
    fflush(stderr);
    fd_redirect_stop(2, saved);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    // sTDERR counts as a stream name because its first letter is lower-case; the case of the rest
    // doesn't matter.
    EXPECT_EQ(read_whole_file(path.c_str()), "e\t1\r\ne2");
    std::remove(path.c_str());
}

// A stand-in stream layer: handle 3 is open, every other handle is not.
std::string stream_written;
// Follows the hook's convention as puts uses it: 1 means the text was taken, and 0 makes puts
// report an invalid handle.
int fake_stream_write(int32_t handle, const char* text, size_t len) {
    if (handle != 3) return 0;
    stream_written.append(text, len);
    return 1;
}

TEST_F(ConsoleCommands, PutsHandsNumericHandlesToTheStreamLayer) {
    // The buffer is a global, so text from an earlier use has to be dropped first.
    stream_written.clear();
    yarelHooks.streamWrite = fake_stream_write;
    ScriptOutcome ok = run("puts 3 {one\\t}; puts -nonewline 3 two");
    ScriptOutcome bad = run("puts 4 x");
    yarelHooks.streamWrite = nullptr;
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.output, "");
    // The layer receives finished text: puts has already expanded the \t and added the CRLF, which
    // -nonewline leaves off for the second call.
    EXPECT_EQ(stream_written, "one\t\r\ntwo");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.output, "puts: Invalid stream handle '4' at level 0 in root \r\n");
}

TEST_F(ConsoleCommands, EchoPrintsAndGivesTheText) {
    // Unlike puts, echo leaves backslashes alone and returns the text it printed. With -var the
    // word names a variable, looked up in the current procedure first, and a missing one counts as
    // empty text. With -hex each byte becomes two digits, so A, FF and a line feed give 41ff0a.
    expectScriptCases({
        {"echo hello", 0, "hello", "hello\r\n"},
        {"echo hello -nonewline", 0, "hello", "hello"},
        {"echo {a\\tb}", 0, "a\\tb", "a\\tb\r\n"},
        {"set v {x y}; echo v -var", 0, "x y", "x y\r\n"},
        {"echo nosuchvar -var", 0, "", "\r\n"},
        {"echo \"A\xFF\n\" -hex", 0, "41ff0a", "41ff0a\r\n"},
        {"set v AB; echo v -hex -var -nonewline", 0, "4142", "4142"},
        {"proc p {} {set w local; echo w -var}; set w global; p", 0, "local", "local\r\n"},
    });
    ScriptOutcome r = run("echo");
    EXPECT_EQ(r.status, 6);
}

TEST_F(ConsoleCommands, NewlineWritesCountLineEnds) {
    // A negative count works like its positive value, and 0 writes nothing.
    expectScriptCases({
        {"newline", 0, "", "\r\n"},
        {"newline 3", 0, "", "\r\n\r\n\r\n"},
        {"newline -2", 0, "", "\r\n\r\n"},
        {"newline 0", 0, "", ""},
    });
}

// The numbers are column, row, width and height. A box 4 wide and 3 high is a corner, two bars and
// a corner, then a side, two blanks and a side, then the bottom row. Width 1 leaves only the
// vertical bars and height 1 only the horizontal ones; -5 and 0 are raised to 1 and give a single
// bar. With -nofill the inner blanks are not written.
TEST_F(ConsoleCommands, BoxFramesInCodePage437) {
    // Through a file the cursor moves write nothing, so the rows follow one
    // another directly.
    expectScriptCases({
        {"box 1 1 2 2", 0, "", "\xC9\xBB\xC8\xBC"},
        {"box 1 1 1 3", 0, "", "\xBA\xBA\xBA"},
        {"box 1 1 4 1", 0, "", "\xCD\xCD\xCD\xCD"},
        {"box 2 2 4 3", 0, "", "\xC9\xCD\xCD\xBB\xBA  \xBA\xC8\xCD\xCD\xBC"},
        {"box 2 2 4 3 -single", 0, "", "\xDA\xC4\xC4\xBF\xB3  \xB3\xC0\xC4\xC4\xD9"},
        {"box 2 2 3 3 red blue -solid", 0, "", "\xDB\xDB\xDB\xDB \xDB\xDB\xDB\xDB"},
        {"box 1 1 4 4 -nofill", 0, "", "\xC9\xCD\xCD\xBB\xBA\xBA\xBA\xBA\xC8\xCD\xCD\xBC"},
        {"box 1 1 -5 0 -single", 0, "", "\xC4"},
        {"box 1 1 1 1 -solid", 0, "", "\xDB"},
        {"box 1 1 2", 6, "", nullptr},
    });
    // The width is cut to 256: two corners and 254 bars in each row.
    ScriptOutcome wide = run("box 1 1 999 2");
    EXPECT_EQ(wide.output, "\xC9" + std::string(254, '\xCD') + "\xBB\xC8" + std::string(254, '\xCD') + "\xBC");
}

TEST_F(ConsoleCommands, BoxColours) {
    // The attribute is the foreground plus 16 times the background: yellow 14 on dark blue 1 gives
    // 0x1E. Boxes one cell wide or high leave their colour set, while a full frame ends with 7. A
    // "-", a missing or an unknown colour means grey on black here; 30 keeps its low four bits,
    // 14.
    struct Case {
        const char* script;
        int attribute;  // afterwards
    } cases[] = {
        {"box 1 1 3 3 yellow blue", 7},
        {"box 1 1 3 1 yellow darkblue", 0x1E},
        {"box 1 1 1 3 12 1", 0x1C},
        {"box 1 1 1 3 30 -single", 0x0E},  // a number's low four bits
        {"box 1 1 1 3 -single", 0x07},
        {"box 1 1 1 3 - white", 0xF7},
        {"box 1 1 3 1 purple", 0x07},
    };
    for (const Case& c : cases) {
        // A start value that no row expects, so an attribute left unchanged or partly inherited
        // would show up.
        set_text_attribute(0x42);
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_EQ(get_text_attribute(), c.attribute) << c.script;
    }
}

TEST_F(ConsoleCommands, TextcolorChangesTheAttribute) {
    // Here "-" keeps that half of the current attribute, unlike in box: blue is 9, so "- blue"
    // turns 0x0E into 0x9E, and "red -" turns 0x51 into 0x5C. A background that is left out is
    // kept as well, but the command without words sets 0x07.
    struct Case {
        const char* script;
        int before, after;
    } cases[] = {
        {"textcolor", 0x1E, 0x07},
        {"textcolor yellow", 0x10, 0x1E},
        {"textcolor - blue", 0x0E, 0x9E},
        {"textcolor red -", 0x51, 0x5C},
        {"textcolor - -", 0x51, 0x51},
        {"textcolor -", 0x51, 0x51},
        {"textcolor white darkblue", 0x00, 0x1F},
        {"textcolor 3 2", 0x00, 0x23},
        {"textcolor GREY Black", 0x1E, 0x07},
    };
    for (const Case& c : cases) {
        set_text_attribute(c.before);
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_EQ(get_text_attribute(), c.after) << c.script;
    }
}

TEST_F(ConsoleCommands, HugeNumbersNeitherOverflowNorFail) {
    // Colours and positions at the 32-bit limit: the attribute wraps as the
    // 32-bit sum does, positions stop at the last console coordinate.
    set_text_attribute(0);
    EXPECT_EQ(run("textcolor 7 2147483647").status, 0);
    // Computed unsigned, because the signed sum would overflow, which C++ leaves undefined. 16 *
    // 2147483647 wraps to 0xFFFFFFF0; adding 7 and keeping 16 bits gives 0xFFF7.
    EXPECT_EQ(get_text_attribute(), int(uint32_t(7) + 16u * 2147483647u) & 0xFFFF);
    for (const char* script : {"box 1 2147483647 2 2", "box 2147483647 1 3 3", "console size 2147483647 5",
                               "logo 14 x 1 2147483647"}) {
        EXPECT_EQ(run(script).status, 0) << script;
    }
}

TEST_F(ConsoleCommands, ClsAndGotoxyOnAFile) {
    set_text_attribute(0x1E);
    // All three commands work by moving or filling on a terminal, so in a file they must leave no
    // bytes at all. The attribute still changes: cls ends with 7 although it started from 0x1E.
    ScriptOutcome r = run("cls * red; gotoxy 3 4; clreol");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(get_text_attribute(), 7);
    EXPECT_EQ(run("gotoxy 1").status, 6);
    EXPECT_EQ(run("gotoxy 1 2 3").status, 6);
}

// Sets an environment variable for the life of the object.
class EnvSetting {
public:
    // A null value removes the variable for the object's lifetime, which is not the same as
    // setting it to empty text.
    EnvSetting(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // Copied, because the pointer from getenv may stop being valid once the environment is
        // changed.
        if (had_) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvSetting() {
        // had_ tells a variable that was unset from one that was empty, so each comes back as it
        // was.
        if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

TEST_F(ConsoleCommands, ScreenSizeFromTheSettingWithoutADisplay) {
    // With neither display variable set there is no display to ask, so the size has to come from
    // the setting.
    EnvSetting no_x("DISPLAY", nullptr), no_wayland("WAYLAND_DISPLAY", nullptr);
    // The x may be in either case. Any setting that isn't exactly two positive numbers in range
    // falls back to 1024x768 as a whole, so "800x" doesn't keep its valid width.
    struct Case {
        const char* setting;
        const char* width;
        const char* height;
    } cases[] = {
        {"1920x1080", "1920", "1080"},
        {"640X480", "640", "480"},
        {nullptr, "1024", "768"},
        {"", "1024", "768"},
        {"800x", "1024", "768"},
        {"0x600", "1024", "768"},
        {"800x600x2", "1024", "768"},
        {"-800x600", "1024", "768"},
        {"99999999999x1", "1024", "768"},
    };
#ifdef _WIN32
    // Windows always has its screen: the setting is not read, and every
    // setting gives the system's own size.
    const std::string width = run("screen width").result, height = run("screen HEIGHT").result;
    EXPECT_GT(std::atoi(width.c_str()), 0) << width;
    EXPECT_GT(std::atoi(height.c_str()), 0) << height;
    for (const Case& c : cases) {
        // Declared inside the loop, so each setting is undone before the next one is applied.
        EnvSetting size("YAREL_SCREEN_SIZE", c.setting);
        EXPECT_EQ(run("screen width").result, width) << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(run("screen HEIGHT").result, height) << (c.setting ? c.setting : "(unset)");
    }
#else
    for (const Case& c : cases) {
        EnvSetting size("YAREL_SCREEN_SIZE", c.setting);
        // The null case needs a text of its own, since a null char pointer must not be written to
        // a stream.
        EXPECT_EQ(run("screen width").result, c.width) << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(run("screen HEIGHT").result, c.height) << (c.setting ? c.setting : "(unset)");
    }
#endif
    expectScriptCases({
        {"screen depth", 1, "", "screen depth: Invalid subcommand at level 0 in root \r\n"},
        {"screen", 6, "", nullptr},
        {"screen width height", 6, "", nullptr},
    });
}

TEST_F(ConsoleCommands, ConsoleSubcommandsWithoutATerminal) {
    // Without a terminal the size is reported as 80 by 24. The scroll rows set a variable first
    // because scroll leaves the result alone, so "keep" must still be there. What can't be read,
    // such as the cursor column, fails with status 1, while get_text succeeds with empty text.
    expectScriptCases({
        {"console hide", 0, "0", ""},
        {"console SHOW", 0, "1", ""},
        {"console hidden", 0, "1", ""},
        {"console setfocus", 0, "1", ""},
        {"console size 0 -3", 0, "1", ""},
        {"console size 80", 6, "", nullptr},
        {"console buffer 80 25", 0, "0", ""},
        {"console buffer 80", 6, "", nullptr},
        {"console move", 1, "", "console move: Invalid command at level 0 in root \r\n"},
        {"console move 10 20", 0, "0", ""},
        {"console maximize", 0, "1", ""},
        {"console minimize", 0, "1", ""},
        {"console center", 0, "1", ""},
        {"console fullscreen", 0, "0", ""},
        {"console noborders", 0, "1", ""},
        {"console borders", 0, "1", ""},
        {"set x keep; console scroll 1 1 10", 0, "keep", ""},
        {"set x keep; console scroll 1 1 80 5 2", 0, "keep", ""},
        {"console set_title {My title}; console get_title", 0, "My title", ""},
        {"console set_title", 6, "", nullptr},
        {"console showcursor", 0, "0", nullptr},
        {"console hidecursor", 0, "0", nullptr},
        {"console width", 0, "80", ""},
        {"console height", 0, "24", ""},
        {"console curx", 1, "0", "console curx: Failed at level 0 in root \r\n"},
        {"console attribute", 1, "0", "console attribute: Failed at level 0 in root \r\n"},
        {"console get_text", 0, "", ""},
        {"console get_attributes -wrap 10", 1, "", "console: 'get_attributes' failed at level 0 in root \r\n"},
        {"console set_attributes", 1, "0", "console: 'set_attributes' failed at level 0 in root \r\n"},
        {"console set_attributes QUJDRA==", 0, "0", ""},
        {"console bogus", 1, "", "console: Invalid command 'bogus' \r\n"},
        {"console", 6, "", nullptr},
    });
    // close forgets the console; the next writer opens it again.
    ScriptOutcome r = run("console close");
    EXPECT_EQ(r.result, "0");
    EXPECT_EQ(console_state.open, 0);
    // No explicit open comes before this box, so it shows that a writing command opens the console
    // by itself.
    EXPECT_EQ(run("box 1 1 2 2").output, "\xC9\xBB\xC8\xBC");
    // console_state is shared by the whole program, so the console is opened again before other
    // tests use it.
    console_open(0);
}

TEST_F(ConsoleCommands, LogoOnAFileIsFourLines) {
    ScriptOutcome r = run("logo");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> lines;
    size_t start = 0, end;
    // Cuts the output at each CRLF; start ends up just behind the last one found.
    while ((end = r.output.find("\r\n", start)) != std::string::npos) {
        lines.push_back(r.output.substr(start, end - start));
        start = end + 2;
    }
    // Holds only if the output ends with a line break, with no fifth, unfinished line left over.
    EXPECT_EQ(start, r.output.size());
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& line : lines) EXPECT_FALSE(line.empty());
    EXPECT_EQ(get_text_attribute(), 7);
}

TEST_F(ConsoleCommands, BannerAndTitle) {
    const bool capturing = capture_output_start();
    ASSERT_TRUE(capturing);
    print_banner(0x10, 0x0E, 0x10);
    std::string out = capture_output_stop();
    std::string text = "Yarel v1.27 - 14th May 2023";
    // The text is padded with blanks to 79 columns: it has 27 characters, so 52 blanks follow,
    // then the line end and an empty line.
    EXPECT_EQ(out, text + std::string(79 - text.size(), ' ') + "\r\n\r\n");
    // The first two arguments combine into the attribute that stays set: 0x10 and 0x0E give 0x1E.
    EXPECT_EQ(get_text_attribute(), 0x1E);

    std::string prefix;
    // The title depends on the rights the tests run with. The elevated state is tested first, so
    // it wins when both hold; with neither, prefix stays empty and just the start of the title is
    // checked.
    if (token_is_elevated()) prefix = "Yarel [Elevated]";
    else if (token_is_admin()) prefix = "Yarel  [Administrator]";
    char title[512];
    // Longer than the 80 characters a title keeps of the script name.
    std::string long_name(100, 'n');
    struct Case {
        const char* script;
        std::string suffix;
    } cases[] = {
        {"run.yarel", " - run.yarel"},
        {nullptr, " - <No file>"},
        {"", " - <No file>"},
        {long_name.c_str(), " - " + std::string(80, 'n')},
    };
    for (const Case& c : cases) {
        yarelSetConsoleTitle(c.script);
        console_get_title(title, sizeof title);
        std::string got = title;
        // Fatal, because the subtraction in the next line is unsigned and would wrap for a title
        // shorter than its suffix.
        ASSERT_GE(got.size(), c.suffix.size());
        EXPECT_EQ(got.substr(got.size() - c.suffix.size()), c.suffix);
        if (!prefix.empty()) EXPECT_EQ(got.substr(0, got.size() - c.suffix.size()), prefix);
        else EXPECT_EQ(got.substr(0, 6), "Yarel ");
    }
}

// Key waits with standard input at its end: each returns at once.
TEST_F(ConsoleCommands, KeyWaitsEndWithoutAKeyboard) {
    int saved = fd_redirect_start(0, "/dev/null");
    ASSERT_GE(saved, 0);
    platform_keyboard_reset();
    // At the end of input inkey and waitkey give 0, waitkey without using up its long wait, while
    // getkey gives 27, the code of Escape. input ends with 27 too and stores no text.
    expectScriptCases({
        {"inkey", 0, "0", ""},
        {"waitkey 100000", 0, "0", ""},
        {"waitkey -flush", 0, "", ""},
        {"getkey -integer", 0, "27", ""},
        {"pause", 0, "", "Press a key...\r\n"},
        {"pause {Go on} -quick", 0, "", ""},
        {"set r keep; input 10 abc -var k; set r \"$r $k\"", 0, "keep 27", nullptr},
    });
    fd_redirect_stop(0, saved);
    platform_keyboard_reset();
}

// Keys, cursor and colours on a pseudo-terminal. Scripts run without the
// output capture, so that the console is the terminal.
class ConsoleOnTerminal : public ScriptTest {
protected:
    TerminalSession terminal;
    // A short name for the session inside terminal. Members are initialised in the order of their
    // declaration, so terminal has to stay above it.
    pty_session& pty = terminal.pty;
    void SetUp() override {
        if (!terminal.start()) GTEST_SKIP() << "no pseudo-terminal";
        // No key may be waiting at the start, or the first inkey of a test would read it.
        EXPECT_EQ(terminal.first_key_poll, 0);
    }
    void TearDown() override { terminal.stop(); }
    // Evaluates a script with the terminal as its console.
    ScriptOutcome eval(const std::string& text) {
        ScriptOutcome r;
        r.status = yarelEval(interp(), text.c_str(), 0);
        // Has to come before the terminal is read; output still in the stdio buffer would be
        // missing from r.output.
        fflush(stdout);
        r.result = yarelResultText(interp());
        r.output = pty_session_read(&pty, 100);
        return r;
    }
    void type(const std::string& keys) { pty_session_send(&pty, keys.data(), keys.size()); }
    // Types keys and waits (at most 2 s) until the first has arrived.
    void type_and_wait(const std::string& keys) {
        type(keys);
        // Without keys the loop below would wait its full time for nothing.
        if (keys.empty()) return;
        // Commands such as inkey look once and don't wait, so the key has to be there before the
        // script starts.
        for (int i = 0; i < 400 && !console_kbhit(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Types keys once marker has appeared on the terminal (at most 5 s), for
    // a command that drops the keys typed before it starts; what was read on
    // the way is kept in *seen.
    std::thread type_when_shown(const std::string& marker, const std::string& keys, std::string* seen) {
        // marker and keys are captured by value because the thread outlives this call. seen is a
        // pointer to the caller's string, which must stay alive and be left alone until the thread
        // is joined.
        return std::thread([this, marker, keys, seen] {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (seen->find(marker) == std::string::npos && std::chrono::steady_clock::now() < until)
                *seen += pty_session_read(&pty, 50);
            // Sent even if the marker did not appear in time, so that a command waiting for a key
            // can still end and the test fails instead of hanging.
            type(keys);
        });
    }
    // Types keys after a pause, while a command waits for them.
    std::thread type_later(const std::string& keys) {
        // keys is copied for the same reason: the argument may be a temporary that is gone before
        // the pause ends.
        return std::thread([this, keys] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            type(keys);
        });
    }
};

TEST_F(ConsoleOnTerminal, KeyCommands) {
    // The rows share one keyboard queue, so their order matters: "waitkey 50" leaves the k, which
    // the next row reads as 107. The inkey rows that give 0 show that the flush before them
    // emptied the queue. -upper applies before -integer, so b gives 66, the code of B; digits and
    // Enter stay as they are.
    struct Case {
        const char* keys;
        const char* script;
        const char* result;
    } cases[] = {
        {"", "inkey", "0"},
        {"q", "inkey", "113"},
        {"a", "getkey", "a"},
        {"a", "getkey -upper", "A"},
        {"Q", "getkey -lower", "q"},
        {"7", "getkey -upper", "7"},
        {"b", "getkey -integer -upper", "66"},
        {"\r", "getkey -integer -upper", "13"},
        {"k", "waitkey 300", "107"},
        {"k", "waitkey 50", "0"},  // no polls at all: the key stays
        {"", "inkey", "107"},
        {"z", "waitkey -flush; inkey", "0"},
        {"z", "inkey -flush", ""},
        {"", "inkey", "0"},
    };
    for (const Case& c : cases) {
        type_and_wait(c.keys);
        ScriptOutcome r = eval(c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script << " after keys " << c.keys;
    }
}

TEST_F(ConsoleOnTerminal, GetkeyWaitsForAKey) {
    // Nothing has been typed when getkey starts, so it must really wait; a command that looked
    // just once would return too early.
    std::thread typist = type_later("x");
    ScriptOutcome r = eval("getkey");
    typist.join();
    EXPECT_EQ(r.result, "x");
}

TEST_F(ConsoleOnTerminal, PauseDrainsThenWaitsAndReadsTheKey) {
    type_and_wait("e");  // typed ahead: dropped
    std::string shown;
    // pause drops the keys typed before it starts, so p may only follow once the text is on the
    // screen. An earlier p would be dropped as well and pause would go on waiting.
    std::thread typist = type_when_shown("Hit it", "p", &shown);
    ScriptOutcome r = eval("pause {Hit it}; inkey");
    typist.join();
    // 0 from the inkey behind pause shows that both the e and the p are gone.
    EXPECT_EQ(r.result, "0");
    // The terminal output is split between the typist and eval. The join above makes it safe to
    // put the two parts together here.
    shown += r.output;
    EXPECT_NE(shown.find("Hit it\r\n"), std::string::npos) << shown;

    // -q only waits: the key stays to be read.
    typist = type_later("w");
    r = eval("pause -q; inkey");
    typist.join();
    // 119 is the code of w, still in the queue after pause -q.
    EXPECT_EQ(r.result, "119");
    EXPECT_EQ(r.output.find("Press a key"), std::string::npos) << r.output;
}

TEST_F(ConsoleOnTerminal, InputEditsALine) {
    // k receives the key that ended the input. Enter gives 13, but 10 when the field is empty.
    // Escape, Ctrl+C, Ctrl+Z and a function key cancel: the result keeps its earlier value "keep",
    // and the function key is reported as 0. The number is the longest text allowed, and 0 counts
    // as 1.
    struct Case {
        const char* keys;
        const char* script;
        const char* result;
        const char* key;  // value of k
    } cases[] = {
        {"abc\r", "input -var k", "abc", "13"},
        {"d\t", "input 5 xy -var k", "xyd", "9"},
        {"\x7f\x7fz\r", "input 8 xy -var k", "z", "13"},
        {"\x7f\x7f\r", "input 8 xy -var k", "", "10"},
        {"q\x1b", "set r keep; input 8 xy -var k", "keep", "27"},
        {"q\x03", "set r keep; input -var k", "keep", "3"},
        {"q\x1aq", "set r keep; input -var k", "keep", "26"},
        {"q\x1bOP", "set r keep; input -var k", "keep", "0"},
        {"abcdef\r", "input 3 -var k", "abc", "13"},
        {"abcdef\r", "input 0 -var k", "a", "13"},
    };
    for (const Case& c : cases) {
        type_and_wait(c.keys);
        ScriptOutcome r = eval(c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script << " keys " << c.keys;
        EXPECT_EQ(var("k"), c.key) << c.script << " keys " << c.keys;
        // Removes keys left behind by a cancelled input, such as the q after \x1a, which would
        // otherwise go into the next row's field.
        eval("inkey -flush");
    }
}

TEST_F(ConsoleOnTerminal, InputShowsTheFieldInItsColours) {
    // The s and the 3 are searched for in the output below, where just their stars may show.
    type_and_wait("s3\r");
    ScriptOutcome r = eval("input 4 ab -password -f yellow -b 1 -crlf");
    // The mask affects the display only: the result is the plain text, with the given ab in front.
    // On the screen four stars fill the field, two backspaces go back to the end of ab and two
    // more stars stand for the typed keys.
    EXPECT_EQ(r.result, "abs3");
    // yellow on dark blue, the field and the keys masked, the line break, then grey on black
    EXPECT_NE(r.output.find("\x1b[93;44m****\b\b**"), std::string::npos);
    EXPECT_EQ(r.output.find("s3"), std::string::npos);
    EXPECT_NE(r.output.find("\r\n\x1b[37;40m"), std::string::npos);
    EXPECT_EQ(get_text_attribute(), 7);
}

TEST_F(ConsoleOnTerminal, CursorAndWindowSubcommands) {
    ScriptOutcome r = eval("gotoxy 7 5; set r \"[console curx] [console cury] [console width] [console height]\"");
    EXPECT_EQ(r.result, "7 5 100 30");
    // gotoxy takes column and row, but the escape sequence has the row first, so 7 5 becomes 5;7.
    EXPECT_NE(r.output.find("\x1b[5;7H"), std::string::npos);
    r = eval("gotoxy 0 -2; puts -nonewline abc; set r \"[console curx] [console cury]\"");
    // 0 and -2 are both raised to 1, and the three letters then move the cursor to column 4.
    EXPECT_EQ(r.result, "4 1");
    r = eval("textcolor yellow darkblue; console attribute");
    // The number is decimal: yellow 14 plus 16 times dark blue 1 makes 30.
    EXPECT_EQ(r.result, "30");
    EXPECT_NE(r.output.find("\x1b[93;44m"), std::string::npos);
}

TEST_F(ConsoleOnTerminal, ClsFillsTheWindow) {
    // 31 is 0x1F, white on dark blue, given as one number for both halves of the attribute.
    ScriptOutcome r = eval("cls * 31");
    EXPECT_EQ(r.status, 0);
    // white on blue, 30 rows of 100 stars, then grey on black
    EXPECT_NE(r.output.find("\x1b[97;44m"), std::string::npos);
    size_t stars = 0;
    for (char c : r.output) stars += c == '*';
    EXPECT_EQ(stars, 3000u);
    // The colour sequence is 8 bytes long and must be the last thing written, so text printed
    // after cls is grey on black.
    EXPECT_EQ(r.output.substr(r.output.size() - 8), "\x1b[37;40m");
    r = eval("cls; set r \"[console curx] [console cury]\"");
    EXPECT_EQ(r.result, "1 1");
    // Without a fill character the window is erased by one sequence and not written cell by cell.
    EXPECT_NE(r.output.find("\x1b[2J"), std::string::npos);
}

TEST_F(ConsoleOnTerminal, BoxAndLogoArePlaced) {
    // Column 3, row 2 and height 3 put the bottom row in row 4, which the second check looks for.
    ScriptOutcome r = eval("box 3 2 3 3 -single");
    // cursor moves before each row; frame characters as UTF-8
    EXPECT_NE(r.output.find("\x1b[2;3H\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\x1b[4;3H\xE2\x94\x94"), std::string::npos) << r.output;
    r = eval("logo - x 10 20 -shade");
    for (const char* at : {"\x1b[20;10H", "\x1b[21;10H", "\x1b[22;10H", "\x1b[23;10H"})
        EXPECT_NE(r.output.find(at), std::string::npos) << at;
    // yellow for three lines, light red for the fourth
    EXPECT_LT(r.output.find("\x1b[93;40m"), r.output.find("\x1b[23;10H"));
    // The two sequences may come in either order, but the light red may start at most 19 bytes
    // ahead of the move to row 23. This ties the colour change to the fourth line.
    EXPECT_LT(r.output.find("\x1b[23;10H"), r.output.find("\x1b[91;40m") + 20);
    // Each line is placed by a cursor move, so the line breaks that logo writes to a file must not
    // appear here.
    EXPECT_EQ(r.output.find("\r\n"), std::string::npos);
}

}  // namespace
