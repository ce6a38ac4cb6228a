// The console on a pseudo-terminal: escape sequences for colours, cursor,
// clearing and title, UTF-8 output of code page 437 text, the cursor copy,
// keys decoded from typed sequences and the console line editor.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>

#include "platform/keyboard.h"
#include "platform/pseudo_terminal.h"
#include "tests/platform/terminal_session.h"
#include "support/console.h"
#include "support/filedlg.h"
#include "support/inputbox.h"
#include "support/system_strings.h"

namespace {

// Runs the console functions on a pseudo-terminal of 100 columns by 30 rows and compares the exact
// bytes that come out at its far end. Keys are mostly typed before the call that reads them, since
// they wait in the terminal, and the output is taken afterwards. Reading also drains the output,
// so a read whose answer is ignored keeps earlier bytes out of the next comparison. Where no
// pseudo-terminal can be made the tests are skipped, and the teardown, which still runs, finds no
// started session to stop.
class TerminalConsole : public ::testing::Test {
protected:
    TerminalSession terminal;
    pty_session& pty = terminal.pty;
    void SetUp() override {
        if (!terminal.start()) GTEST_SKIP() << "no pseudo-terminal";
        EXPECT_EQ(terminal.first_key_poll, 0);
    }
    void TearDown() override { terminal.stop(); }
    std::string output() { return pty_session_read(&pty, 100); }
    void type(const std::string& keys) { pty_session_send(&pty, keys.data(), keys.size()); }
};

// The steps run in table order on one terminal and lean on each other's state. `set_foreground(4)`
// expects the background 44 because the step before set attribute 0x1E, whose low digit 14 gives
// foreground 93 and whose high digit 1 gives 44. The later scroll steps expect the cursor back at
// `3;2H`, where "scroll rows up" put it. Moving or inserting a step can change what the following
// ones send.
TEST_F(TerminalConsole, ControlOperationsBecomeEscapeSequences) {
    struct Step {
        const char* what;
        void (*action)();
        // The title step contains a BEL, which has to be dropped because that byte ends the title
        // sequence. Positions and sizes go out row first, and values below 1 become 1: the window
        // size (120, 0) is sent as `1;120`.
        const char* expected;
    } steps[] = {
        {"attribute", [] { set_text_attribute(0x1E); }, "\x1b[93;44m"},
        {"foreground kept background", [] { set_foreground(4); }, "\x1b[31;44m"},
        {"reset", [] { reset_text_colour(); }, "\x1b[37;40m"},
        {"cursor", [] { console_gotoxy(3, 4); }, "\x1b[4;3H"},
        {"cursor clamped to 1", [] { console_gotoxy(0, -5); }, "\x1b[1;1H"},
        {"title", [] { console_set_title("Yarel\x07x"); }, "\x1b]0;Yarelx\x07"},
        {"clear in a colour", [] { console_clear(' ', 0x1F); }, "\x1b[97;44m\x1b[2J\x1b[H\x1b[37;40m"},
        {"cursor hide and show", [] { cursor_hide(); cursor_show(); }, "\x1b[?25l\x1b[?25h"},
        {"window size", [] { set_console_size(120, 0); }, "\x1b[8;1;120t"},
        {"scroll rows up", [] { console_gotoxy(2, 3); console_scroll_region(1, 5, 200, 3, -2); },
         "\x1b[3;2H\x1b[90;40m\x1b[5;7r\x1b[2S\x1b[r\x1b[37;40m\x1b[3;2H"},
        {"scroll rows down, clipped", [] { console_scroll_region(0, 29, 100, 9, 1); },
         "\x1b[90;40m\x1b[29;30r\x1b[1T\x1b[r\x1b[37;40m\x1b[3;2H"},
        {"narrow rectangle stays", [] { console_scroll_region(2, 1, 10, 5, 1); }, ""},
        {"corner beyond the window, huge sizes",
         [] { console_scroll_region(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1); }, ""},
        {"huge line count blanks the band once", [] { console_scroll_region(1, 28, 100, INT32_MAX, INT32_MIN); },
         "\x1b[90;40m\x1b[28;30r\x1b[3S\x1b[r\x1b[37;40m\x1b[3;2H"},
    };
    // The scroll arguments read as left, top, width, height and line count. Rows are clipped to
    // the window: `(0, 29, 100, 9, 1)` would reach row 37 and sends the band `29;30`. From row 28
    // three rows are left, so INT32_MIN lines are cut to 3. A rectangle narrower than the window
    // sends nothing, since a terminal's scroll band covers whole rows.
    for (const Step& s : steps) {
        s.action();
        EXPECT_EQ(output(), s.expected) << s.what;
    }
    // The resize step only sent a request, so the reported size is still the one the session was
    // started with.
    EXPECT_EQ(console_width(), 100);
    EXPECT_EQ(console_height(), 30);
}

TEST_F(TerminalConsole, TextIsUtf8AndTheCursorCopyFollowsIt) {
    console_gotoxy(3, 2);
    output();
    // Each box character is one byte in code page 437 and three in UTF-8, but the cursor counts
    // characters: column 3 plus 6 characters gives 9.
    console_printf("%s", "\xC9\xCD\xBB ok");
    EXPECT_EQ(output(), "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 ok");
    EXPECT_EQ(cursor_column(), 9);
    EXPECT_EQ(cursor_row(), 2);
    console_printf("\r\nab");
    output();
    EXPECT_EQ(cursor_column(), 3);
    EXPECT_EQ(cursor_row(), 3);
    ConsoleInfo info;
    ASSERT_EQ(console_get_info(&info), 1);
    EXPECT_EQ(info.width, 100);
    EXPECT_EQ(info.height, 30);
    EXPECT_EQ(info.right, 99);
    EXPECT_EQ(info.cursor_column, 3);
    EXPECT_EQ(info.full, 255);
    // Clearing to the end of the line writes width - column blanks and
    // puts the cursor back.
    clear_to_eol(0);
    // Columns 3 to 99 are blanked, 100 - 3 = 97 cells, so nothing is written in the last column.
    EXPECT_EQ(output(), std::string(97, ' ') + "\x1b[3;3H");
    ConsolePos pos;
    EXPECT_EQ(pos.x, 3);
    // The object took 3,3 from the cursor when it was made, and this move ends at 4,4. The second
    // move ends at 3,3 although the cursor was sent to 50,20 in between, so it starts from the
    // position kept in the object.
    pos.move(1 | 0x20 | 4);
    EXPECT_EQ(cursor_column(), 4);
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(pos.saved_x, 4);
    console_gotoxy(50, 20);
    pos.move(2 | 0x10 | 8);
    EXPECT_EQ(cursor_column(), 3);
    EXPECT_EQ(cursor_row(), 3);
}

// With mapping on, the terminal puts a carriage return before each line feed, even after one the
// text already has, hence `\r\r\n`. The cursor copy must follow that: after "ab\ncd" it stands in
// column 3 with mapping, but in column 5 without, because the line feed then only goes down from
// column 3.
TEST_F(TerminalConsole, LineFeedReturnsToColumnOneWhereTheTerminalMapsIt) {
    struct Case {
        bool mapping;
        const char* text;
        std::string sent;
        int column, row;
    } cases[] = {
        {false, "ab\ncd", "ab\ncd", 5, 2},
        {true, "ab\ncd", "ab\r\ncd", 3, 2},
        {true, "ab\r\ncd\n\nx", "ab\r\r\ncd\r\n\r\nx", 2, 4},
        {true, "abc", "abc", 4, 1},
    };
    for (const Case& c : cases) {
        pty_session_set_newline_mapping(&pty, c.mapping);
        console_gotoxy(1, 1);
        output();
        console_printf("%s", c.text);
        EXPECT_EQ(output(), c.sent) << c.text;
        EXPECT_EQ(cursor_column(), c.column) << c.text;
        EXPECT_EQ(cursor_row(), c.row) << c.text;
    }
    pty_session_set_newline_mapping(&pty, false);
}

TEST_F(TerminalConsole, TypedSequencesArriveAsKeyCodes) {
    type("a\x1b[A\x1bOP\x7f\r");
    // The up arrow arrives as the pair 224, 72 and F1 as 0, 59, so one typed sequence takes two
    // reads. The byte 0x7F is delivered as backspace, 8.
    int expected[] = {97, 224, 72, 0, 59, 8, 13};
    for (int e : expected) EXPECT_EQ(console_getch(), e);
    EXPECT_EQ(console_kbhit(), 0);
    EXPECT_FALSE(console_keyboard_closed());
    // A lone escape has no sequence after it and must still come through as 27.
    type("\x1b");
    EXPECT_EQ(console_getch(), 27);
    type("xyz");
    // The key is typed from a second thread after a delay, because `wait_key_prompt` first throws
    // away what is waiting. A "k" typed before the call would be lost along with "xyz".
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        type("k");
    });
    int key = wait_key_prompt("?", 1);
    typist.join();
    EXPECT_EQ(key, 'k') << "typed-ahead keys are dropped first, then one is waited for";
    EXPECT_EQ(output(), "?\r\n");
}

// The result is normally the key that ended the line, but an empty line gives 10, whether Enter or
// Tab ended it. F1 gives its scan code in the high byte, 59 * 256 = 0x3B00. Escape, Ctrl-C and F10
// leave the buffer as it was before the call; the other endings store the edited text. Some key
// strings are split, as in `"ab\x7f" "c\r"`, since a hex escape would otherwise swallow the
// following "c".
TEST_F(TerminalConsole, LineEditorEditsEchoesAndEnds) {
    struct Case {
        const char* what;
        const char* start;
        int max;
        short masked;
        std::string keys;
        int result;
        const char* buffer;
        std::string echo;
    } cases[] = {
        {"typing and backspace", "", 10, 0, "ab\x7f" "c\r", 13, "ac", "ab\b \bc"},
        {"escape keeps the buffer", "old", 10, 0, "xy\x1b", 27, "old", "oldxy"},
        {"ctrl-c keeps the buffer", "old", 10, 0, "\x03", 3, "old", "old"},
        {"enter on an empty line", "", 10, 0, "\r", 10, "", ""},
        {"empty line by erasing", "ab", 10, 0, "\x7f\x7f\t", 10, "", "ab\b \b\b \b"},
        {"tab ends", "", 10, 0, "q\t", 9, "q", "q"},
        {"F1 reports its scan code", "", 10, 0, "z\x1bOP", 0x3B00, "z", "z"},
        {"F10 reports escape", "", 10, 0, "z\x1b[21~", 27, "", "z"},
        {"other function key", "", 10, 0, "z\x1b[15~", 0, "z", "z"},
        {"arrows ignored", "", 10, 0, "a\x1b[Db\r", 13, "ab", "ab"},
        {"full line beeps", "", 2, 0, "abc\r", 13, "ab", "ab\a"},
        {"backspace at start beeps", "", 5, 0, "\x7f" "a\r", 13, "a", "\aa"},
        {"masked echo", "", 10, 1, "pw\r", 13, "pw", "**"},
        {"start text printed, trailing blanks taken back", "ab  ", 10, 0, "c\r", 13, "abc", "ab  \b\bc"},
        {"control characters ignored", "", 10, 0, "a\x01\x02" "b\r", 13, "ab", "ab"},
    };
    for (const Case& c : cases) {
        char buffer[300];
        std::snprintf(buffer, sizeof buffer, "%s", c.start);
        type(c.keys);
        int r = console_getstr(buffer, c.max, c.masked, '*');
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_STREQ(buffer, c.buffer) << c.what;
        EXPECT_EQ(output(), c.echo) << c.what;
        // Drops keys a case may have left unread, so they cannot start the next one.
        console_flush_keys();
    }
}

TEST_F(TerminalConsole, LineEditorBoundsItsLength) {
    char buffer[300];
    std::string start(280, 'k');
    std::snprintf(buffer, sizeof buffer, "%s", start.c_str());
    type("\r");
    // Both the 280 characters of start text and the limit of 1000 exceed what the editor accepts,
    // so the line is cut to its first 255 characters.
    EXPECT_EQ(console_getstr(buffer, 1000, 0, '*'), 13);
    EXPECT_EQ(std::string(buffer), std::string(255, 'k'));
    output();
}

TEST_F(TerminalConsole, PromptLineAcceptsOrCancels) {
    char out[256];
    type("x\r");
    EXPECT_EQ(console_prompt_line("Name: ", "ab", out, 255, 0), 1);
    EXPECT_STREQ(out, "abx");
    EXPECT_EQ(output(), "Name: abx\r\n");
    // Escape is told apart from an accepted line by the return value 0, not by the text.
    type("\x1b");
    EXPECT_EQ(console_prompt_line("Name: ", "ab", out, 255, 0), 0);
    output();
}

TEST_F(TerminalConsole, DialogsAskOnTheTerminal) {
    type("run.log\r");
    // A null title falls back to "Open File". The filter list is printed with spaces and an "All
    // Files" entry added. The returned path belongs to the caller, who frees it with
    // `SysFreeString`, also when a save was cancelled.
    char* path = open_file_dialog(nullptr, "*.txt,*.log", nullptr, "/data/logs", 0);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "/data/logs/run.log");
    SysFreeString(path);
    EXPECT_EQ(output(), "Open File\r\nFolder: /data/logs\r\nTypes: *.txt, *.log, All Files (*.*)\r\n"
                        "File name: run.log\r\n");
    type("\x1b");
    path = save_file_dialog(nullptr, "*.*", "Save", "/data", "out.txt", 0);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "out.txt") << "a cancelled save gives the default name";
    SysFreeString(path);
    output();
    // Enter alone accepts the default name and joins it to the folder, while the cancelled save
    // above returned the bare name.
    type("\r");
    path = save_file_dialog(nullptr, "*.*", "Save", "/data", "out.txt", 0);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "/data/out.txt");
    SysFreeString(path);
    output();
    // An absolute answer is used as typed, without the folder in front.
    type("/abs/x.txt\r");
    path = open_file_dialog(nullptr, "*.*", "Pick", "/data", 0);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "/abs/x.txt");
    SysFreeString(path);
    output();
    type("\r");
    EXPECT_EQ(open_file_dialog(nullptr, "*.*", "Pick", "/data", 0), nullptr) << "an empty answer is no path";
    output();
}

TEST_F(TerminalConsole, InputBoxAcceptsMasksAndCancels) {
    type("\x7f\x7fok\r");
    // The two erase keys remove the default "no" before "ok" is typed. The last argument switches
    // to masked echo, and an empty title prints no title line, as the password call shows.
    char* text = input_box(nullptr, "Enter input:", "no", "Input", -1, -1, 0, 0, 0, -1, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ok");
    EXPECT_EQ(output(), "Input\r\nEnter input: no\b \b\b \bok\r\n");
    type("abc\r");
    text = input_box(nullptr, "Password:", "", "", -1, -1, 0, 0, 0, -1, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(output(), "Password: ***\r\n");
    type("x\x1b");
    // Null means cancelled, while an accepted empty line gives an empty string, so callers must
    // test the pointer first.
    EXPECT_EQ(input_box(nullptr, "Enter input:", "", "", -1, -1, 0, 0, 0, -1, 0), nullptr);
    output();
    type("\r");
    text = input_box(nullptr, "Enter input:", "", "", -1, -1, 0, 0, 0, -1, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    output();
    input_box_release();
}

TEST_F(TerminalConsole, HangUpEndsEveryWait) {
    pty_session_hang_up(&pty);
    EXPECT_TRUE(console_keyboard_closed());
    // Once the terminal is gone a key read answers escape instead of blocking, so loops that wait
    // for a key end as if cancelled.
    EXPECT_EQ(console_getch(), 27);
    EXPECT_EQ(pause_prompt("Press a key..."), 27);
    output();
}

}  // namespace
