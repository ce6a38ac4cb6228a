// The console commands. Output bytes are checked through a redirected
// standard output (a file, so no escape sequences are written); keys and
// cursor work through a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/system/console_commands.h"
#include "platform/pseudo_terminal.h"
#include "tests/interp/script_fixture.h"

namespace {

class ConsoleCommands : public ScriptTest {};

TEST_F(ConsoleCommands, PutsWritesTextAndLineEnd) {
    // Each row holds the script, its status, its result and its output. The result stays empty
    // because puts only writes; the row with [puts x] checks that through a variable. Braces keep
    // backslashes from the script parser, so the tab in the output is decoded by puts itself.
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
    // The count in the first message includes the command word: puts and four arguments make 5.
    // The last row checks that the message names the procedure and its level.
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
    std::string path = std::string(YAREL_BINARY_DIR) + "/console_stderr.txt";
    int saved = fd_redirect_start(2, path.c_str());
    ASSERT_GE(saved, 0);
    // The spelling sTDERR shows that only the first letter has to be lower case.
    ScriptOutcome r = run("puts stderr {e\\t1}; puts -nonewline sTDERR e2");
    // Flush before the descriptor is restored, or buffered bytes could go to the real standard
    // error and be missing from the file.
    fflush(stderr);
    fd_redirect_stop(2, saved);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(read_whole_file(path.c_str()), "e\t1\r\ne2");
    std::remove(path.c_str());
}

// A stand-in stream layer: handle 3 is open, every other handle is not.
std::string stream_written;
// Returning 0 makes puts report an invalid handle; 1 means the text was taken.
int fake_stream_write(int32_t handle, const char* text, size_t len) {
    if (handle != 3) return 0;
    stream_written.append(text, len);
    return 1;
}

TEST_F(ConsoleCommands, PutsHandsNumericHandlesToTheStreamLayer) {
    stream_written.clear();
    yarelStreamWriteHook = fake_stream_write;
    ScriptOutcome ok = run("puts 3 {one\\t}; puts -nonewline 3 two");
    ScriptOutcome bad = run("puts 4 x");
    // The hook is global, so it is cleared before the checks and later tests start without it.
    yarelStreamWriteHook = nullptr;
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.output, "");
    // Escapes are decoded and the line end added before the stream layer receives the text.
    EXPECT_EQ(stream_written, "one\t\r\ntwo");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.output, "puts: Invalid stream handle '4' at level 0 in root \r\n");
}

TEST_F(ConsoleCommands, EchoPrintsAndGivesTheText) {
    // Unlike puts, echo leaves backslashes alone and also returns what it prints, without the line
    // end. With -hex each byte becomes two digits, so A, 0xFF and a line feed give 41ff0a. A
    // missing variable prints as empty text and is no error, and inside a procedure the local
    // variable is the one found.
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
    // A missing argument gives status 6, apart from the 1 of a command that fails while running.
    ScriptOutcome r = run("echo");
    EXPECT_EQ(r.status, 6);
}

TEST_F(ConsoleCommands, NewlineWritesCountLineEnds) {
    // A negative count is taken by its size, so -2 writes two line ends; no argument means one.
    expectScriptCases({
        {"newline", 0, "", "\r\n"},
        {"newline 3", 0, "", "\r\n\r\n\r\n"},
        {"newline -2", 0, "", "\r\n\r\n"},
        {"newline 0", 0, "", ""},
    });
}

}  // namespace
