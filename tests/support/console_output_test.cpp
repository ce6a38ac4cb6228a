// Console primitives when standard output is a file or a pipe and standard
// input is not a terminal: the exact bytes written, colour names, the kept
// attribute and title, and key waits, editors and dialogs that end at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/pseudo_terminal.h"
#include "platform/system_info.h"
#include "support/console.h"
#include "support/filedlg.h"
#include "support/inputbox.h"
#include "support/system_strings.h"
#include "support/windows_services.h"

namespace {

// The process id and the running test's name keep the paths of different tests and processes
// apart. The name comes from current_test_info(), which is null outside a running test, so call
// this only from a test body or its fixture's set-up.
std::string temp_name(const char* tag) {
    return (std::filesystem::temp_directory_path() /
            (std::string("console_output_test_") + std::to_string(platform_process_id()) + "_" + tag + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
        .string();
}

// Standard output into a file, standard input from /dev/null.
class ConsoleToFile : public ::testing::Test {
protected:
    std::string out_path;
    // In saved_out, -1 means that standard output is not redirected, which is how finish() knows
    // whether there is anything to restore.
    int saved_out = -1, saved_in = -1;
    void SetUp() override {
        out_path = temp_name("out");
        platform_keyboard_reset();
        saved_in = fd_redirect_start(0, "/dev/null");
        saved_out = fd_redirect_start(1, out_path.c_str());
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_GE(saved_out, 0);
        console_open(1);
    }
    // Restores standard output and gives what was written.
    std::string finish() {
        // Tests call this before most of their checks, since googletest reports failures on
        // standard output and a message printed earlier would land in the file that TearDown
        // removes. Setting saved_out to -1 lets TearDown call it again without restoring twice.
        if (saved_out >= 0) fd_redirect_stop(1, saved_out);
        saved_out = -1;
        return read_whole_file(out_path.c_str());
    }
    // The colour and the piece observer are shared by the whole process, so both are put back
    // here; otherwise the next test would inherit them.
    void TearDown() override {
        finish();
        platform_keyboard_reset();
        fd_redirect_stop(0, saved_in);
        std::remove(out_path.c_str());
        reset_text_colour();
        console_piece_observer = nullptr;
    }
};

// Global because the observer is a plain function that cannot capture a test's local; a test that
// uses it clears it first.
std::vector<int64_t> pieces;
void note_piece(int64_t n) { pieces.push_back(n); }

// Names match in either case, and an unknown name gives 7, as does "1.2.3" or "12a", which are not
// numbers as a whole. Null and empty text give 0, and a sign is kept, so "-2" is not clamped.
TEST(ConsoleColours, NamesAndNumbers) {
    struct Case {
        const char* name;
        int value;
    } cases[] = {
        {"12", 12},       {"Yellow", 14},   {"purple", 7},    {"", 0},           {nullptr, 0},
        {"white", 15},    {"WHITE", 15},    {"gray", 7},      {"Grey", 7},       {"darkgrey", 8},
        {"DarkGray", 8},  {"darkblue", 1},  {"DARKYELLOW", 6}, {"black", 0},     {"red", 12},
        {"+3", 3},        {"-2", -2},       {"7.9", 7},       {"1.2.3", 7},      {"12a", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(colour_from_name(c.name), c.value) << (c.name ? c.name : "(null)");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(colour_from_name(console_colour_names[i]), i);
    // A background is the colour number moved up four bits: blue is 9, giving 144, and darkred is
    // 4, giving 0x40.
    EXPECT_EQ(background_from_name("blue"), 9 * 16);
    EXPECT_EQ(background_from_name("darkred"), 0x40);
}

// The screen text as the console gives it back: raw, or with its trailing
// blanks dropped and a line end after every 80 characters.
TEST(ScreenText, WrapsEveryEightyCharactersAfterDroppingTrailingBlanks) {
    const std::string a80(80, 'a'), b80(80, 'b');
    const struct {
        const char* name;
        std::string screen;
        int16_t wrap;
        std::string text;
    } cases[] = {
        {"raw text stays as read", a80 + "  ", 0, a80 + "  "},
        {"two full rows and a part", a80 + b80 + "cc", 1, a80 + "\r\n" + b80 + "\r\ncc"},
        {"a full last row ends its line", a80 + std::string(80, ' '), 1, a80 + "\r\n"},
        {"blank screen", std::string(160, ' '), 1, ""},
        {"short row", "ab ", 1, "ab"},
    };
    for (const auto& c : cases) {
        char* text = wrap_screen_text(c.screen.data(), int(c.screen.size()), c.wrap);
        ASSERT_NE(text, nullptr) << c.name;
        EXPECT_EQ(std::string(text), c.text) << c.name;
        // The text is the caller's to release with free().
        std::free(text);
    }
    EXPECT_EQ(wrap_screen_text(nullptr, 3, 1), nullptr);
#ifndef _WIN32
    EXPECT_EQ(read_console_text(1), nullptr) << "a terminal cannot be read back";
#endif
}

TEST_F(ConsoleToFile, LargeTextIsWrittenWholeInBoundedPieces) {
    // The length is 2 * 52224 + 1, so two full pieces leave a last one of a single byte.
    std::string text(104449, 'x');
    // Scattered letters make a lost, repeated or swapped piece visible, which a run of one
    // character could hide.
    for (size_t i = 0; i < text.size(); i += 997) text[i] = char('a' + i % 26);
    pieces.clear();
    console_piece_observer = note_piece;
    EXPECT_EQ(SafeWriteFile(text.c_str()), 1);
    EXPECT_EQ(finish(), text);
    EXPECT_EQ(pieces, (std::vector<int64_t>{52224, 52224, 1}));
    EXPECT_EQ(SafeWriteFile(nullptr), 0);
}

TEST_F(ConsoleToFile, CodePageBytesAndPrintfOutputKeepTheirOrder) {
    // The C library buffers output that goes to a file, so "std " comes first only if
    // console_printf passes through that buffer or empties it before writing.
    std::printf("std ");
    console_printf("%s|%d|", "\xC9\xCD\xBB", 42);
    std::printf("after");
    EXPECT_EQ(finish(), "std \xC9\xCD\xBB|42|after");
}

TEST_F(ConsoleToFile, PrintfCutsAtItsBufferAndReturnsTheFullCount) {
    std::string big(20000, 'y');
    // The count is that of the whole formatted text, as with snprintf, while the file gets one
    // byte less than the buffer, which also holds the terminator.
    EXPECT_EQ(console_printf("%s", big.c_str()), 20000);
    EXPECT_EQ(finish(), std::string(CONSOLE_PRINTF_BUFFER - 1, 'y'));
}

TEST_F(ConsoleToFile, ControlOperationsWriteNothingButKeepTheirState) {
    set_text_attribute(0x1E);
    EXPECT_EQ(get_text_attribute(), 0x1E);
    // The low four bits hold the foreground and the high four the background, and each setter
    // leaves the other half alone: 0x1E becomes 0x14, then 0x74. The background is passed already
    // shifted.
    set_foreground(4);
    EXPECT_EQ(get_text_attribute(), 0x14);
    set_background(0x70);
    EXPECT_EQ(get_text_attribute(), 0x74);
    console_gotoxy(5, 6);
    console_clear(' ', 0x1F);
    // Clearing ends with the attribute at 7, neither the 0x1F it was given nor the 0x74 set
    // before.
    EXPECT_EQ(get_text_attribute(), 7);
    clear_to_eol(0);
    cursor_hide();
    cursor_show();
    EXPECT_EQ(console_set_title("Signal box"), 1);
    EXPECT_EQ(set_console_size(100, 40), 0);
    std::string written = finish();
    EXPECT_EQ(written, "");
    char title[8];
    // Eight bytes hold seven characters and the terminator; the result counts what was copied, not
    // the title's full length of 10.
    EXPECT_EQ(console_get_title(title, sizeof title), 7);
    EXPECT_STREQ(title, "Signal ");
    // The earlier console_gotoxy(5, 6) leaves no trace here: without a terminal the position reads
    // 0, 0 and the size 80 by 24.
    EXPECT_EQ(cursor_column(), 0);
    EXPECT_EQ(cursor_row(), 0);
    EXPECT_EQ(console_width(), 80);
    EXPECT_EQ(console_height(), 24);
    ConsoleInfo info;
    EXPECT_EQ(console_get_info(&info), 0);
    EXPECT_EQ(sizeof(ConsoleInfo), 11u);
}

// A limit of zero or below means the whole text. The accented letter has a single-byte form, 0xE9,
// but the arrow has none and becomes a question mark.
TEST(ConsoleText, WideTextsBecomeAnsiCopies) {
    struct Case {
        const wchar_t* wide;
        int max;
        const char* ansi;  // null: no copy
    } cases[] = {
        {L"Signal box", 0, "Signal box"},
        {L"Signal box", 6, "Signal"},
        {L"Signal box", -3, "Signal box"},
        {L"caf\u00e9 \u2192 up", 0, "caf\xe9 ? up"},
        {L"", 5, ""},
        {nullptr, 5, nullptr},
    };
    for (const Case& c : cases) {
        char* got = wide_to_ansi_dup(c.wide, c.max);
        if (!c.ansi) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr) << c.ansi;
        EXPECT_STREQ(got, c.ansi);
        std::free(got);
    }
}

TEST_F(ConsoleToFile, BannerTitleAndWindowOperationsWithoutAWindow) {
    set_console_banner_title();
    char title[16];
    EXPECT_EQ(console_get_title(title, sizeof title), 5);
    EXPECT_STREQ(title, "Yarel");
    int (*const window_ops[])() = {console_maximise, console_minimise, console_restore, console_restore_focus,
                                   console_hide,     console_is_visible, console_fullscreen};
    for (auto op : window_ops) EXPECT_EQ(op(), 0);
    EXPECT_EQ(console_window_handle(), nullptr);
    EXPECT_EQ(read_console_text(1), nullptr);
    // Starting at -1 shows that the call sets the count to 0 even when it returns null.
    int count = -1;
    EXPECT_EQ(read_console_attributes(&count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(finish(), "");
}

TEST_F(ConsoleToFile, PrintVisibleMasksControlCharacters) {
    // Masking works on the formatted text: bytes 1 and 0x1F become the mask character, but byte 7
    // becomes a space.
    EXPECT_EQ(print_visible('.', "a%cb%cc%s", 1, 7, "\x1f"), 6);
    EXPECT_EQ(finish(), "a.b c.");
}

TEST_F(ConsoleToFile, KeyWaitsEndAtOnceWithoutAKeyboard) {
    EXPECT_TRUE(console_keyboard_closed());
    EXPECT_EQ(console_kbhit(), 0);
    // 27 is the Escape code, so callers see a closed keyboard as a cancelled wait.
    EXPECT_EQ(console_getch(), 27);
    console_state.open = 1;
    EXPECT_EQ(pause_prompt("Press a key..."), 27);
    EXPECT_EQ(wait_key_prompt("More", 0), 27);
    char buffer[16] = "keep";
    // The existing content is printed as it stands and stays in the buffer after the cancel, which
    // is why "keep" ends the expected output.
    EXPECT_EQ(console_getstr(buffer, 10, 0, '*'), 27);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(finish(), "Press a key...\r\nMorekeep");
}

TEST_F(ConsoleToFile, DialogsAreCancelledWithoutAKeyboard) {
#ifdef _WIN32
    GTEST_SKIP() << "the dialogs are windows on Windows, not console prompts: they wait for a user";
#endif
    EXPECT_EQ(input_box(nullptr, "Enter input:", "abc", "Input", -1, -1, 0, 0, 0, -1, 0), nullptr);
    EXPECT_EQ(open_file_dialog(nullptr, "*.txt", "Select File", nullptr, 0), nullptr);
    // Unlike the open dialog, a cancelled save gives back the default name if there was one. It is
    // a system string, so its length is read with SysStringByteLen and it is released with
    // SysFreeString, not free().
    char* saved = save_file_dialog(nullptr, "*.*", nullptr, nullptr, "out.txt", 0);
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved, "out.txt");
    EXPECT_EQ(SysStringByteLen(saved), 7u);
    SysFreeString(saved);
    EXPECT_EQ(save_file_dialog(nullptr, "*.*", nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(browse_for_folder(nullptr, 0, "/tmp", nullptr), nullptr);
    EXPECT_EQ(finish(), "");
}

// A comma list uses each mask as its own name, while text with bars is kept as pairs, with or
// without a closing bar. The "All Files" entry is added even when "*.*" is already there, and a
// double bar ends the list.
TEST(FileDialogFilter, BuildsEntriesFromCommaListsAndBarForms) {
    struct Case {
        const char* filter;
        const char* built;
    } cases[] = {
        {"*.txt,*.log", "*.txt|*.txt|*.log|*.log|All Files (*.*)|*.*||"},
        {"Text|*.txt|All|*.*|", "Text|*.txt|All|*.*|All Files (*.*)|*.*||"},
        {"Text|*.txt", "Text|*.txt|All Files (*.*)|*.*||"},
        {"*.*", "*.*|*.*|All Files (*.*)|*.*||"},
        {"", "All Files (*.*)|*.*||"},
    };
    for (const Case& c : cases) {
        char out[FILE_DIALOG_FILTER_MAX + 1];
        EXPECT_EQ(build_dialog_filter(c.filter, out), int(std::strlen(c.built))) << c.filter;
        EXPECT_STREQ(out, c.built) << c.filter;
    }
    char out[FILE_DIALOG_FILTER_MAX + 1];
    char* storage = nullptr;
    const char* names[8];
    const char* masks[8];
    build_dialog_filter("*.txt,*.log", out);
    ASSERT_EQ(file_dialog_filter_entries(out, &storage, names, masks, 8), 3);
    EXPECT_STREQ(names[1], "*.log");
    EXPECT_STREQ(masks[2], "*.*");
    EXPECT_STREQ(names[2], "All Files (*.*)");
    // Keep this after the last use of names and masks, which may point into the storage.
    std::free(storage);
}

TEST(FileDialogFilter, LongFiltersAreBounded) {
    // A comma list doubles in length; 200 characters become more than the limit.
    std::string masks;
    while (masks.size() < 200) masks += "*.abc,";
    char out[FILE_DIALOG_FILTER_MAX + 1 + 8];
    // The eight spare bytes act as a guard: the terminator may take the byte at the limit, but the
    // '#' after it must survive.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(build_dialog_filter(masks.c_str(), out), FILE_DIALOG_FILTER_MAX);
    EXPECT_EQ(std::strlen(out), size_t(FILE_DIALOG_FILTER_MAX));
    EXPECT_EQ(out[FILE_DIALOG_FILTER_MAX + 1], '#');
    // Just under the limit for the "All Files" entry: not added.
    std::string near(239, 'x');
    // The bar makes this count as the bar form; as a plain mask it would be written twice and
    // overflow. Only the closing bar is then added.
    near[0] = '|';
    build_dialog_filter(near.c_str(), out);
    EXPECT_EQ(std::string(out), near + "|");
}

}  // namespace
