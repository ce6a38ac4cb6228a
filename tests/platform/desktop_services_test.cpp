// The services a terminal program lacks and the Windows program has: the
// console window and screen, network drives, short names and program
// kinds, shortcuts, account identifiers, monitors, the shared clipboard,
// the dialogs and the input box. The POSIX layer answers each with its
// "missing" value, which the support library turns into the terminal's
// behaviour; the Win32 layer is asked for real where the test can see the
// answer without a user (under wine included).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/accounts.h"
#include "platform/clipboard.h"
#include "platform/console_window.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/file_details.h"
#include "platform/input_box.h"
#include "platform/network_drives.h"
#include "platform/process_paths.h"
#include "platform/shell_links.h"
#include "platform/system_info.h"
#include "platform/window_messages.h"
#include "tests/kit/temp_folder.h"

namespace {

// The fixture adds nothing of its own. The tests below take path, write_file and read_file from
// the temporary-folder base, so files written by a test stay in that folder.
class DesktopServices : public TempFolderTest {};

#ifndef _WIN32

// Every call here must give the neutral answer of its return type: a null pointer, 0 or false. The
// support library picks the terminal's behaviour from these values, so a changed answer here
// changes what the program does on a terminal.
TEST_F(DesktopServices, ATerminalHasNoConsoleWindowOrScreenToReadBack) {
    EXPECT_EQ(platform_console_window(), nullptr);
    EXPECT_EQ(platform_console_window_by_title(), nullptr);
    // Each way of showing the window must be refused. The cast in the message prints the number of
    // the one that was not.
    for (ConsoleShow how : {ConsoleShow::maximise, ConsoleShow::minimise, ConsoleShow::restore,
                            ConsoleShow::restore_focus, ConsoleShow::hide})
        EXPECT_EQ(platform_console_show(how), 0) << int(how);
    EXPECT_EQ(platform_console_visible(), 0);
    EXPECT_EQ(platform_console_fullscreen(), 0);
    EXPECT_EQ(platform_console_move(1, 1, 100, 100), 0);
    EXPECT_EQ(platform_console_buffer_size(80, 25), 0);
    EXPECT_FALSE(platform_console_scroll_rect(0, 0, 79, 24, 1, 8)) << "the terminal route scrolls instead";
    // The return value 0 tells the caller that no text was read. The buffer contents are not
    // checked afterwards.
    char text[16] = "untouched";
    EXPECT_EQ(platform_console_read_text(text, sizeof text), 0);
    int width = -1, height = -1;
    EXPECT_FALSE(platform_console_window_cells(&width, &height));
    uint16_t cells[4] = {1, 2, 3, 4};
    // The capacity is given in cells, not bytes: four 16-bit values are passed as 4. Both reading
    // and writing report how many cells were handled, here none.
    EXPECT_EQ(platform_console_read_attributes(cells, 4), 0);
    EXPECT_EQ(platform_console_write_attributes(cells, 4), 0);
}

TEST_F(DesktopServices, FileSystemAndAccountServicesAreMissing) {
    write_file("plain.txt", "text");
    // The buffer starts as "x" so that the check for an empty string proves something: a call that
    // failed without touching the buffer would leave "x" behind.
    char out[64] = "x";
    EXPECT_FALSE(platform_short_path_name(path("plain.txt").c_str(), out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(platform_binary_type_available());
    // The file exists, so -1 comes from the absent service and not from a wrong name.
    EXPECT_EQ(platform_binary_type(path("plain.txt").c_str()), -1);
    // The short-name call has just emptied the buffer. It must be filled again, or the next check
    // for an empty string would pass whatever the shortcut call does.
    std::strcpy(out, "x");
    EXPECT_FALSE(platform_shortcut_target(path("plain.txt").c_str(), out, sizeof out));
    EXPECT_STREQ(out, "");
    platform_remote_name remote;
    EXPECT_FALSE(platform_drive_remote_name("C:", &remote)) << "diskstat reports the missing library";
    EXPECT_EQ(platform_drive_use_status("C:"), -1);
    std::strcpy(out, "x");
    EXPECT_FALSE(platform_account_sid("root", out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(platform_run_elevated(nullptr, "\"a\" "));
}

TEST_F(DesktopServices, NoDesktopClipboardOrWindows) {
    EXPECT_EQ(platform_monitor_count(), 0);
    // This call and the next give no result to check. The test only shows that they can be made
    // without a desktop and that they return.
    platform_press_print_screen(true);
    platform_pump_messages();
    EXPECT_FALSE(platform_clipboard_shared()) << "the support library keeps its own text";
    EXPECT_TRUE(platform_clipboard_is_empty());
    EXPECT_FALSE(platform_dialogs_available()) << "the dialogs are console prompts";
    EXPECT_FALSE(platform_input_box_available());
    char out[8] = "x";
    // The fields are set by position, so a change to the order of members in the request type must
    // be followed here.
    const platform_input_box_request request = {nullptr, "Name", "x", "Title", -1, -1, 0, 0, -1, false};
    // Failure has its own answer, and the output buffer is emptied as well, so the "x" stored
    // before the call must be gone.
    EXPECT_EQ(platform_input_box(request, out, sizeof out), InputBoxAnswer::failed);
    EXPECT_STREQ(out, "");
}

#else  // _WIN32

// The program kind of the test program itself and of a plain text file.
TEST_F(DesktopServices, BinaryTypeOfThisProgramAndOfAText) {
    ASSERT_TRUE(platform_binary_type_available());
    char self[1024];
    // The path found here feeds the next check, so a failure must end the test at once.
    ASSERT_TRUE(platform_executable_path(self, sizeof self));
    // The expected kind follows the pointer size of this build: 6 with 8-byte pointers and 0
    // otherwise. Zero is therefore a valid program kind, and only -1 means that the file is no
    // program.
    EXPECT_EQ(platform_binary_type(self), sizeof(void*) == 8 ? 6 : 0) << self;
    write_file("plain.txt", "no program");
    EXPECT_EQ(platform_binary_type(path("plain.txt").c_str()), -1);
    EXPECT_EQ(platform_binary_type(path("none.exe").c_str()), -1);
}

TEST_F(DesktopServices, ShortNamesNameTheSameFile) {
    write_file("a rather long file name.text", "abc");
    char short_path[300];
    ASSERT_TRUE(platform_short_path_name(path("a rather long file name.text").c_str(), short_path, sizeof short_path));
    // The long name contains spaces, so a result without any shows that a different name came
    // back. This also needs a temporary folder whose short path has no space.
    EXPECT_EQ(std::string(short_path).find(' '), std::string::npos) << short_path;
    // Reading through the short path must give the text written under the long one, which proves
    // that both names lead to the same file.
    EXPECT_EQ(read_file(short_path), "abc") << short_path;
    EXPECT_FALSE(platform_short_path_name(path("none.txt").c_str(), short_path, sizeof short_path));
    char tiny[4];
    EXPECT_FALSE(platform_short_path_name(path("a rather long file name.text").c_str(), tiny, sizeof tiny))
        << "a name that does not fit is refused, not cut";
}

TEST_F(DesktopServices, AFileThatIsNoShortcutHasNoTarget) {
    write_file("fake.lnk", "not a shell link");
    char out[300] = "x";
    EXPECT_FALSE(platform_shortcut_target(path("fake.lnk").c_str(), out, sizeof out));
    EXPECT_STREQ(out, "");
    // A missing file is refused just like a file with the wrong contents. Only the result is
    // checked this time, because the buffer is already empty.
    EXPECT_FALSE(platform_shortcut_target(path("none.lnk").c_str(), out, sizeof out));
}

TEST_F(DesktopServices, TheUsersAccountHasASecurityIdentifier) {
    char user[256];
    ASSERT_TRUE(platform_user_name(user, sizeof user));
    char sid[256];
    ASSERT_TRUE(platform_account_sid(user, sid, sizeof sid)) << user;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the result is 0 when the text begins with the prefix and npos otherwise.
    EXPECT_EQ(std::string(sid).rfind("S-1-5-", 0), 0u) << sid;
    EXPECT_FALSE(platform_account_sid("no-such-account-of-yarel", sid, sizeof sid));
    // The buffer still held the user's identifier before the failed lookup, so an empty string
    // shows that a failure clears old results.
    EXPECT_STREQ(sid, "");
}

TEST_F(DesktopServices, AnUnconnectedDriveHasNoRemoteName) {
    platform_remote_name remote;
    // True means only that the question could be asked. The outcome is in the status field, which
    // must be non-zero for a drive that is not connected. The test relies on Q: being unconnected.
    ASSERT_TRUE(platform_drive_remote_name("Q:", &remote)) << "mpr.dll and netapi32.dll are there";
    EXPECT_NE(remote.status, 0u);
    EXPECT_STREQ(remote.name, "");
    EXPECT_EQ(platform_drive_use_status("Q:"), -1);
}

TEST_F(DesktopServices, TheClipboardHoldsPlainTextAndAppends) {
    ASSERT_TRUE(platform_clipboard_shared());
    // The clipboard is shared with the whole desktop, so this discards whatever was on it. The
    // steps that follow depend on starting empty.
    ASSERT_TRUE(platform_clipboard_empty());
    EXPECT_TRUE(platform_clipboard_is_empty());
    // The length starts at 99 to show that a read from an empty clipboard sets it to 0 as well as
    // returning null.
    size_t length = 99;
    EXPECT_EQ(platform_clipboard_text(&length), nullptr);
    EXPECT_EQ(length, 0u);
    ASSERT_TRUE(platform_clipboard_put("abc", 3, false));
    // The last argument chooses between appending and replacing. With true, "def" is joined to
    // "abc", giving "abcdef" with length 6; the later call with false leaves just "new".
    ASSERT_TRUE(platform_clipboard_put("def", 3, true));
    char* text = platform_clipboard_text(&length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abcdef");
    EXPECT_EQ(length, 6u);
    // The returned text belongs to the caller, who must release it with free.
    std::free(text);
    ASSERT_TRUE(platform_clipboard_put("new", 3, false));
    text = platform_clipboard_text(&length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "new");
    std::free(text);
    // Putting an empty text is refused. Clearing the clipboard needs the separate call on the next
    // line.
    EXPECT_FALSE(platform_clipboard_put("", 0, false));
    EXPECT_TRUE(platform_clipboard_empty());
    EXPECT_TRUE(platform_clipboard_is_empty());
}

TEST_F(DesktopServices, TheDesktopHasAMonitorAndWindowsForDialogs) {
    EXPECT_GE(platform_monitor_count(), 1);
    EXPECT_TRUE(platform_dialogs_available());
    EXPECT_TRUE(platform_input_box_available());
    platform_pump_messages();  // an empty queue returns at once
}

// The screen read-back needs a console screen buffer; the tests run with
// their output on pipes, where there is none unless a console is attached.
TEST_F(DesktopServices, ConsoleAttributesReadBackAndWriteBack) {
    int width = 0, height = 0;
    if (!platform_console_window_cells(&width, &height))
        GTEST_SKIP() << "no console screen buffer: the test output goes to a pipe";
    const int cells = width * height;
    ASSERT_GT(cells, 0);
    // Each cell takes one 16-bit attribute, hence two bytes per cell: a window of 80 by 25 has
    // 2000 cells and needs 4000 bytes.
    std::string block(size_t(cells) * 2, '\0');
    uint16_t* attributes = reinterpret_cast<uint16_t*>(block.data());
    const int got = platform_console_read_attributes(attributes, cells);
    ASSERT_EQ(got, cells);
    // Writing back exactly what was read exercises the write path without changing the colours on
    // the screen.
    EXPECT_EQ(platform_console_write_attributes(attributes, got), got);
    char text[4000];
    EXPECT_GT(platform_console_read_text(text, sizeof text), 0);
}

#endif  // _WIN32

}  // namespace
